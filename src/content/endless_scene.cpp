// The four endless scenes: the recycled road with its pickups, traffic on
// four lanes, and the same level controller and timer (counting up) as the
// levels. "GamePlayHandler" fixes the scene's mode.
//
// Until the endless behaviours are placed, "GamePlayHandler" and
// "TrafficPooling" are plain objects, the traffic stands parked on its lanes
// and the road is laid once, long enough for a long run.
#include <array>
#include <string>

#include "content/course_builder.hpp"
#include "content/game_scenes.hpp"
#include "content/ride_rig.hpp"
#include "content/road_pool.hpp"
#include "game/levels/game_manager.hpp"

namespace vr::content {
namespace {

struct ModeContent {
    int traffic;      // vehicles on the road
    int extraBombs;   // bombs added to every road segment
    float trafficGap; // metres between vehicles
};
// OneWay, TwoWay, TimeAttack, Bomb.
constexpr std::array<ModeContent, kEndlessModeCount> kModes = {{{24, 0, 70}, {30, 0, 60}, {24, 0, 70}, {16, 2, 90}}};
constexpr std::array<float, 4> kLaneX = {-3.3f, -1.1f, 1.1f, 3.3f};
constexpr float kRunLength = 4000;  // metres of road laid ahead of the start
constexpr float kFirstTrafficZ = 60;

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
    rigOptions.environment = modeIndex % 2 ? Environment::City : Environment::Meadow;
    rigOptions.collisionChances = 3;
    rigOptions.heldByConstraints = false;  // nothing holds an endless start
    RideRig rig = buildRideRig(rt, rigOptions);
    SceneObject* bike = rig.bicycle.root;

    rt.create("GamePlayHandler");
    RoadPoolOptions pool;
    pool.lengthNeeded = kRunLength;
    pool.extraBombs = mode.extraBombs;
    buildRoadPool(rt, *roads, bike, CourseContext{rigOptions.environment, &rig.magnets}, pool);

    SceneObject* traffic = rt.create("TrafficPooling");
    for (size_t i = 0; i < kLaneX.size(); ++i) {
        SceneObject* lane = rt.create("Lane" + std::to_string(i), traffic);
        lane->setPosition({kLaneX[i], 0, 0});
    }
    for (int i = 0; i < mode.traffic; ++i) {
        CourseObject car;
        car.kind = CourseKind::Vehicle;
        car.x = kLaneX[static_cast<size_t>((i * 3 + modeIndex) % 4)];
        car.z = kFirstTrafficZ + static_cast<float>(i) * mode.trafficGap;
        car.width = 1.8f;
        car.depth = 4;
        buildVehicle(rt, traffic, car);
    }
}

}  // namespace vr::content
