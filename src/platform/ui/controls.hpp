#pragma once
// Interactive UI controls: buttons, sliders and pointer event triggers.
#include <string>

#include "platform/runtime/geometry.hpp"
#include "platform/runtime/object.hpp"
#include "platform/ui/pointer.hpp"
#include "platform/ui/ui_event.hpp"

namespace vr::ui {

class Graphic;

struct ColorBlock {
    Color normalColor = Color::white();
    Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
    Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
    Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
    float colorMultiplier = 1;
    float fadeDuration = 0.1f;
};

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

// Base of the controls: the interactable flag, state colours and the graphic they tint.
class Selectable : public Behaviour, public PointerHandler {
public:
    bool interactable = true;
    ColorBlock colors;
    Ref<Graphic> targetGraphic;

    // interactable, enabled, active, and no canvas group above turns it off.
    bool isInteractable() const;
    SelectionState state() const;
    bool pressed() const { return pressed_; }
    Color stateColor() const;  // the tint of the current state, times the multiplier

    bool acceptsPointer() const override { return isInteractable(); }
    void onPointerDown(const PointerEventData&) override;
    void onPointerUp(const PointerEventData&) override;
    void onFrame() override;   // keeps the target graphic's tint current
    void onDisable() override;

private:
    bool pressed_ = false;
};

class Button : public Selectable {
    VR_CLASS(Button)
    VR_CLONABLE(Button)

    UiEvent<> onClick;

    // What a click by the player does: the listeners run when the button is
    // interactable; false (and nothing runs) when it is not.
    bool click();
    void onPointerClick(const PointerEventData&) override { click(); }
};

// The keyboard's (and a controller's) way through a panel: Enter clicks
// `onEnter`, Escape or P (a phone's back button, a controller's Start) clicks
// `onBack`. Only the topmost of the shown panels that have one answers: the
// one whose graphic is drawn last. A button that is hidden or not
// interactable is not clicked, and the key goes nowhere.
class KeyShortcuts : public Behaviour {
    VR_CLASS_NO_OPS(KeyShortcuts)
    VR_CLONABLE(KeyShortcuts)

    Ref<Button> onEnter;
    Ref<Button> onBack;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
    VR_CLASS(Slider)
    VR_CLONABLE(Slider)

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<SceneObject> fillRect;    // drawn from the minimum end to the value
    Ref<SceneObject> handleRect;  // placed at the value
    UiEvent<float> onValueChanged;

    // Always within [minValue, maxValue] (rounded when wholeNumbers), even
    // after the range changes.
    float value() const;
    // Clamps; calls the listeners when the value read back changes.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const;  // 0..1 along the range; 0 when the range is empty
    void setNormalizedValue(float t);

    void onPointerDown(const PointerEventData& e) override;
    void onDrag(const PointerEventData& e) override;

private:
    float clamped(float v) const;
    void setFromPointer(Vec2 screenPoint);
    float value_ = 0;
};

enum class PointerEventKind { PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag };

// Listener lists for raw pointer events on an object (an accelerator pedal
// held down, a steering button released).
class EventTrigger : public Behaviour, public PointerHandler {
    VR_CLASS_NO_OPS(EventTrigger)
    VR_CLONABLE(EventTrigger)

    UiEvent<> pointerDown;
    UiEvent<> pointerUp;
    UiEvent<> pointerClick;
    UiEvent<> drag;

    UiEvent<>& entry(PointerEventKind kind);

    void onPointerDown(const PointerEventData&) override;
    void onPointerUp(const PointerEventData&) override;
    void onPointerClick(const PointerEventData&) override;
    void onDrag(const PointerEventData&) override;
};

}  // namespace vr::ui
