#pragma once
// Screen-space canvases, their scaler and canvas groups.
#include "platform/runtime/geometry.hpp"
#include "platform/runtime/object.hpp"

namespace vr::ui {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

// The root of a tree of UI elements. Every canvas is drawn as a screen-space
// overlay; higher sorting orders draw on top and take the pointer first.
// A canvas nested inside another belongs to it unless it overrides sorting.
class Canvas : public Behaviour {
    VR_CLASS_NO_OPS(Canvas)
    VR_CLONABLE(Canvas)

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;  // nested canvases only

    bool isRootCanvas() const;
    // The canvas that sorts this one: itself when root or overriding, else its parent's.
    Canvas* sortingCanvas() const;
    Canvas* rootCanvas() const;
    // Screen pixels per canvas unit (from a CanvasScaler on the root canvas's object).
    float scaleFactor() const;
    // The canvas's own rectangle in its units: the screen divided by the scale factor.
    Vec2 size() const;

    void onEnable() override;
    void onDisable() override;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class CanvasScaler : public Behaviour {
    VR_CLASS_NO_OPS(CanvasScaler)
    VR_CLONABLE(CanvasScaler)

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;  // ConstantPixelSize
    Vec2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;  // 0: match width, 1: match height, between: log blend
    // The reference's sides swap on a screen held the other way round, so a
    // landscape reference lays a portrait screen out at the same scale.
    bool followOrientation = false;

    float defaultSpriteDpi = 96;  // ConstantPhysicalSize: a unit is 1/defaultSpriteDpi of an inch

    // Screen pixels per canvas unit on a screen of this size and density.
    float scaleFor(Vec2 screen, float dpi = 160) const;
};

// Marks a canvas as taking pointer input. Every canvas takes it in this
// runtime; the component is kept so scenes that add one read naturally.
class GraphicRaycaster : public Behaviour {
    VR_CLASS_NO_OPS(GraphicRaycaster)
    VR_CLONABLE(GraphicRaycaster)
};

// Fades and gates a UI subtree: alpha multiplies every graphic below;
// interactable false turns off every control below; blocksRaycasts false
// makes every graphic below transparent to the pointer.
class CanvasGroup : public Behaviour {
    VR_CLASS_NO_OPS(CanvasGroup)
    VR_CLONABLE(CanvasGroup)

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    static constexpr uint32_t kLookupKind = 1u << 0;
    uint32_t lookupKinds() const override { return kLookupKind; }
};

// The combined effect of the enabled canvas groups above (and on) obj.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState groupStateOf(const SceneObject& obj);

}  // namespace vr::ui
