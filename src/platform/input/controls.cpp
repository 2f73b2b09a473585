/*
 * Connects the on-screen controls to the Input service. Buttons push state into it: a press holds
 * a key or adds to an axis, and the release takes the same back. Tilt rigs and desktop keys only
 * register while enabled, and Input asks a rig for its value when an axis is read.
 */
#include "platform/input/controls.hpp"

#include "platform/input/input.hpp"

namespace vr::input {

void ButtonEmulator::press() {
    // holdAxis adds up, so a repeated press without this guard would push the axis twice for one
    // release.
    if (held_) return;
    held_ = true;
    Input& in = Input::of(object()->runtime());
    if (key != Key::None) in.keyDown(key, KeySource::OnScreen);
    if (!axis.empty()) in.holdAxis(axis, axisValue);
}

void ButtonEmulator::onEnable() {
    // Only where the service stands already: enabling makes no service.
    if (Input* in = object()->runtime().service<Input>(); in && !axis.empty()) in->prepareAxis(axis);
}

void ButtonEmulator::release() {
    if (!held_) return;
    held_ = false;
    Input& in = Input::of(object()->runtime());
    if (key != Key::None) in.keyUp(key, KeySource::OnScreen);
    if (!axis.empty()) in.releaseAxis(axis, axisValue);
}

VR_OPERATIONS(TiltRig) {
    ops.add("EnableRollBinding", &TiltRig::EnableRollBinding);
    ops.add("DisableRollBinding", &TiltRig::DisableRollBinding);
}

float TiltRig::value() const {
    if (!rollBinding_ || !isActiveAndEnabled()) return 0;
    return mathf::clamp(Input::of(object()->runtime()).deviceRoll() * sensitivity, -1.0f, 1.0f);
}

void TiltRig::onEnable() { Input::of(object()->runtime()).addTiltRig(this); }
void TiltRig::onDisable() { Input::of(object()->runtime()).removeTiltRig(this); }

void DesktopKeys::onEnable() { Input::of(object()->runtime()).addDesktopKeys(this); }
void DesktopKeys::onDisable() {
    down_ = false;
    Input::of(object()->runtime()).removeDesktopKeys(this);
}

}  // namespace vr::input
