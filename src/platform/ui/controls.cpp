/*
 * Turns pointer events into control behaviour. Selectable tracks the press and writes a state
 * colour into its target graphic; Button and Slider build on it and check isInteractable before
 * acting. Slider input from the pointer goes through a normalized position to setValue, the one
 * place that notifies its listeners. EventTrigger stands apart and passes events on without an
 * interactable check.
 */
#include "platform/ui/controls.hpp"

#include <cmath>

#include "platform/ui/canvas.hpp"
#include "platform/ui/graphics.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_system.hpp"

namespace vr::ui {

// ---------------------------------------------------------------- Selectable

bool Selectable::isInteractable() const {
    return interactable && isActiveAndEnabled() && groupStateOf(*object()).interactable;
}

SelectionState Selectable::state() const {
    // Tested before the press, so a control turned off while held shows as disabled at once.
    if (!isInteractable()) return SelectionState::Disabled;
    if (pressed_) return SelectionState::Pressed;
    return SelectionState::Normal;
}

Color Selectable::stateColor() const {
    Color c = colors.normalColor;
    switch (state()) {
        case SelectionState::Normal: c = colors.normalColor; break;
        case SelectionState::Highlighted: c = colors.highlightedColor; break;
        case SelectionState::Pressed: c = colors.pressedColor; break;
        case SelectionState::Selected: c = colors.selectedColor; break;
        case SelectionState::Disabled: c = colors.disabledColor; break;
    }
    return c * colors.colorMultiplier;
}

void Selectable::onPointerDown(const PointerEventData&) {
    if (!isInteractable()) return;
    pressed_ = true;
    UiSystem::of(runtime()).setSelectedObject(object());
}

void Selectable::onPointerUp(const PointerEventData&) { pressed_ = false; }

void Selectable::onFrame() {
    if (Graphic* g = targetGraphic.get()) g->tint = stateColor();
}

void Selectable::onDisable() {
    // Dropped here so that a control disabled while held does not come back pressed.
    pressed_ = false;
    if (Graphic* g = targetGraphic.get()) g->tint = colors.disabledColor * colors.colorMultiplier;
}

// ---------------------------------------------------------------- Button

VR_OPERATIONS(Button) {}

bool Button::click() {
    if (!isInteractable()) return false;
    UiSystem& ui = UiSystem::of(runtime());
    ui.setSelectedObject(object());
    // The button's own listeners run before the system-wide buttonClicked, so listeners of the
    // latter see what the click has already changed.
    onClick.invoke(this, "onClick");
    ui.buttonClicked.invoke(*this);
    return true;
}

// ---------------------------------------------------------------- Slider

VR_OPERATIONS(Slider) { ops.add("SetValue", &Slider::setValue); }

float Slider::clamped(float v) const {
    // The ends may be given in either order: 10 to 0 clamps to 0..10.
    float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
    v = mathf::clamp(v, lo, hi);
    if (wholeNumbers) v = mathf::round(v);
    return v;
}

// Clamped again on reading because the range can change after storing: a stored 8 reads as 5 once
// maxValue drops to 5, and as 8 again if it goes back to 10.
float Slider::value() const { return clamped(value_); }

void Slider::setValue(float v) {
    if (std::isnan(v)) return;
    float before = value();
    value_ = clamped(v);
    // Compares values as read, so setting 3 on a 0..1 slider already at 1 calls nobody. The new
    // value is stored first, so listeners can read it through value().
    if (value() != before) onValueChanged.invoke(this, "onValueChanged", value());
}

void Slider::setValueWithoutNotify(float v) {
    if (!std::isnan(v)) value_ = clamped(v);
}

float Slider::normalizedValue() const {
    if (minValue == maxValue) return 0;
    return mathf::inverseLerp(minValue, maxValue, value());
}

// Goes from minValue to maxValue even when reversed: 0.25 on a 10 to 0 range sets 7.5.
void Slider::setNormalizedValue(float t) { setValue(mathf::lerpUnclamped(minValue, maxValue, mathf::clamp01(t))); }

void Slider::setFromPointer(Vec2 p) {
    RectTransform* rt = get<RectTransform>();
    if (!rt) return;
    Rect r = rt->screenRect();
    // For a rectangle starting at x = 100 and 200 wide, a pointer at 150 gives 0.25 left to right
    // and 0.75 right to left. A pointer outside gives t beyond 0..1, which setNormalizedValue
    // clamps; a rectangle with no extent along the direction gives 0.
    float t = 0;
    switch (direction) {
        case SliderDirection::LeftToRight: t = r.width > 0 ? (p.x - r.x) / r.width : 0; break;
        case SliderDirection::RightToLeft: t = r.width > 0 ? 1 - (p.x - r.x) / r.width : 0; break;
        case SliderDirection::BottomToTop: t = r.height > 0 ? (p.y - r.y) / r.height : 0; break;
        case SliderDirection::TopToBottom: t = r.height > 0 ? 1 - (p.y - r.y) / r.height : 0; break;
    }
    setNormalizedValue(t);
}

void Slider::onPointerDown(const PointerEventData& e) {
    Selectable::onPointerDown(e);
    // Checked again because the base's early return does not stop this method.
    if (isInteractable()) setFromPointer(e.position);
}

void Slider::onDrag(const PointerEventData& e) {
    if (isInteractable()) setFromPointer(e.position);
}

// ---------------------------------------------------------------- EventTrigger

UiEvent<>& EventTrigger::entry(PointerEventKind kind) {
    switch (kind) {
        case PointerEventKind::PointerDown: return pointerDown;
        case PointerEventKind::PointerUp: return pointerUp;
        case PointerEventKind::PointerClick: return pointerClick;
        case PointerEventKind::BeginDrag:
        case PointerEventKind::Drag:
        // The three drag kinds share one list, so a listener added for BeginDrag runs on every
        // onDrag.
        case PointerEventKind::EndDrag: return drag;
    }
    return pointerDown;
}

void EventTrigger::onPointerDown(const PointerEventData&) { pointerDown.invoke(this, "pointerDown"); }
void EventTrigger::onPointerUp(const PointerEventData&) { pointerUp.invoke(this, "pointerUp"); }
void EventTrigger::onPointerClick(const PointerEventData&) { pointerClick.invoke(this, "pointerClick"); }
void EventTrigger::onDrag(const PointerEventData&) { drag.invoke(this, "drag"); }

}  // namespace vr::ui
