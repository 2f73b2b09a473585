#pragma once
// What every gameplay scene (level or endless) holds around the course: the
// physics world, the light, the bicycle prefab with its trail and the coin
// magnet's zone, the camera rigs (inner and outer views and the finish-line
// cameras), "GameManager" with the level Timer and its sounds and effects,
// the screen, "TutorialManager" and "TimeCount".
#include <string>

#include "content/course.hpp"
#include "content/gameplay_ui.hpp"
#include "content/prefabs/bicycle_prefab.hpp"
#include "content/prefabs/camera_rigs.hpp"
#include "content/prefabs/pickups_prefabs.hpp"

namespace vr::content {

struct RideRig {
    Bicycle bicycle;
    GameplayScreen screen;
    CameraRigs cameras;
    MagnetZone magnets;  // what every magnet of the scene switches on
};

struct RideRigOptions {
    Environment environment = Environment::Meadow;
    int collisionChances = 3;
    bool heldByConstraints = true;  // the bicycle waits frozen until the level controller releases it
    std::string music;              // the loop ("music <name>"); empty: the environment's
};

RideRig buildRideRig(Runtime& rt, const RideRigOptions& options);

}  // namespace vr::content
