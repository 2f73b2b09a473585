#pragma once
// Spinners: turn their object every frame by RotationAmount degrees per
// second about its local axes. The two classes behave alike; scenes use
// both names. The player object carries a RotateBehaviour that the bomb's
// recovery operations switch off. Far from the rider a spinner's turn is a
// few pixels in the fog: it waits out of the activation window, then turns
// on to where it would be (one carrying a collider always turns).
#include <limits>

#include "platform/runtime/object.hpp"

namespace vr::game {

// The turn of one frame, made again only when the step changes (the frame
// time is mostly the same frame after frame); exactly the object's rotate.
class SpinStep {
public:
    void turn(SceneObject& o, Vec3 step);
    // A spinner's frame: the turn it missed while out of the window, then this frame's.
    void frame(const Behaviour& b, Vec3 degreesPerSecond);
    // The turn of `seconds` at a steady rate, all at once.
    static void turnFor(SceneObject& o, Vec3 degreesPerSecond, float seconds);

private:
    Vec3 last_{std::numeric_limits<float>::quiet_NaN(), 0, 0};
    Quat turn_{};
};

inline constexpr float kSpinReach = 200;  // metres from the rider

class RotateBehaviour : public Behaviour {
    VR_CLASS_NO_OPS(RotateBehaviour)
    VR_CLONABLE(RotateBehaviour)

    Vec3 RotationAmount{};  // degrees per second, local Euler axes

    float frameReach() const override { return kSpinReach; }
    void onFrame() override;

private:
    SpinStep spin_;
};

class RotateG : public Behaviour {
    VR_CLASS_NO_OPS(RotateG)
    VR_CLONABLE(RotateG)

    Vec3 RotationAmount{};  // degrees per second, local Euler axes

    float frameReach() const override { return kSpinReach; }
    void onFrame() override;

private:
    SpinStep spin_;
};

}  // namespace vr::game
