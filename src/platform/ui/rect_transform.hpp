#pragma once
// Layout of a UI element inside its parent's rectangle: anchors, pivot,
// anchored position and size delta, in canvas units (reference pixels of the
// canvas scaler). The root canvas's rectangle is the whole screen.
//
// An element may carry a second placement for portrait screens; while the
// screen is taller than wide it is laid out by that one instead, so a layout
// follows a window resized or a phone turned without any code running.
#include <optional>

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

    struct Placement {
        Vec2 anchorMin{0.5f, 0.5f};
        Vec2 anchorMax{0.5f, 0.5f};
        Vec2 anchoredPosition{};
        Vec2 sizeDelta{100, 100};
    };
    std::optional<Placement> portrait;  // used instead of the fields above on portrait screens
    void placePortrait(Vec2 anchor, Vec2 size, Vec2 position = {});
    // The placement in force on the current screen.
    Placement placement() const;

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

// Children of an object that has this lay themselves out in the part of its
// rectangle inside the screen's safe area (the device's insets), while the
// object itself (a full-screen panel's backdrop) still covers its whole rectangle.
class SafeArea : public Behaviour {
    VR_CLASS_NO_OPS(SafeArea)
    VR_CLONABLE(SafeArea)
};

// The screen's safe area in the canvas units of `canvas` (null: screen pixels).
Rect safeAreaIn(Runtime& rt, const Canvas* canvas);
// The rectangle o's children lay out in, given o's own: cut to the safe area
// when o has an enabled SafeArea, else the same.
Rect childArea(const SceneObject& o, const Rect& own, const Canvas* canvas);

// The RectTransform on obj, added when there is none (scene builders use it).
RectTransform& rectOf(SceneObject& obj);

}  // namespace vr::ui
