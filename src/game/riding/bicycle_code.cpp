/*
 * Turns the control hub's values into the bicycle's motion, on two clocks. onFrame grows or resets
 * playerSpeed according to the accelerator flag; onPhysicsStep turns that strength into rear-wheel
 * torque, smooths the stick into Pressed and hands it to Steer. Steer slides the object sideways
 * and writes HorizontalMassShift back to the hub, where later steps of the same update read it to
 * lean the centre of mass. The numbered steps depend on their order, because several overwrite
 * what an earlier one left on the CoM marker or the colliders. onStart must run first: it fetches
 * the body, hub and pedals that both updates use.
 */
#include "game/riding/bicycle_code.hpp"

#include <cmath>

#include "game/core/level_api.hpp"
#include "game/levels/tutorial_manager.hpp"
#include "game/riding/control_hub.hpp"
#include "game/riding/pedal_controls.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::game {

namespace {

// The side limits of the road the slide keeps the bicycle within.
constexpr float kSideLimit = 4.4f;

// Steering bands: |value| from .. to (inclusive) -> sensitivity / step.
// The products are kept as written so the values match to the last bit.
struct SteerBand {
    float from, to;
    bool openTopWhenPositive;  // the 0.3 band stops short of 0.4 on the right
    float (*gain)(float step);
};
constexpr SteerBand kSteerBands[] = {
    {0.1f, 0.2f, false, [](float s) { return s * 40; }},
    {0.2f, 0.3f, false, [](float s) { return s * 2.2f * 45; }},
    {0.3f, 0.4f, true, [](float s) { return s * 3 * 50; }},
    {0.4f, 0.5f, false, [](float s) { return s * 4.4f * 55; }},
    {0.5f, 0.6f, false, [](float s) { return s * 5 * 55; }},
    {0.6f, 0.7f, false, [](float s) { return s * 6.6f * 55; }},
    {0.7f, 0.8f, false, [](float s) { return s * 7 * 45; }},
    {0.8f, 0.9f, false, [](float s) { return s * 8.8f * 40; }},
    {0.9f, 1.0f, false, [](float s) { return s * 9.9f * 40; }},
};

// Slider position -> sensitivity; the first row that holds s wins.
struct SlideRow {
    float from, to, sensitivity;
};
constexpr SlideRow kSlideRows[] = {
    {0.0f, 0.1f, 3.4f}, {0.1f, 0.3f, 3.6f}, {0.3f, 0.5f, 3.8f},
    {0.5f, 0.7f, 4.0f}, {0.7f, 0.9f, 4.2f}, {0.9f, 1.0f, 4.4f},
};

void zeroTorques(WheelCollider& w) {
    w.motorTorque = 0;
    w.brakeTorque = 0;
}

visual::Renderer& rendererOf(const SceneObject& mesh) {
    return *Ref<visual::Renderer>(mesh.getInChildren<visual::Renderer>(true));
}

}  // namespace

Ref<bicycle_code> bicycle_code::ins;

bicycle_code::bicycle_code() : wheelbarRestrictCurve{{300, 300}, {100, -100}} {}

bicycle_code* bicycle_code::instance() { return singleInstance(ins); }

// Moving the marker does not move the body's centre of mass by itself, so code that changes CoM
// calls this afterwards; step 15 leaves it to a later call.
void bicycle_code::setCentreOfMassFromMarker() { characterBody->setCenterOfMass(CoM->localPosition()); }

// ---- set-up

