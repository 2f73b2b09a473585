/*
 * Key presses in onFrame start stunts, while onPhysicsStep turns the crank and pedals, leans the
 * rider and sways the centre-of-mass marker. A stunt is a coroutine that plays a rider animation
 * and then pushes the stunt body in timed pulses, so it runs on alongside the physics steps.
 * Flips, turns and holds also raise stuntIsOn, which the bicycle reads; the two hops and the
 * manual leave it alone.
 */
#include "game/riding/pedal_controls.hpp"

#include <cmath>

#include "game/riding/bicycle_code.hpp"
#include "game/riding/control_hub.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

using input::Key;

Ref<pedalControls> pedalControls::ins;

pedalControls* pedalControls::instance() { return singleInstance(ins); }

void pedalControls::onStart() {
    ins = this;
    // The three objects are found by name and later used without a test, so the scene must hold
    // them all before the first frame.
    ctrlHub = runtime().find("gameScenario");
    outsideControls = ctrlHub->get<controlHub>();
    linkToBike = Ref<SceneObject>(runtime().find("rigid_bike"))->get<bicycle_code>();
    linkToRider = Ref<SceneObject>(runtime().find("cyclist"))->get<rider::RiderAnimation>();
}

void pedalControls::onFrame() {
    if (input::getKeyDown(Key::Space)) StuntBunnyHope();
    if (input::getKeyDown(Key::N)) StuntBackFlip360();
    if (input::getKeyDown(Key::M)) StuntTurnLeft180();
    if (input::getKeyDown(Key::B)) StuntBunnyShiftRight();
    if (input::getKeyDown(Key::P)) StuntHoldForOneSecond();
    // The same key, while held, makes keyboardControls ask for a throttle of 1.
    if (input::getKeyDown(Key::Alpha2)) StuntManual();
    // The bicycle's physics step replaces this with the measured read-out.
    linkToBike->bikeSpeed = 10;
}

void pedalControls::onPhysicsStep() {
    EnergyWaste();
    // This replaces the throttle keyboardControls wrote, whatever keys are held.
    outsideControls->Vertical = 0.5f;

    SceneObject& crank = *object();
    // With a read-out of 7 and a factor of 1, the crank turns by 10 per step; the left pedal gets
    // the same amount with the opposite sign.
    float turn = linkToBike->bikeSpeed / 0.7f * pedals;
    crank.setRotation(crank.rotation() * Quat::angleAxis(turn, Vec3::right()));
    pedalRight->setRotation(pedalRight->rotation() * Quat::angleAxis(turn, Vec3::right()));
    pedalLeft->setRotation(pedalLeft->rotation() * Quat::angleAxis(linkToBike->bikeSpeed / -0.7f * pedals, Vec3::right()));

    if (energy < 10) energy += 0.01f;

    // The rider leans with the marker while it sits near the middle.
    Vec3 c = CoM->localPosition();
    // An offset of 0.05 gives a roll of 1.5 degrees, and the limit keeps it under 3. Further out
    // the last roll stays.
    if (std::fabs(c.x) < 0.1f) {
        Vec3 e = veloMan->localEulerAngles();
        veloMan->setLocalEulerAngles({e.x, e.y, c.x * 30});
    }
    // The marker sways with the crank: from -0.02 to about +0.013 per turn.
    c = CoM->localPosition();
    // The x read here is a quaternion component, at most 1 in size, not an angle; that is what
    // bounds the sway.
    CoM->setLocalPosition({std::fabs(crank.localRotation().x) / 30 - 0.02f, c.y, c.z});
}

// Energy only ever rises from 0, so there is never any to waste.
void pedalControls::EnergyWaste() {}

void pedalControls::move() {
    Vec3 p = veloMan->localPosition();
    // Full steering of 1 shifts the rider's body 0.1 sideways.
    veloMan->setLocalPosition({outsideControls->Horizontal / 10, p.y, p.z});
}

// ---- stunts: each press starts its own sequence; they may overlap.

void pedalControls::StuntBunnyHope() { startSequence(bunnyHop(), "StuntBunnyHope"); }
void pedalControls::StuntBackFlip360() { startSequence(backFlip(), "StuntBackFlip360"); }
void pedalControls::StuntTurnLeft180() { startSequence(halfTurn(), "StuntTurnLeft180"); }
void pedalControls::StuntBunnyShiftRight() { startSequence(hopAndShift(), "StuntBunnyShiftRight"); }
void pedalControls::StuntHoldForOneSecond() { startSequence(hold(), "StuntHoldForOneSecond"); }
void pedalControls::StuntManual() { linkToRider->PlayStunt("manual"); }

