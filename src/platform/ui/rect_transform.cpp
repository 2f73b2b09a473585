#include "platform/ui/rect_transform.hpp"

#include "platform/device/device.hpp"
#include "platform/ui/canvas.hpp"

namespace vr::ui {
namespace {

Vec2 screenSize(Runtime& rt) {
    const device::Device& d = device::Device::of(rt);
    return {static_cast<float>(d.screenWidth()), static_cast<float>(d.screenHeight())};
}

Canvas* rootCanvasOn(const SceneObject& o) {
    Canvas* c = o.get<Canvas>();
    return c && c->isRootCanvas() ? c : nullptr;
}

// The rectangle that an element parented to `o` lays itself out in.
Rect rectOfObject(const SceneObject& o) {
    if (Canvas* c = rootCanvasOn(o)) {
        Vec2 s = c->size();
        return {0, 0, s.x, s.y};
    }
    if (RectTransform* r = o.get<RectTransform>()) return r->canvasRect();
    if (o.parent()) return rectOfObject(*o.parent());
    Vec2 s = screenSize(o.runtime());
    return {0, 0, s.x, s.y};
}

}  // namespace

void RectTransform::stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}

void RectTransform::place(Vec2 anchor, Vec2 size, Vec2 position) {
    anchorMin = anchorMax = anchor;
    sizeDelta = size;
    anchoredPosition = position;
}

RectTransform* RectTransform::parentRect() const {
    for (SceneObject* p = object()->parent(); p; p = p->parent())
        if (RectTransform* r = p->get<RectTransform>()) return r;
    return nullptr;
}

Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    for (SceneObject* o = object(); o; o = o->parent())
        if (Canvas* c = o->get<Canvas>()) found = c;
    return found;
}

Rect RectTransform::canvasRect() const {
    const SceneObject& o = *object();
    if (Canvas* c = rootCanvasOn(o)) {
        Vec2 s = c->size();
        return {0, 0, s.x, s.y};
    }
    Rect parent;
    if (o.parent()) {
        parent = rectOfObject(*o.parent());
    } else {
        Vec2 s = screenSize(o.runtime());
        parent = {0, 0, s.x, s.y};
    }
    return layoutIn(parent);
}

Rect RectTransform::layoutIn(const Rect& parent) const {
    const SceneObject& o = *object();
    float ax0 = parent.x + parent.width * anchorMin.x, ax1 = parent.x + parent.width * anchorMax.x;
    float ay0 = parent.y + parent.height * anchorMin.y, ay1 = parent.y + parent.height * anchorMax.y;
    Vec2 size{ax1 - ax0 + sizeDelta.x, ay1 - ay0 + sizeDelta.y};
    Vec2 pivotPos{ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x, ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y};
    Vec3 scale = o.localScale();
    size = {size.x * scale.x, size.y * scale.y};
    float x = pivotPos.x - size.x * pivot.x, y = pivotPos.y - size.y * pivot.y;
    // A negative scale or size flips the rectangle; keep it well formed.
    if (size.x < 0) { x += size.x; size.x = -size.x; }
    if (size.y < 0) { y += size.y; size.y = -size.y; }
    return {x, y, size.x, size.y};
}

Rect RectTransform::screenRect() const {
    Rect r = canvasRect();
    Canvas* c = canvas();
    float s = c ? c->scaleFactor() : 1.0f;
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

RectTransform& rectOf(SceneObject& obj) {
    if (RectTransform* r = obj.get<RectTransform>()) return *r;
    return *obj.add<RectTransform>();
}

}  // namespace vr::ui
