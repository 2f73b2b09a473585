#pragma once
// Small pieces of scene wiring that stand in for what an animation clip or
// an editor event would do in the scene: run an operation a little after an
// object shows, and show or hide an object on a click.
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

// A click on `button` shows (or hides) `target`.
void setActiveOnClick(ui::Button& button, SceneObject& target, bool active);

}  // namespace vr::content
