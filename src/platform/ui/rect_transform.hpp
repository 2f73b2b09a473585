#pragma once
// Layout of a UI element inside its parent's rectangle: anchors, pivot,
// anchored position and size delta, in canvas units (reference pixels of the
// canvas scaler). The root canvas's rectangle is the whole screen.
#include "platform/runtime/geometry.hpp"
#include "platform/runtime/object.hpp"

namespace vr::ui {

class Canvas;

class RectTransform : public Behaviour {
    VR_CLASS_NO_OPS(RectTransform)
    VR_CLONABLE(RectTransform)

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{};  // pivot relative to the anchors' reference point
    Vec2 sizeDelta{100, 100};  // size minus the distance between the anchors
    Vec2 pivot{0.5f, 0.5f};

    // Anchors (0,0)-(1,1), size delta 0 and anchored position 0: fills the parent.
    void stretch();
    // Same anchors for both corners (a fixed-size element) with the given size and position.
    void place(Vec2 anchor, Vec2 size, Vec2 position = {});

    // The nearest RectTransform among the object's ancestors, or null.
    RectTransform* parentRect() const;
    // The root canvas this element belongs to, or null when it is on none.
    Canvas* canvas() const;

    // Rectangle in the root canvas's units, lower-left origin; the object's
    // local x/y scale applies about the pivot.
    Rect canvasRect() const;
    // The same, given the parent's rectangle in canvas units.
    Rect layoutIn(const Rect& parent) const;
    // Rectangle in screen pixels, lower-left origin.
    Rect screenRect() const;
    bool containsScreenPoint(Vec2 p) const { return screenRect().contains(p); }
};

// The RectTransform on obj, added when there is none (scene builders use it).
RectTransform& rectOf(SceneObject& obj);

}  // namespace vr::ui
