#pragma once
// A riding test bed: a runtime with the platform services and the physics
// world, the fixture road (optionally with a ramp) and the bicycle prefab,
// stepped at 50 frames a second (one physics step a frame).
#include <gtest/gtest.h>

#include <functional>

#include "content/fixtures/riding_fixtures.hpp"
#include "content/prefabs/bicycle_prefab.hpp"
#include "content/prefabs/bicycle_tuning.hpp"
#include "game/riding/bicycle_code.hpp"
#include "game/riding/bike_collision_status.hpp"
#include "game/riding/control_hub.hpp"
#include "game/riding/pedal_controls.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/services.hpp"

namespace vr::game {

// Reads the model's private state.
struct RidingProbe {
    static bool frontWheelInAir(const bicycle_code& b) { return b.isFrontWheelInAir; }
    static float baseDistance(const bicycle_code& b) { return b.baseDistance; }
    static int normalRearSpring(const bicycle_code& b) { return b.normalRearSuspSpring; }
    static bool inStunt(const pedalControls& p) { return p.inStunt; }
    static float energy(const pedalControls& p) { return p.energy; }
    static int currentChance(const BikeCollisionStatus& s) { return s.CurrentChance; }
    static bool canCollide(const BikeCollisionStatus& s) { return s.CanCollide; }
};

}  // namespace vr::game

namespace vr::riding_test {

constexpr double kFps = 50;

class RideBed {
public:
    explicit RideBed(content::BicycleOptions options = {}, std::function<void(Runtime&)> extra = {}) {
        installServices(rt);
        rt.addScene("ride", [this, options, extra](Runtime& r) {
            physics::install(r);
            content::riding_fixture::buildRoad(r);
            if (extra) extra(r);
            bicycle = content::buildBicycle(r, options);
        });
        rt.loadScene(0);
        rt.frame(1 / kFps);  // the load takes effect, objects start
    }

    void seconds(double s) { rt.runSeconds(s, kFps); }
    void frames(int n) { rt.runFrames(n, 1 / kFps); }
    input::Input& input() { return input::Input::of(rt); }

    game::bicycle_code& bike() { return *bicycle.code; }
    game::controlHub& hub() { return *bicycle.hub; }
    game::pedalControls& pedals() { return *bicycle.pedalControl; }
    SceneObject& root() { return *bicycle.root; }
    RigidBody& body() { return *bicycle.code->characterBody; }
    float kmh() { return body().velocity().magnitude() * 3.6f; }

    Runtime rt;
    content::Bicycle bicycle;
};

}  // namespace vr::riding_test
