/*
 * Computes where a UI element lies by resolving its anchors, size delta, pivot and scale inside
 * its parent's rectangle. canvasRect asks for the parent's rectangle, which leads back up the
 * ancestors until a root canvas or the bare screen supplies one, and layoutIn does the arithmetic
 * for a single level. Results are in canvas units; screenRect multiplies by the canvas's scale
 * factor to get pixels. Nothing is cached, so a changed field, orientation or parent shows in the
 * next call.
 */
#include "platform/ui/rect_transform.hpp"

#include <algorithm>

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

// Rectangles that don't meet give a zero size, not a negative one: x spans 0 to 10 and 20 to 30
// yield x 20, width 0.
Rect intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

// The rectangle that an element parented to `o` lays itself out in.
Rect rectOfObject(const SceneObject& o) {
    Rect r;
    if (Canvas* c = rootCanvasOn(o)) {
        Vec2 s = c->size();
        r = {0, 0, s.x, s.y};
    } else if (RectTransform* t = o.get<RectTransform>()) {
        r = t->canvasRect();
    } else if (o.parent()) {
        return rectOfObject(*o.parent());
    } else {
        Vec2 s = screenSize(o.runtime());
        return {0, 0, s.x, s.y};
    }
    // The branches without a root canvas or RectTransform have returned by now, so when c is null
    // the RectTransform exists.
    const Canvas* c = rootCanvasOn(o);
    return childArea(o, r, c ? c : o.get<RectTransform>()->canvas());
}

}  // namespace

void RectTransform::stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
}

void RectTransform::placePortrait(Vec2 anchor, Vec2 size, Vec2 position) {
    portrait = Placement{anchor, anchor, position, size};
}

RectTransform::Placement RectTransform::placement() const {
    // Orientation is read on each call, so turning the screen switches placements without either
    // being overwritten.
    if (portrait && device::Device::of(object()->runtime()).orientation() == device::Orientation::Portrait)
        return *portrait;
    return {anchorMin, anchorMax, anchoredPosition, sizeDelta};
}

Rect safeAreaIn(Runtime& rt, const Canvas* canvas) {
    // The device reports pixels, so an inset of 60 at scale factor 2 becomes 30 canvas units.
    Rect px = device::Device::of(rt).safeArea();
    float s = canvas ? canvas->scaleFactor() : 1.0f;
    return {px.x / s, px.y / s, px.width / s, px.height / s};
}

Rect childArea(const SceneObject& o, const Rect& own, const Canvas* canvas) {
    SafeArea* safe = o.get<SafeArea>();
    if (!safe || !safe->enabled()) return own;
    return intersect(own, safeAreaIn(o.runtime(), canvas));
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
    // Walks to the top without stopping at the first match, so the outermost canvas wins over
    // nested ones.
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
    const Placement p = placement();
    // In a parent 800 by 600 at the origin, anchors and pivot of 0.5, size delta 100 and position
    // 0 put the pivot at (400, 300) and give the rectangle (350, 250, 100, 100). With anchors 0 to
    // 1 across, a size delta of -20 gives width 780.
    float ax0 = parent.x + parent.width * p.anchorMin.x, ax1 = parent.x + parent.width * p.anchorMax.x;
    float ay0 = parent.y + parent.height * p.anchorMin.y, ay1 = parent.y + parent.height * p.anchorMax.y;
    Vec2 size{ax1 - ax0 + p.sizeDelta.x, ay1 - ay0 + p.sizeDelta.y};
    Vec2 pivotPos{ax0 + (ax1 - ax0) * pivot.x + p.anchoredPosition.x,
                  ay0 + (ay1 - ay0) * pivot.y + p.anchoredPosition.y};
    // Only this object's scale is applied. A parent's scale reaches a child through the parent's
    // rectangle alone, so a child with equal anchors keeps its size.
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