void bicycle_code::onStart() {
    ins = this;
    // Taken from the scene's playerSpeed, which onFrame later overwrites: a scene value of 2 gives
    // 20 here and a cap of 100 in onFrame.
    moveSpeedTemp = playerSpeed * 10;
    characterBody = get<RigidBody>();
    timeStartedLerping = static_cast<float>(runtime().time());
    rearPend = static_cast<bool>(rearPendulumn);
    frontWheelAPD = coll_frontWheel->forceAppPointDistance;

    ctrlHub = runtime().find("gameScenario");
    outsideControls = ctrlHub->get<controlHub>();
    pedals = runtime().find("bicycle_pedals");
    linkToStunt = pedals->get<pedalControls>();

    // Moving the centre of mass must not change how the body resists turning.
    Vec3 inertia = characterBody->inertiaTensor();
    setCentreOfMassFromMarker();
    characterBody->setInertiaTensor(inertia);

    // Both powers are scaled in place, so a second onStart on the same object would multiply them
    // again.
    frontBrakePower *= 30;
    LegsPower *= 20;

    normalRearSuspSpring = static_cast<int32_t>(coll_rearWheel->suspensionSpring.spring);
    normalFrontSuspSpring = static_cast<int32_t>(coll_frontWheel->suspensionSpring.spring);

    SceneObject& front = *coll_frontWheel->object();
    SceneObject& rear = *coll_rearWheel->object();
    baseDistance = front.localPosition().z - rear.localPosition().z;

    Vec3 m = meshRearWheel->localPosition();
    meshRearWheel->setLocalPosition({m.x, m.y - 0.25f * coll_rearWheel->suspensionDistance, m.z});
    Vec3 r = rear.localPosition();
    rear.setLocalPosition({r.x, r.y - r.y / 20, r.z});
}

// ---- accelerator, every frame

void bicycle_code::onFrame() {
    float dt = runtime().deltaTime();
    if (is_speed) {
        if (playerSpeed < moveSpeedTemp * 5) {
            // Growth is proportional to the current value, so a playerSpeed of zero would stay
            // zero. The cap is tested before the addition, so the last increase can land slightly
            // above it.
            playerSpeed += playerSpeed * dt;
            linkToStunt->pedals += dt * 0.002f;
        }
    } else {
        // Release replaces the strength at once, with no fade: a frame of 1/60 s gives 3, and the
        // next press grows from there.
        playerSpeed = dt * 3 * 60;
        linkToStunt->pedals = 1;
    }
}

// ---- physics step

