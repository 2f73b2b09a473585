#pragma once
// The on-screen controls: buttons that emulate a key or push an axis while
// held, the tilt rig whose roll binding feeds an axis, and the desktop keys
// that press an on-screen control.
#include <string>
#include <vector>

#include "platform/input/keys.hpp"
#include "platform/runtime/object.hpp"
#include "platform/ui/pointer.hpp"

namespace vr::ui {
class UiSystem;
}

namespace vr::input {

// Held by the pointer: holds `key` (when set) and pushes `axisValue` onto
// `axis` (when named) until released, deactivated or disabled.
class ButtonEmulator : public Behaviour, public ui::PointerHandler {
    VR_CLASS_NO_OPS(ButtonEmulator)
    VR_CLONABLE(ButtonEmulator)

    Key key = Key::None;
    std::string axis;      // e.g. "Horizontal"
    float axisValue = 0;   // e.g. -1 for the left steering button

    bool held() const { return held_; }
    void press();
    void release();

    void onPointerDown(const ui::PointerEventData&) override { press(); }
    void onPointerUp(const ui::PointerEventData&) override { release(); }
    void onEnable() override;
    void onDisable() override { release(); }

private:
    bool held_ = false;
};

// Turns the device's roll into an axis while its roll binding is on.
class TiltRig : public Behaviour {
    VR_CLASS(TiltRig)
    VR_CLONABLE(TiltRig)

    std::string axis = "Horizontal";
    float sensitivity = 1;  // axis value = roll x sensitivity, clamped to -1..1

    bool rollBindingEnabled() const { return rollBinding_; }
    void setRollBindingEnabled(bool on) { rollBinding_ = on; }
    void EnableRollBinding() { rollBinding_ = true; }
    void DisableRollBinding() { rollBinding_ = false; }
    // The rig's contribution now: 0 while the binding is off or the rig inactive.
    float value() const;

    void onEnable() override;
    void onDisable() override;

private:
    bool rollBinding_ = true;
};

// Desktop keys that press this object's on-screen control: while one is
// held, the object's pointer handlers see the pointer down on it.
class DesktopKeys : public Behaviour {
    VR_CLASS_NO_OPS(DesktopKeys)
    VR_CLONABLE(DesktopKeys)

    std::vector<Key> keys;

    bool down() const { return down_; }

    void onEnable() override;
    void onDisable() override;

private:
    friend class ui::UiSystem;
    bool down_ = false;
};

}  // namespace vr::input
