#pragma once
// Spinners: turn their object every frame by RotationAmount degrees per
// second about its local axes. The two classes behave alike; scenes use
// both names. The player object carries a RotateBehaviour that the bomb's
// recovery operations switch off.
#include "platform/runtime/object.hpp"

namespace vr::game {

class RotateBehaviour : public Behaviour {
    VR_CLASS_NO_OPS(RotateBehaviour)
    VR_CLONABLE(RotateBehaviour)

    Vec3 RotationAmount{};  // degrees per second, local Euler axes

    void onFrame() override;
};

class RotateG : public Behaviour {
    VR_CLASS_NO_OPS(RotateG)
    VR_CLONABLE(RotateG)

    Vec3 RotationAmount{};  // degrees per second, local Euler axes

    void onFrame() override;
};

}  // namespace vr::game
