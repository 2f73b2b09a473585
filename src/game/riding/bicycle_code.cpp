#include "game/riding/bicycle_code.hpp"

#include "game/riding/control_hub.hpp"
#include "game/riding/pedal_controls.hpp"

namespace vr::game {

Ref<bicycle_code> bicycle_code::ins;

bicycle_code::bicycle_code() : wheelbarRestrictCurve{{300, 300}, {100, -100}} {}

bicycle_code* bicycle_code::instance() { return singleInstance(ins); }

void bicycle_code::OnPress() { is_speed = true; }
void bicycle_code::OnRelease() { is_speed = false; }
void bicycle_code::Right() { isright = true; }
void bicycle_code::left() { isleft = true; }
void bicycle_code::slidee() {}
void bicycle_code::resetCyclePosition() {}
void bicycle_code::reset() {}
void bicycle_code::Steer(float) {}
void bicycle_code::ApplyLocalPositionToVisuals(WheelCollider&) {}
void bicycle_code::RearSuspensionRestoration() {}
void bicycle_code::FrontSuspensionRestoration(int) {}
Vec3 bicycle_code::lerp(Vec3 start, Vec3, float, float) { return start; }
void bicycle_code::shake_off() {}
void bicycle_code::onStart() { ins = this; }
void bicycle_code::onFrame() {}
void bicycle_code::onPhysicsStep() {}
void bicycle_code::setCentreOfMassFromMarker() {}

rider::RiderSignals bicycle_code::riderSignals() const {
    rider::RiderSignals s;
    s.crashed = crashed;
    s.reverse = isReverseOn;
    return s;
}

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
}

}  // namespace vr::game
