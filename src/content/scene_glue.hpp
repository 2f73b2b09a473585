#pragma once
// Small pieces of scene wiring that stand in for what an animation clip or
// an editor event would do in the scene: run an operation a little after an
// object shows, show or hide an object on a click, and a plain chase mount
// that keeps the riding cameras behind the rider.
#include <string>

#include "platform/runtime/runtime.hpp"
#include "platform/ui/controls.hpp"

namespace vr::content {

// When its object is shown, runs `operation` on `target` after `delay`
// scaled seconds (a panel animation's event).
class ShowEvent : public Behaviour {
    VR_CLASS(ShowEvent)
    Ref<SceneObject> target;
    std::string operation;
    float delay = 0;

    void onEnable() override;
    void Fire();
};

// Keeps its object at `offset` from `target` (x and z followed, height
// kept above the road) looking a little ahead of it. The riding cameras
// ride on it until the camera behaviours are placed.
class ChaseMount : public Behaviour {
    VR_CLASS_NO_OPS(ChaseMount)
    Ref<SceneObject> target;
    Vec3 offset{0, 3, -7};
    float lookAhead = 6;

    void onLateFrame() override;
};

// A click on `button` shows (or hides) `target`.
void setActiveOnClick(ui::Button& button, SceneObject& target, bool active);

}  // namespace vr::content
