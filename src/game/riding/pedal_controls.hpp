#pragma once
// The pedal assembly ("bicycle_pedals", whose own transform is the crank):
// turns crank and pedals with the bicycle's speed read-out, sways the
// centre-of-mass marker with the crank, and runs the stunts as timed
// sequences that push the stunt body with fixed forces and torques.
#include "platform/rider/rider_animation.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

class bicycle_code;
class controlHub;

class pedalControls : public Behaviour {
    VR_CLASS(pedalControls)

    Ref<SceneObject> pedalLeft;
    Ref<SceneObject> pedalRight;
    Ref<SceneObject> CoM;        // the bicycle's centre-of-mass marker
    Ref<SceneObject> veloMan;    // the rider's body, leaned with the marker
    Ref<SceneObject> stuntBike;  // carries the rigid body the stunts push
    bool stuntIsOn = false;      // suspends the bicycle's crash test and centre-of-mass resets
    float pedals = 0;            // crank-speed factor, driven by the bicycle's accelerator

    static Ref<pedalControls> ins;  // set at set-up
    static pedalControls* instance();

    // Operations.
    void StuntBunnyHope();
    void StuntBackFlip360();
    void StuntTurnLeft180();
    void StuntBunnyShiftRight();
    void StuntHoldForOneSecond();
    void StuntManual();
    void EnergyWaste();
    void move();

    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;

private:
    friend struct RidingProbe;
    Sequence bunnyHop();
    Sequence backFlip();
    Sequence halfTurn();
    Sequence hopAndShift();
    Sequence hold();

    Ref<bicycle_code> linkToBike;
    Ref<rider::RiderAnimation> linkToRider;
    Ref<SceneObject> ctrlHub;
    Ref<controlHub> outsideControls;
    float energy = 0;
    bool inStunt = false;  // a flip or turn is running
};

}  // namespace vr::game
