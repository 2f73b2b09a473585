// The four endless scenes: the recycled road with its pickups, pooled
// traffic on four lanes, "GamePlayHandler" fixing the scene's mode, the
// rider's PlayerHandler, and the same level controller and timer (counting
// up) as the levels. The Bomb mode lays more bombs; the TimeAttack mode
// has an opponent bicycle riding with the rider.
#include <array>
#include <string>

#include "content/course_builder.hpp"
#include "content/game_scenes.hpp"
#include "content/prefabs/endless_prefabs.hpp"
#include "content/ride_rig.hpp"
#include "content/road_pool.hpp"
#include "game/endless/check_rays.hpp"
#include "game/endless/game_play_handler.hpp"
#include "game/endless/player_handler.hpp"
#include "game/endless/traffic_pooling.hpp"
#include "game/levels/game_manager.hpp"
#include "game/riding/bicycle_code.hpp"
#include "platform/physics/physics.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::content {
namespace {

struct ModeContent {
    int vehicles;        // in the traffic pool
    float trafficSpeed;  // base top speed, metres a second
    int extraBombs;      // bombs added to every road segment
    bool opponent;
};
// OneWay, TwoWay, TimeAttack, Bomb.
constexpr std::array<ModeContent, kEndlessModeCount> kModes = {
    {{10, 7, 0, false}, {12, 8, 0, false}, {8, 7, 0, true}, {6, 6, 2, false}}};
const std::vector<float> kLaneX = {-3.3f, -1.1f, 1.1f, 3.3f};
constexpr float kFirstVehicleZ = 60;
constexpr float kVehicleGap = 30;

// One template per vehicle, spread over the lanes ahead of the start, so the
// run opens in traffic; the pool sends each one ahead again once passed.
void buildTraffic(Runtime& rt, SceneObject* bike, const ModeContent& mode) {
    auto* pool = rt.create("TrafficPooling")->add<game::TrafficPooling>();
    pool->reference = bike;
    for (SceneObject* lane : buildLaneMarkers(rt, kLaneX)) pool->lines.push_back(lane);
    const std::array<Color, 2> colours = {Color{0.2f, 0.35f, 0.8f}, Color{0.8f, 0.25f, 0.2f}};
    for (int i = 0; i < mode.vehicles; ++i) {
        TrafficCarOptions car;
        bool van = i % 2 == 1;
        car.name = van ? "Van" : "Sedan";
        car.position = {kLaneX[static_cast<size_t>((i * 3) % 4)], 0, kFirstVehicleZ + static_cast<float>(i) * kVehicleGap};
        car.maximumSpeed = mode.trafficSpeed;
        car.color = colours[van ? 1 : 0];
        if (van) car.bodySize = {2.0f, 2.0f, 5};
        pool->trafficCars.push_back({buildTrafficCar(rt, car), 1});
    }
}

// A computer-driven bicycle that rides alongside and dodges what it meets.
void buildOpponent(Runtime& rt) {
    SceneObject* o = rt.create("Opponent");
    o->setPosition({2.2f, 1, 25});
    auto* body = o->add<RigidBody>();
    body->setUseGravity(false);
    body->setConstraints(RigidbodyConstraints::FreezeRotation);
    o->add<BoxCollider>()->size = {0.5f, 1.6f, 1.8f};
    auto* frame = o->add<visual::MeshRenderer>();
    frame->localSize = {0.1f, 0.1f, 1.0f};
    frame->sharedMaterial = visual::makeMaterial("Opponent", {0.95f, 0.6f, 0.1f});
    SceneObject* rider = rt.create("OpponentRider", o);
    rider->setLocalPosition({0, 0.45f, -0.15f});
    auto* skin = rider->add<visual::SkinnedMeshRenderer>();
    skin->localSize = {0.44f, 0.55f, 0.44f};
    skin->sharedMaterial = visual::makeMaterial("OpponentRider", {0.9f, 0.3f, 0.2f});
    auto* model = o->add<game::bicycle_code>();  // carries the opponent power; not ridden
    model->setEnabled(false);
    model->opponent_power = 1;
    auto* rays = o->add<game::CheckRays>();
    rays->origin = 6;
    rays->speed = 2;
}

}  // namespace

void buildEndlessScene(Runtime& rt, int modeIndex) {
    const ModeContent& mode = kModes[static_cast<size_t>(modeIndex)];
    std::string error;
    std::optional<RoadKinds> roads = loadRoadKinds(error);
    if (!roads) {
        log::error(std::string(kEndlessSceneNames[static_cast<size_t>(modeIndex)]) + " cannot be built: " + error +
                   "; back to the menu");
        rt.loadScene(kMenuScene);
        return;
    }
    RideRigOptions rigOptions;
    // Each mode rides its own place: morning meadow, city, desert, the bomb run at night.
    constexpr Environment kModePlaces[] = {Environment::Meadow, Environment::City, Environment::Desert, Environment::Night};
    rigOptions.environment = kModePlaces[static_cast<size_t>(modeIndex) % 4];
    rigOptions.collisionChances = 3;
    rigOptions.heldByConstraints = false;  // nothing holds an endless start
    rigOptions.music = "endless";
    RideRig rig = buildRideRig(rt, rigOptions);
    // The level controller names levels only; an endless run shows its mode
    // (short enough to stay clear of the coin count on a portrait phone).
    constexpr std::array<const char*, kEndlessModeCount> kTitles = {"ONE WAY", "TWO WAY", "TIME ATTACK", "BOMB RUN"};
    rig.screen.manager->levelno->text = kTitles[static_cast<size_t>(modeIndex)];
    SceneObject* bike = rig.bicycle.root;
    bike->add<game::PlayerHandler>();

    RoadPoolOptions pool;
    pool.extraBombs = mode.extraBombs;
    buildRoadPool(rt, *roads, bike, CourseContext{rigOptions.environment, &rig.magnets}, pool);
    buildTraffic(rt, bike, mode);
    if (mode.opponent) buildOpponent(rt);
    rt.create("GamePlayHandler")->add<game::GamePlayHandler>()->selectedModeIndex = modeIndex;
}

}  // namespace vr::content