void bicycle_code::onPhysicsStep() {
    controlHub& hub = *outsideControls;
    RigidBody& body = *characterBody;
    WheelCollider& frontWheel = *coll_frontWheel;
    WheelCollider& rearWheel = *coll_rearWheel;
    float dt = runtime().deltaTime();

    // 1. The player's throttle is always on; the accelerator scales playerSpeed.
    if (isplayer) hub.Vertical = 0.7f;

    // 2-3. Visible front wheel and fork.
    ApplyLocalPositionToVisuals(frontWheel);
    // The fork sits 0.15 below the wheel mesh, and its height then sets the wheel's shift along z:
    // a wheel at y -0.2 puts the fork at -0.35 and moves the wheel by (-0.35 + 0.4) / -5 = -0.01.
    Vec3 fork = suspensionFront_down->localPosition();
    Vec3 wheel = meshFrontWheel->localPosition();
    suspensionFront_down->setLocalPosition({fork.x, wheel.y - 0.15f, fork.z});
    float forkY = suspensionFront_down->localPosition().y;
    meshFrontWheel->setLocalPosition({wheel.x, wheel.y, wheel.z + (forkY + 0.4f) / -5});

    // 4.
    rendererOf(*meshFrontWheel).material().color = Color::black();
    rendererOf(*meshRearWheel).material().color = Color::black();

    // 5-6. Drag grows with speed; the read-out is km/h to a whole number, x 0.1.
    float v = body.velocity().magnitude();
    // Skipped after a crash so that the low drags set in step 17 stay in force. While riding, 21
    // m/s gives a linear drag of 0.1 x airRes and an angular drag of about 19.2.
    if (!crashed) {
        body.setDrag(v / 210 * airRes);
        body.setAngularDrag(v / 18 + 18);
    }
    bikeSpeed = mathf::round(v * 3.6f) * 0.1f;

    // 7. Throttle.
    if (!crashed && hub.Vertical > 0 && !isReverseOn) {
        // The torque stays on the collider until it is replaced, which is why step 18 clears it
        // after a crash. Without isplayer this branch still moves the centre of mass but sets no
        // torque.
        if (isplayer) rearWheel.motorTorque = playerSpeed * (hub.Vertical * LegsPower);
        Vec3 c = CoM->localPosition();
        CoM->setLocalPosition({c.x, normalCoM, tmpMassShift});
        setCentreOfMassFromMarker();
    }

    // 8. Steering input: snaps to the stick and leans a little further toward
    // full lock; a released stick lets it fall back smoothly.
    float h = hub.Horizontal;
    Tilt_value = h;
    // The min keeps the blend factor at 1 or less, so a long step cannot overshoot. With dt 0.02,
    // a stick at 0.5 gives 0.5 + 0.5 x 0.04 = 0.52, and a released one keeps 97% of Pressed per
    // step.
    if (h > 0.1f) Pressed = h + (1 - h) * std::min(2 * dt, 1.0f);
    else if (h < -0.1f) Pressed = h + (-1 - h) * std::min(2 * dt, 1.0f);
    else Pressed = Pressed * (1 - std::min(1.5f * dt, 1.0f));

    // 9. Only the roll is left to the physics.
    y = 0.1f;
    SceneObject& self = *object();
    self.setLocalEulerAngles({0.1f, y, self.localEulerAngles().z});

    // 10.
    Steer(Pressed);

    // 11-12. Leaning on request.
    if (hub.VerticalMassShift != 0) {
        tmpMassShift = hub.VerticalMassShift / 12.5f;
        Vec3 c = CoM->localPosition();
        CoM->setLocalPosition({c.x, c.y, tmpMassShift});
        setCentreOfMassFromMarker();
    }
    if (hub.HorizontalMassShift != 0) {
        Vec3 c = CoM->localPosition();
        // Steer has just written this shift, limited to 3 either way, so the marker moves at most
        // 0.05 sideways.
        CoM->setLocalPosition({hub.HorizontalMassShift / 60, c.y, c.z});
        setCentreOfMassFromMarker();
    }

    // 13. Coasting.
    bool stunt = linkToStunt->stuntIsOn;
    // Step 1 holds the player's Vertical at 0.7, so this serves a bicycle without isplayer.
    // isFrontWheelInAir comes from the wheel placement in step 2. With Vertical at 0 and no
    // VerticalMassShift, step 14 sets z back to 0 straight afterwards.
    if ((!crashed && hub.Vertical == 0 && !hub.rearBrakeOn && !stunt) || (hub.Vertical < 0 && isFrontWheelInAir)) {
        Vec3 c = CoM->localPosition();
        CoM->setLocalPosition({c.x, normalCoM, tmpMassShift + 2});
        zeroTorques(frontWheel);
        zeroTorques(rearWheel);
        setCentreOfMassFromMarker();
    }

    // 14. Centre back.
    if (hub.VerticalMassShift == 0 && hub.Vertical >= 0 && hub.Vertical <= 0.9f && !hub.rearBrakeOn && !stunt) {
        Vec3 c = CoM->localPosition();
        CoM->setLocalPosition({c.x, c.y, 0});
        // Step 7 rebuilds the marker's z from this value, so leaving it set would bring the old
        // lean back on the next step.
        tmpMassShift = 0;
        setCentreOfMassFromMarker();
    }

    // 15. The body's centre of mass follows at the next update.
    if (hub.HorizontalMassShift == 0) {
        Vec3 c = CoM->localPosition();
        CoM->setLocalPosition({0, c.y, c.z});
    }

    // 16. Restart.
    if (hub.restartBike) {
        // The restart flag is not cleared here, so the block repeats on each step while it stays
        // set. A full restart ends at y 1.1, because the 0.1 lift below applies to it too.
        if (hub.fullRestartBike) {
            self.setPosition({0, 1, -11});
            self.setRotation(Quat::identity());
        }
        crashed = false;
        self.setPosition(self.position() + Vec3{0, 0.1f, 0});
        // Dropping the roll before step 17 reads it keeps a fallen bicycle from being judged by
        // its old angle.
        self.setRotation(Quat::euler(0, self.localEulerAngles().y, 0));
        body.setVelocity(Vec3::zero());
        body.setAngularVelocity(Vec3::zero());
        CoM->setLocalPosition({0, normalCoM, 0});
        zeroTorques(frontWheel);
        zeroTorques(rearWheel);
        setCentreOfMassFromMarker();
    }

    // 17. Crash test on roll and pitch; a stunt suspends it.
    Vec3 e = self.localEulerAngles();
    // Angles run 0..360, so a single range covers falls to both sides: with limits 70 and 290, a
    // roll of 80 matches, and so does -80, read as 280.
    bool rolled = crashAngle01 <= e.z && e.z <= crashAngle02;
    bool pitched = crashAngle03 <= e.x && e.x <= crashAngle04;
    if ((rolled && !linkToStunt->stuntIsOn) || (pitched && !linkToStunt->stuntIsOn)) {
        body.setDrag(0.1f);
        body.setAngularDrag(0.01f);
        crashed = true;
        CoM->setLocalPosition({0, CoMWhenCrahsed, 0});
        setCentreOfMassFromMarker();
    }

    // 18.
    if (crashed) rearWheel.motorTorque = 0;
}

