#include "content/ride_rig.hpp"

#include <string>

#include "content/course_builder.hpp"
#include "content/scene_glue.hpp"
#include "game/ads/time_count.hpp"
#include "game/levels/game_manager.hpp"
#include "game/levels/timer.hpp"
#include "game/levels/tutorial_manager.hpp"
#include "platform/audio/audio.hpp"
#include "platform/physics/physics.hpp"
#include "platform/ui/animator.hpp"
#include "platform/visual/camera.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::content {
namespace {

visual::Camera* camera(Runtime& rt, const char* name, SceneObject* parent, Vec3 local, Vec3 euler, Color sky) {
    SceneObject* o = rt.create(name, parent);
    o->setLocalPosition(local);
    o->setLocalEulerAngles(euler);
    auto* cam = o->add<visual::Camera>();
    cam->clearFlags = visual::ClearFlags::SolidColor;
    cam->backgroundColor = sky;
    return cam;
}

}  // namespace

RideRig buildRideRig(Runtime& rt, const RideRigOptions& options) {
    using namespace game;
    RideRig rig;
    physics::install(rt);
    buildLight(rt, options.environment);
    const Color sky = lookOf(options.environment).sky;

    rig.bicycle = buildBicycle(rt);
    SceneObject* bike = rig.bicycle.root;
    auto* trail = bike->add<visual::TrailRenderer>();
    trail->emitting = false;
    trail->startWidth = 0.15f;
    trail->startColor = {1, 1, 1, 0.6f};
    if (options.heldByConstraints) bike->get<RigidBody>()->setConstraints(RigidbodyConstraints::FreezeAll);

    // Cameras: the rig chases the rider; the outer view "Camera" (which an
    // obstacle hit drifts forward) carries finish rig 1.
    SceneObject* cameraRig = rig.cameraRig = rt.create("CameraRig");
    auto* chase = cameraRig->add<ChaseMount>();
    chase->target = bike;
    chase->offset = {0, 3.2f, -7.5f};
    visual::Camera* outer = camera(rt, "Camera", cameraRig, {}, {}, sky);
    outer->object()->tag = "MainCamera";
    visual::Camera* inner = camera(rt, "InnerCamera", cameraRig, {0, -1.2f, 5.5f}, {}, sky);
    inner->object()->setActive(false);
    SceneObject* finish0 = camera(rt, "FinishCam0", nullptr, {}, {}, sky)->object();
    SceneObject* finish1 = camera(rt, "FinishCam1", outer->object(), {4, -1, 6}, {10, -30, 0}, sky)->object();
    SceneObject* finish2 = camera(rt, "FinishCam2", nullptr, {}, {}, sky)->object();
    for (SceneObject* c : {finish0, finish1, finish2}) c->setActive(false);

    // The level controller and its timer (GameManager first: the timer reads its level).
    SceneObject* gmObj = rt.create("GameManager");
    gmObj->add<audio::AudioSource>()->playOnAwake = false;
    auto* gm = gmObj->add<GameManager>();
    auto* timer = gmObj->add<Timer>();
    for (const char* c : {"bell", "camera", "click", "crash", "clock"}) gm->audioClip.push_back(audio::clip(c));
    gm->JumpSounds.push_back(audio::clip("ramp"));
    gm->CameraView = {inner, outer};
    gm->cams = {finish0, finish1, finish2};
    for (int i = 0; i < 2; ++i) {
        SceneObject* fx = rt.create("CameraEffect" + std::to_string(i));
        fx->setActive(false);
        gm->effectsPartical.push_back(fx);
    }
    gm->CoinCollectEffect = rt.create("CoinCollectEffect");
    gm->CoinCollectEffect->add<ui::Animator>()->controller = "CoinCollect";
    gm->player = bike;
    gm->trail = bike;
    gm->TotalCollisionChances = options.collisionChances;
    gm->minSpeedForGainScore = 20;
    gm->trafficCarsLayer = layers::bit(kTrafficCarLayer);

    auto* timeCount = rt.create("TimeCount")->add<TimeCount>();
    rig.screen.manager = gm;
    rig.screen.timer = timer;
    rig.screen.rider = bike;
    // The tutorial reads the level before its first frame: created after the controller.
    auto* tutorial = rt.create("TutorialManager")->add<TutorialManager>();
    buildGameplayScreen(rt, rig.screen, timeCount, tutorial);
    return rig;
}

}  // namespace vr::content
