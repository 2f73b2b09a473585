/*
 * Drives an opponent bicycle through two loops that meet in shared fields. Each frame four rays
 * decide whether it may dodge, slide it sideways and set bicycle_code's opponent_power, which the
 * physics step turns into forward speed. Timers running alongside toggle canMove and end the dodge
 * window, naming their operations by the strings registered at the bottom.
 */
#include "game/endless/check_rays.hpp"

#include "game/riding/bicycle_code.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

namespace {
struct Probe {
    const char* name;
    Vec3 direction;
    bool dodgeAllowed;  // canMove after seeing the rider this way
    float power;        // opponent power after seeing the rider this way
};
// Order matters: a later ray that meets the rider overwrites what an earlier one set, and an
// obstacle is judged with canMove as the rays before it left it.
constexpr Probe kProbes[] = {
    {"right", Vec3::right(), false, CheckRays::kNearRiderPower},
    {"left", Vec3::left(), false, CheckRays::kNearRiderPower},
    {"front", Vec3::forward(), true, CheckRays::kNearRiderPower},
    {"back", Vec3::back(), true, CheckRays::kBehindRiderPower},
};
}  // namespace

void CheckRays::onStart() {
    TurnMoveOff();
    rand = random::range(1, 3);
    // An opponent that has not met the rider yet rides at the normal pace.
    bicycle_code& bike = *Ref<bicycle_code>(get<bicycle_code>());
    if (bike.opponent_power <= 0) bike.opponent_power = kBehindRiderPower;
}

// This and TurnMoveOn schedule each other without end. Seeing the rider changes canMove between
// switches, but only until the next one.
void CheckRays::TurnMoveOff() {
    canMove = false;
    callLater("TurnMoveOn", kSwitchSeconds);
}

void CheckRays::TurnMoveOn() {
    canMove = true;
    isonce = false;
    callLater("TurnMoveOff", kSwitchSeconds);
}

void CheckRays::range() {
    rand = random::range(1, 3);
    movement = true;
    callLater("range_off", kWindowSeconds);
}

void CheckRays::range_off() { movement = false; }

void CheckRays::onFrame() {
    for (const Probe& probe : kProbes) {
        RaycastHit hit;
        if (!physics::raycast(object()->position(), probe.direction, hit, origin)) continue;
        if (hit.object->compareTag("Player")) {
            log::info(probe.name);
            canMove = probe.dodgeAllowed;
            Ref<bicycle_code>(get<bicycle_code>())->opponent_power = probe.power;
        } else if (canMove) {
            // The side is drawn only when no window is open, so the opponent doesn't jitter left
            // and right in front of one obstacle.
            if (!movement) range();
            if (rand == 2) moveOpponentLeft();
            else if (rand == 1) moveOpponentRight();
        }
    }
}

void CheckRays::moveOpponentRight() {
    SceneObject& self = *object();
    // The limit is tested before the step, so a step may end slightly past 3 and the next one is
    // refused.
    if (self.position().x > kCorridor) return;
    self.translate({runtime().deltaTime() * speed, 0, 0}, Space::Self);
    straighten();
}

void CheckRays::moveOpponentLeft() {
    SceneObject& self = *object();
    if (self.position().x < -kCorridor) return;
    self.translate({-runtime().deltaTime() * speed, 0, 0}, Space::Self);
    straighten();
}

void CheckRays::straighten() {
    y = 0.01f;
    SceneObject& self = *object();
    const Vec3 e = self.localEulerAngles();
    self.setLocalEulerAngles({e.x, y, e.z});
}

void CheckRays::onPhysicsStep() {
    // Rides along its heading at rideSpeed x opponent power; sideways and
    // vertical motion stay the bicycle model's.
    RigidBody* body = get<RigidBody>();
    if (!body || body->isKinematic()) return;
    const float power = Ref<bicycle_code>(get<bicycle_code>())->opponent_power;
    const Vec3 forward = object()->forward();
    Vec3 v = body->velocity();
    // Replaces only the part of the velocity along the heading: at rideSpeed 8 and power 1.7 the
    // target is 13.6, so a bicycle doing 10 forward gains 3.6.
    v += forward * (rideSpeed * power - Vec3::dot(v, forward));
    body->setVelocity(v);
}

VR_OPERATIONS(CheckRays) {
    ops.add("TurnMoveOff", &CheckRays::TurnMoveOff);
    ops.add("TurnMoveOn", &CheckRays::TurnMoveOn);
    ops.add("range", &CheckRays::range);
    ops.add("range_off", &CheckRays::range_off);
    ops.add("moveOpponentRight", &CheckRays::moveOpponentRight);
    ops.add("moveOpponentLeft", &CheckRays::moveOpponentLeft);
}

}  // namespace vr::game