// ---- steering

void bicycle_code::Steer(float value) {
    controlHub& hub = *outsideControls;
    SceneObject& self = *object();
    float step = runtime().fixedDeltaTime();

    Vec3 p = self.position();
    p.x = mathf::clamp(p.x, -kSideLimit, kSideLimit);
    self.setPosition(p);

    // A value within 0.1 of zero matches no row and keeps the sensitivity of an earlier call, so
    // the slide fades with the value alone.
    for (const SteerBand& b : kSteerBands) {
        bool positive = value >= b.from && (b.openTopWhenPositive ? value < b.to : value <= b.to);
        bool negative = value >= -b.to && value <= -b.from;
        if (positive || negative) {
            sensitivity = b.gain(step);
            break;
        }
    }

    if (p.x >= kSideLimit || p.x <= -kSideLimit) {
        hub.HorizontalMassShift = 0;
        callLater("shake_off", 0.001f);
    } else {
        hub.HorizontalMassShift = mathf::clamp(value * 6, -3.0f, 3.0f);
    }

    float t = mathf::clamp01(moveDuration * step);
    // The clamp above precedes this move, so the position can end just past the limit until the
    // next call. With a step of 0.02, moveDuration 0.1 and value 0.5, sensitivity is 4.84 and t is
    // 0.002.
    self.setPosition(p + Vec3{sensitivity * value * step, 0, 0} * t);
}

void bicycle_code::shake_off() {}

void bicycle_code::slidee() {
    float s = sliderValue->value();
    // A shared bound goes to the earlier row, so 0.3 gives 3.6. The result lasts until Steer next
    // matches a band and overwrites sensitivity.
    for (const SlideRow& r : kSlideRows) {
        if (s >= r.from && s <= r.to) {
            sensitivity = r.sensitivity;
            return;
        }
    }
}

// ---- visible wheel

void bicycle_code::ApplyLocalPositionToVisuals(WheelCollider& collider) {
    SceneObject& obj = *collider.object();
    if (obj.childCount() == 0) return;
    SceneObject& wheel = *obj.child(0);
    float dt = runtime().deltaTime();

    wheelCCenter = obj.transformPoint(collider.center);
    // Without a rear pendulum the rear wheel keeps its position, and just its angles are updated
    // below.
    if (rearPend || obj.name != "coll_rear_wheel") {
        Vec3 up = obj.up();
        bool inAir;
        // Trigger volumes are not ground: the visible wheel never stands on one.
        if (physics::raycast(wheelCCenter, -up, hit, collider.suspensionDistance + collider.radius,
                             kDefaultRaycastLayers, QueryTriggers::Ignore)) {
            // The wheel's centre rests one radius above the contact: with radius 0.35 and ground
            // 0.4 below the collider's centre, it sits 0.05 below that centre.
            wheel.setPosition(hit.point + up * collider.radius);
            inAir = false;
        } else {
            wheel.setPosition(wheelCCenter - up * collider.suspensionDistance);
            inAir = true;
        }
        // Matched by object name; under another name the flag would keep its initial true, which
        // step 13 reads.
        if (obj.name == "coll_front_wheel") isFrontWheelInAir = inAir;
    }

    Vec3 e = wheel.localEulerAngles();
    wheel.setLocalEulerAngles({e.x, collider.steerAngle - e.z, e.z});
    wheel.rotate(Vec3::right(), dt * (collider.rpm() / 60 * 180), Space::Self);
}