namespace {
// Fetched anew for each pulse, so no sequence keeps a body reference across a wait.
RigidBody& stuntBody(const Ref<SceneObject>& stuntBike) { return *Ref<RigidBody>(stuntBike->get<RigidBody>()); }
}  // namespace

Sequence pedalControls::bunnyHop() {
    linkToRider->PlayStunt("bannyhope");
    stuntBody(stuntBike).addForce({0, 40000, 0});
    co_await WaitSeconds{0.1f};
    // The crank object's right axis is read at the moment of each pulse, so the second torque
    // follows any turn made since the first.
    stuntBody(stuntBike).addTorque(object()->right() * -14000);
    co_await WaitSeconds{0.2f};
    stuntBody(stuntBike).addTorque(object()->right() * 20000);
}

Sequence pedalControls::backFlip() {
    linkToRider->PlayStunt("backflip360");
    stuntIsOn = inStunt = true;
    Vec3 c = CoM->localPosition();
    // Only the marker's height is set to 0. onPhysicsStep passes the height through unchanged, so
    // its sway does not undo this.
    CoM->setLocalPosition({c.x, 0, c.z});
    stuntBody(stuntBike).addTorque(object()->right() * -3500);
    co_await WaitSeconds{0.1f};
    stuntIsOn = inStunt = false;
}

Sequence pedalControls::halfTurn() {
    linkToRider->PlayStunt("rightflip180");
    stuntIsOn = inStunt = true;
    Vec3 c = CoM->localPosition();
    CoM->setLocalPosition({c.x, 0, c.z});
    // Six equal yaw pulses 0.1 s apart, then the flag is held 0.7 s more.
    for (int pulse = 0; pulse < 6; ++pulse) {
        stuntBody(stuntBike).addRelativeTorque({0, 10000, 0});
        // Five waits of 0.1 s and one of 0.7 s keep the flags up for about 1.2 s.
        co_await WaitSeconds{pulse < 5 ? 0.1f : 0.7f};
    }
    stuntIsOn = inStunt = false;
}

// The pulses fall at about 0, 0.1, 0.2, 0.3 and 0.5 s: up, pitch, yaw, sideways, then a stronger
// yaw the other way.
Sequence pedalControls::hopAndShift() {
    linkToRider->PlayStunt("bannyhope");
    stuntBody(stuntBike).addForce({0, 450000, 0});
    co_await WaitSeconds{0.1f};
    stuntBody(stuntBike).addRelativeTorque({-40000, 0, 0});
    co_await WaitSeconds{0.1f};
    stuntBody(stuntBike).addRelativeTorque({0, 10000, 0});
    co_await WaitSeconds{0.1f};
    stuntBody(stuntBike).addRelativeForce({240000, 0, 0});
    co_await WaitSeconds{0.2f};
    stuntBody(stuntBike).addRelativeTorque({0, -30000, 0});
}

Sequence pedalControls::hold() {
    // inStunt is left alone so the end can tell who else needs the flag. If a turn starts 0.3 s
    // into a hold, the hold ends at 0.5 s without clearing it, and the turn clears it at about 1.5
    // s.
    stuntIsOn = true;
    co_await WaitSeconds{0.5f};
    // A flip or turn still running keeps the flag for itself.
    if (!inStunt) stuntIsOn = false;
}

VR_OPERATIONS(pedalControls) {
    ops.add("StuntBunnyHope", &pedalControls::StuntBunnyHope);
    ops.add("StuntBackFlip360", &pedalControls::StuntBackFlip360);
    ops.add("StuntTurnLeft180", &pedalControls::StuntTurnLeft180);
    ops.add("StuntBunnyShiftRight", &pedalControls::StuntBunnyShiftRight);
    ops.add("StuntHoldForOneSecond", &pedalControls::StuntHoldForOneSecond);
    ops.add("StuntManual", &pedalControls::StuntManual);
    ops.add("EnergyWaste", &pedalControls::EnergyWaste);
    ops.add("move", &pedalControls::move);
}

}  // namespace vr::game
