#pragma once
// The input hub on "gameScenario": what the controls ask of the bicycle this
// frame. keyboardControls fills it every frame; bicycle_code reads it every
// physics step.
#include "platform/runtime/object.hpp"

namespace vr::game {

class controlHub : public Behaviour {
    VR_CLASS_NO_OPS(controlHub)
    VR_CLONABLE(controlHub)

    float Vertical = 0;             // throttle, -1..1: above 0 drives, below 0 brakes
    float Horizontal = 0;           // steering, -1 (left) .. 1 (right)
    float VerticalMassShift = 0;    // fore-aft lean request, -1..1
    float HorizontalMassShift = 0;  // sideways lean; the bicycle writes it while steering
    bool rearBrakeOn = false;
    bool restartBike = false;       // set the bicycle back on its wheels
    bool fullRestartBike = false;   // with restartBike: back at the course origin
    bool reverse = false;           // reverse key went down this frame
};

// Copies the on-screen controls' axes and emulated keys into the hub.
class keyboardControls : public Behaviour {
    VR_CLASS_NO_OPS(keyboardControls)
    VR_CLONABLE(keyboardControls)

    Ref<SceneObject> startMarker;  // kept for the scene; unused
    Ref<SceneObject> endMarker;
    float speed = 1;

    void onStart() override;
    void onFrame() override;

private:
    friend struct RidingProbe;
    Ref<SceneObject> ctrlHub;
    Ref<controlHub> outsideControls;
    float startTime = 0;
    float journeyLength = 0;
};

}  // namespace vr::game
