#pragma once
// A computer-driven opponent bicycle: rides forward at rideSpeed x its
// opponent power, probes the four horizontal directions every frame, slides
// sideways around obstacles within x -3..3 (a random side held for 4 s) and
// reacts to the rider. Dodging switches off and on every 3 s.
#include <cstdint>

#include "platform/physics/physics.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

class controlHub;

class CheckRays : public Behaviour {
    VR_CLASS(CheckRays)
    VR_CLONABLE(CheckRays)

    Ref<SceneObject> opponent;  // not used
    float origin = 0;           // length of the four probe rays
    bool canMove = false;       // dodging allowed
    float sensitivity = 0;      // not used
    float speed = 0;            // sideways dodge speed, units per second
    float tilt_x = 0;           // not used
    float y = 0.01f;            // yaw (degrees) set after each dodge step
    Ref<controlHub> outsideControls;  // not used
    Ref<SceneObject> ctrlHub;         // not used
    int32_t rand = 0;           // dodge side: 1 right, 2 left
    bool isonce = false;
    bool movement = false;      // a 4 s dodge window is open
    float rideSpeed = 8;        // forward speed at opponent power 1, units per second

    static constexpr float kCorridor = 3;
    static constexpr float kSwitchSeconds = 3;
    static constexpr float kWindowSeconds = 4;
    static constexpr float kNearRiderPower = 1.7f;
    static constexpr float kBehindRiderPower = 1.0f;

    void TurnMoveOff();
    void TurnMoveOn();
    void range();
    void range_off();
    void moveOpponentRight();
    void moveOpponentLeft();

    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;

private:
    void straighten();  // heading back to y after a dodge step
};

}  // namespace vr::game
