#include "content/scene_glue.hpp"

namespace vr::content {

void ShowEvent::onEnable() { callLater("Fire", delay); }

void ShowEvent::Fire() { target->runOperation(operation); }

VR_OPERATIONS(ShowEvent) { ops.add("Fire", &ShowEvent::Fire); }

void ChaseMount::onLateFrame() {
    SceneObject* t = target.get();
    if (!t) return;
    Vec3 p = t->position();
    Vec3 at{p.x * 0.6f + offset.x, offset.y, p.z + offset.z};
    object()->setPosition(at);
    object()->lookAt(Vec3{p.x, 1, p.z + lookAhead});
}

void setActiveOnClick(ui::Button& button, SceneObject& target, bool active) {
    Ref<SceneObject> t(&target);
    button.onClick.addListener([t, active] {
        if (SceneObject* o = t.get()) o->setActive(active);
    });
}

}  // namespace vr::content
