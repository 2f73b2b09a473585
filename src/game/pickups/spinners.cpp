/*
 * Turns spinners about their local axes, reusing the last quaternion while the step is unchanged
 * and making up missed time in one rotation.
 */
#include "game/pickups/spinners.hpp"

#include <cmath>
#include <cstring>

#include "platform/runtime/runtime.hpp"

namespace vr::game {

void SpinStep::turn(SceneObject& o, Vec3 step) {
    // Compared by bytes: the NaN that last_ starts with differs from any ordinary step, so the
    // first call builds turn_.
    if (std::memcmp(&step, &last_, sizeof step) != 0) {
        last_ = step;
        turn_ = Quat::euler(step);
    }
    o.setLocalRotation(o.localRotation() * turn_);
}

void SpinStep::turnFor(SceneObject& o, Vec3 degreesPerSecond, float seconds) {
    // The axis and angle of one 60 Hz step, at the rate the steps add up to.
    constexpr float kStep = 1.0f / 60;
    const Quat s = Quat::euler(degreesPerSecond * kStep);
    const Vec3 v{s.x, s.y, s.z};
    const float len = v.magnitude();
    // A zero rate has no axis, and dividing by len would give NaN.
    if (!(len > 1e-9f) || !std::isfinite(seconds)) return;
    // At 90 degrees per second about one axis a step is 1.5 degrees, so 2 s away is 120 steps, or
    // 180 degrees.
    const float degrees = 2 * std::atan2(len, s.w) * kRad2Deg * (seconds / kStep);
    o.setLocalRotation(o.localRotation() * Quat::angleAxis(std::fmod(degrees, 360.0f), v / len));
}

void SpinStep::frame(const Behaviour& b, Vec3 degreesPerSecond) {
    SceneObject& o = *b.object();
    if (float away = b.timeAway(); away > 0) turnFor(o, degreesPerSecond, away);
    turn(o, degreesPerSecond * b.runtime().deltaTime());
}

void RotateBehaviour::onFrame() { spin_.frame(*this, RotationAmount); }

void RotateG::onFrame() { spin_.frame(*this, RotationAmount); }

}  // namespace vr::game
