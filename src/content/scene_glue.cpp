/*
 * Runs a named operation a set delay after its object is enabled, and wires button clicks that
 * skip a target no longer there.
 */
#include "content/scene_glue.hpp"

namespace vr::content {

void ShowEvent::onEnable() { callLater("Fire", delay); }

void ShowEvent::Fire() { target->runOperation(operation); }

VR_OPERATIONS(ShowEvent) { ops.add("Fire", &ShowEvent::Fire); }

void setActiveOnClick(ui::Button& button, SceneObject& target, bool active) {
    Ref<SceneObject> t(&target);
    button.onClick.addListener([t, active] {
        if (SceneObject* o = t.get()) o->setActive(active);
    });
}

}  // namespace vr::content
