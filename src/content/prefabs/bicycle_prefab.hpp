#pragma once
// The player's bicycle as the level and endless scenes build it: "rigid_bike"
// (rigid body, bicycle_code, the riding-side contact behaviours, wheel
// colliders, CoM marker, fork and wheel meshes, pedal assembly, rider) and
// the input hub object "gameScenario".
#include "platform/runtime/runtime.hpp"

namespace vr::game {
class bicycle_code;
class controlHub;
class keyboardControls;
class pedalControls;
class BikeCollisionStatus;
class CollisionManager;
}  // namespace vr::game
namespace vr::rider {
class RiderAnimation;
}

namespace vr::content {

struct BicycleOptions {
    Vec3 position{0, 1.1f, -11};  // where "rigid_bike" stands (the course origin)
    float yaw = 0;                // degrees; 0 faces +z along the road
    bool isplayer = true;         // the player's bicycle: forced throttle and motor torque
    bool vehicleChances = true;   // BikeCollisionStatus (levels count vehicle hits)
    bool rampJumps = true;        // CollisionManager (ramp triggers tagged "power")
    bool keyboard = true;         // keyboardControls on "gameScenario"
};

struct Bicycle {
    SceneObject* root = nullptr;      // "rigid_bike", tag "Player"
    SceneObject* scenario = nullptr;  // "gameScenario"
    SceneObject* pedals = nullptr;    // "bicycle_pedals"
    SceneObject* cyclist = nullptr;   // "cyclist"
    SceneObject* trail = nullptr;     // carries the trail renderer (for GameManager.trail), not emitting
    game::bicycle_code* code = nullptr;
    game::controlHub* hub = nullptr;
    game::keyboardControls* keyboard = nullptr;  // null unless options.keyboard
    game::pedalControls* pedalControl = nullptr;
    rider::RiderAnimation* riderAnimation = nullptr;
    game::BikeCollisionStatus* collisionStatus = nullptr;  // null unless options.vehicleChances
    game::CollisionManager* collisionManager = nullptr;    // null unless options.rampJumps
};

// Builds the bicycle and its hub into the scene being built (or the running one).
Bicycle buildBicycle(Runtime& rt, const BicycleOptions& options = {});

}  // namespace vr::content
