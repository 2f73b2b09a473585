// The level scenes: "LevelScene n" holds level n. The course comes from
// data/levels/levelNN.json; a course that does not load builds nothing and
// sends the game back to the menu.
#include <string>
#include <tuple>

#include "content/course_builder.hpp"
#include "content/game_scenes.hpp"
#include "content/ghost_builder.hpp"
#include "content/ride_rig.hpp"
#include "content/road_pool.hpp"
#include "game/core/keys.hpp"
#include "game/core/play_session.hpp"
#include "game/core/scene_facts.hpp"
#include "game/levels/check_point.hpp"
#include "game/levels/finish_point.hpp"
#include "game/levels/game_manager.hpp"
#include "game/levels/timer.hpp"
#include "platform/audio/audio.hpp"
#include "platform/physics/physics.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::content {
namespace {

constexpr float kSceneryStep = 24;
constexpr float kRoadBehind = 40;  // road behind the start line
constexpr float kRoadAhead = 150;  // road past the finish, where the rider rolls out
constexpr float kGateWidth = 26;   // the checkpoint stands at x = 7.6 after its first pass
constexpr float kFinishChaseSeconds = 1;  // the chase rig's share of the finish camera move

// The level the scene is asked for: the stored one while playing levels
// (so "Restart", "Next" and the skip always find their course), else its own.
int requestedLevel(int sceneLevel) {
    const game::PlaySession session = game::PlaySession::read(1);
    return session.levels() && session.level >= 1 && session.level <= kLevelCount ? session.level : sceneLevel;
}

bool heldStart(int level) { return game::facts::heldAtStart(level); }

SceneObject* gate(Runtime& rt, const char* name, float z, Color c, const char* banner) {
    SceneObject* g = rt.create(name);
    g->setPosition({0, 1, z});
    auto* box = g->add<BoxCollider>();
    box->isTrigger = true;
    box->size = {kGateWidth, 6, 2};
    for (float x : {-5.2f, 5.2f}) {
        SceneObject* post = rt.create("Post", g);
        post->setLocalPosition({x, 1, 0});
        auto* r = post->add<visual::MeshRenderer>();
        r->shape = visual::PrimitiveShape::Cylinder;
        r->localSize = {0.3f, 2, 0.3f};
        r->sharedMaterial = visual::makeMaterial(name, c);
        r->model = "gate_post";
    }
    SceneObject* bar = rt.create("Banner", g);
    bar->setLocalPosition({0, 3.2f, 0});
    auto* r = bar->add<visual::MeshRenderer>();
    r->localSize = {10.8f, 0.8f, 0.2f};
    r->sharedMaterial = visual::makeMaterial(name, c);
    r->model = banner;  // framed; the finish's chequered
    return g;
}

void buildLevel(Runtime& rt, const Course& course, const RoadKinds* roadKinds) {
    using namespace game;
    RideRigOptions rigOptions;
    rigOptions.environment = course.environment;
    rigOptions.collisionChances = course.collisionChances;
    if (roadKinds) rigOptions.music = "bonus";  // the recycled road is the bonus levels'
    RideRig rig = buildRideRig(rt, rigOptions);
    GameManager& gm = *rig.screen.manager;
    // The level controller writes the same once it has read the stored level.
    gm.levelno->text = "LEVEL: " + std::to_string(course.level);
    SceneObject* bike = rig.bicycle.root;
    const float finishZ = course.finish().z;
    const Color surface = lookOf(course.environment).road;
    const CourseContext ctx{course.environment, &rig.magnets};

    // The road: one stretch, or the recycled pool (the bonus levels swap in their road kinds).
    if (roadKinds) {
        buildRoadPool(rt, *roadKinds, bike, ctx, {});
    } else {
        buildRoadStretch(rt, nullptr, "Road", -kRoadBehind, course.length + kRoadAhead, course.environment, surface,
                         kSceneryStep);
    }

    // Level roots: entry n of Levels is level n's; only this course's root is filled.
    SceneObject* unbuilt = rt.create("UnbuiltLevel");
    unbuilt->setActive(false);
    SceneObject* root = rt.create("Level" + std::to_string(course.level));
    root->setPosition({0, 0, course.length});  // its z is the progress bar's maximum
    root->setActive(false);
    gm.Levels.assign(kLevelCount + 1, Ref<SceneObject>(unbuilt));
    gm.Levels[course.level] = root;
    for (const CourseObject& o : course.objects) buildCourseObject(rt, root, o, ctx);

    // Where each level leads: the next level's scene; the last one back to the menu.
    gm.NextToLoad.assign(kLevelCount + 1, kMenuScene);
    for (int n = 1; n < kLevelCount; ++n) gm.NextToLoad[n] = levelSceneIndex(n + 1);
    rig.screen.timer->TotalTime.assign(kLevelCount, 0);
    rig.screen.timer->TotalTime[course.level - 1] = course.timeLimit;

    // Finish line and checkpoint.
    SceneObject* finish = gate(rt, "FinishPoint", finishZ, {0.95f, 0.95f, 0.95f, 1}, "finish_banner");
    auto* finishPoint = finish->add<FinishPoint>();
    // The finish camera move: the chase rig, then (cam2) the outer view's rig, then (cam3) the orbit.
    Ref<SceneObject> chase(rig.cameras.finish[0]);
    Ref<FinishPoint> finishRef(finishPoint);
    finishPoint->OnDie.addListener([chase, finishRef] {
        if (SceneObject* c = chase.get()) c->setActive(true);
        if (FinishPoint* f = finishRef.get()) f->callLater("cam2", kFinishChaseSeconds);
    });

    const float checkZ = course.checkpoint() ? course.checkpoint()->z : finishZ / 2;
    SceneObject* cpObj = gate(rt, "CheckPoint", checkZ, {0.2f, 0.7f, 1, 1}, "checkpoint_banner");
    auto* cp = cpObj->add<CheckPoint>();
    cp->Check_point = cpObj;
    cp->player = bike;
    cp->spawnPos = {0, 1, 0};
    cp->au = cpObj->add<audio::AudioSource>();
    cp->au->playOnAwake = false;
    cp->checkpoint = audio::clip("checkpoint");

    // Their lines painted on the road; the checkpoint's stays when the arch leaps ahead.
    for (auto [name, model, z, c] : {std::tuple{"FinishLine", "finish_line", finishZ, Color{0.95f, 0.95f, 0.95f, 1}},
                                     std::tuple{"CheckLine", "check_line", checkZ, Color{0.2f, 0.7f, 1, 1}}}) {
        SceneObject* line = rt.create(name);
        line->setPosition({0, 0, z});
        auto* r = line->add<visual::MeshRenderer>();
        r->sharedMaterial = visual::makeMaterial(name, c);
        r->model = model;
        r->castShadows = false;
    }

    if (heldStart(course.level)) rig.screen.startPanel->setActive(true);
    buildGhost(rt, rig);
}

}  // namespace

void buildLevelScene(Runtime& rt, int sceneLevel) {
    int level = requestedLevel(sceneLevel);
    std::string error;
    std::optional<Course> course = loadCourse(level, error);
    std::optional<RoadKinds> roads;
    if (course && course->road == RoadKind::Pool && !(roads = loadRoadKinds(error))) course.reset();
    if (!course) {
        log::error(levelSceneName(sceneLevel) + ": level " + std::to_string(level) + " cannot be built: " + error +
                   "; back to the menu");
        rt.loadScene(kMenuScene);
        return;
    }
    buildLevel(rt, *course, roads ? &*roads : nullptr);
}

}  // namespace vr::content
