/*
 * Works out which canvas sorts a nested one, how many screen pixels make a canvas unit, and what
 * the canvas groups above an object add up to. Each answer is computed on demand by walking up the
 * parents, with nothing cached, so reparenting takes effect at the next call. Canvases join and
 * leave UiSystem as they are enabled and disabled.
 */
#include "platform/ui/canvas.hpp"

#include <cmath>

#include "platform/device/device.hpp"
#include "platform/ui/ui_system.hpp"

namespace vr::ui {

bool Canvas::isRootCanvas() const {
    for (SceneObject* p = object()->parent(); p; p = p->parent())
        if (p->get<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* found = const_cast<Canvas*>(this);
    // The walk goes on past the first hit, so the outermost canvas wins.
    for (SceneObject* p = object()->parent(); p; p = p->parent())
        if (Canvas* c = p->get<Canvas>()) found = c;
    return found;
}

Canvas* Canvas::sortingCanvas() const {
    if (overrideSorting || isRootCanvas()) return const_cast<Canvas*>(this);
    // Asks the nearest canvas above, which may itself override sorting or pass the question
    // further up.
    for (SceneObject* p = object()->parent(); p; p = p->parent())
        if (Canvas* c = p->get<Canvas>()) return c->sortingCanvas();
    return const_cast<Canvas*>(this);
}

float Canvas::scaleFactor() const {
    Canvas* root = rootCanvas();
    const device::Device& d = device::Device::of(object()->runtime());
    Vec2 screen{static_cast<float>(d.screenWidth()), static_cast<float>(d.screenHeight())};
    // Only the root's scaler counts; one on a nested canvas has no effect here.
    if (CanvasScaler* s = root->get<CanvasScaler>(); s && s->enabled()) return s->scaleFor(screen, d.dpi());
    return 1.0f;
}

Vec2 Canvas::size() const {
    const device::Device& d = device::Device::of(object()->runtime());
    // With a 1600x1200 screen and a scale of 2 this gives 800x600. A nested canvas also gets the
    // whole screen, not its own rectangle.
    float s = scaleFactor();
    return {static_cast<float>(d.screenWidth()) / s, static_cast<float>(d.screenHeight()) / s};
}

void Canvas::onEnable() { UiSystem::of(object()->runtime()).addCanvas(this); }
void Canvas::onDisable() { UiSystem::of(object()->runtime()).removeCanvas(this); }

float CanvasScaler::scaleFor(Vec2 screen, float dpi) const {
    float result = 1.0f;
    if (uiScaleMode == ScaleMode::ConstantPixelSize) {
        result = scaleFactor;
    } else if (uiScaleMode == ScaleMode::ConstantPhysicalSize) {
        result = defaultSpriteDpi > 0 ? dpi / defaultSpriteDpi : 1.0f;
    } else if (referenceResolution.x > 0 && referenceResolution.y > 0 && screen.x > 0 && screen.y > 0) {
        Vec2 ref = referenceResolution;
        // An 800x600 reference on a 600x800 screen becomes 600x800, so both ratios are 1 instead
        // of 0.75 and 1.33.
        if (followOrientation && (ref.x > ref.y) != (screen.x > screen.y)) ref = {ref.y, ref.x};
        float sx = screen.x / ref.x, sy = screen.y / ref.y;
        switch (screenMatchMode) {
            case ScreenMatchMode::MatchWidthOrHeight: {
                float m = mathf::clamp01(matchWidthOrHeight);
                // Blending logarithms makes doubling and halving cancel out: ratios 2 and 0.5 at m
                // = 0.5 give 1, where a plain average would give 1.25.
                result = std::exp2(mathf::lerpUnclamped(std::log2(sx), std::log2(sy), m));
                break;
            }
            case ScreenMatchMode::Expand: result = std::fmin(sx, sy); break;
            case ScreenMatchMode::Shrink: result = std::fmax(sx, sy); break;
        }
    }
    // A zero, negative or non-finite scale would collapse or invert the UI.
    return std::isfinite(result) && result > 0 ? result : 1.0f;
}

GroupState groupStateOf(const SceneObject& obj) {
    GroupState st;
    for (const SceneObject* o = &obj; o; o = o->parent()) {
        if (!o->mayCarry(CanvasGroup::kLookupKind)) continue;
        bool stop = false;
        o->forEach<CanvasGroup>([&](CanvasGroup& g) {
            // A disabled group is skipped whole, its ignoreParentGroups included.
            if (!g.enabled()) return;
            st.alpha *= g.alpha;
            st.interactable = st.interactable && g.interactable;
            st.blocksRaycasts = st.blocksRaycasts && g.blocksRaycasts;
            stop = stop || g.ignoreParentGroups;
        });
        // Checked after all groups on this object, so the one that stops the walk still counts.
        // Alphas of 0.5 here and 0.5 on the parent give 0.25, or 0.5 when this group ignores its
        // parents.
        if (stop) break;
    }
    return st;
}

}  // namespace vr::ui