// ---- small operations

void bicycle_code::OnPress() {
    is_speed = true;
    // The first level's tutorial waits for the accelerator.
    if (runningLevel().currentLevel() == 1) TutorialManager::ins->ClickedOnAccelerator();
}

void bicycle_code::OnRelease() { is_speed = false; }
void bicycle_code::Right() { isright = true; }
void bicycle_code::left() { isleft = true; }

void bicycle_code::resetCyclePosition() {
    speed = 0;
    // A kinematic body ignores forces, so physics is suspended until the delayed reset half a
    // second later.
    characterBody->setIsKinematic(true);
    callLater("reset", 0.5f);
}

void bicycle_code::reset() { characterBody->setIsKinematic(false); }

void bicycle_code::RearSuspensionRestoration() {
    coll_rearWheel->suspensionSpring.spring = static_cast<float>(normalRearSuspSpring);
}

void bicycle_code::FrontSuspensionRestoration(int weakness) {
    JointSpring& s = coll_frontWheel->suspensionSpring;
    // forgeBlocked starts true, so the first call drops the spring to weakness before the
    // increase. With weakness 1000 and a normal spring of 2200, successive calls give 1500, 2000
    // and 2500, then no more change.
    if (forgeBlocked) {
        s.spring = static_cast<float>(weakness);
        forgeBlocked = false;
    }
    if (s.spring < static_cast<float>(normalFrontSuspSpring)) s.spring += 500;
}

Vec3 bicycle_code::lerp(Vec3 start, Vec3 end, float /*timeStart*/, float duration) {
    // Progress counts from timeStartedLerping, which onStart sets, and not from the argument; once
    // duration has passed, the result stays at end.
    float t = mathf::clamp01((static_cast<float>(runtime().time()) - timeStartedLerping) / duration);
    return start + (end - start) * t;
}

rider::RiderSignals bicycle_code::riderSignals() const {
    rider::RiderSignals s;
    s.crashed = crashed;
    s.reverse = isReverseOn;
    // The hub may still be unset, for instance before onStart; its three signals then keep their
    // defaults.
    if (controlHub* hub = outsideControls.get()) {
        s.restart = hub->restartBike;
        s.horizontal = hub->Horizontal;
        s.horizontalMassShift = hub->HorizontalMassShift;
    }
    return s;
}

// The names passed to callLater, "reset" and "shake_off", are registered here, so a rename must
// change both places.
VR_OPERATIONS(bicycle_code) {
    ops.add("OnPress", &bicycle_code::OnPress);
    ops.add("OnRelease", &bicycle_code::OnRelease);
    ops.add("Right", &bicycle_code::Right);
    ops.add("left", &bicycle_code::left);
    ops.add("slidee", &bicycle_code::slidee);
    ops.add("resetCyclePosition", &bicycle_code::resetCyclePosition);
    ops.add("reset", &bicycle_code::reset);
    ops.add("Steer", &bicycle_code::Steer);
    ops.add("RearSuspensionRestoration", &bicycle_code::RearSuspensionRestoration);
    ops.add("FrontSuspensionRestoration", &bicycle_code::FrontSuspensionRestoration);
    ops.add("shake_off", &bicycle_code::shake_off);
    ops.field("opponent_power", &bicycle_code::opponent_power);
    ops.field("bikeSpeed", &bicycle_code::bikeSpeed);
    ops.field("playerSpeed", &bicycle_code::playerSpeed);
    ops.field("is_speed", &bicycle_code::is_speed);
    ops.field("crashed", &bicycle_code::crashed);
}

}  // namespace vr::game
