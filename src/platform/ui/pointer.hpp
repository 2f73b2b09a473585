#pragma once
// Pointer events. A behaviour that wants them also derives from
// PointerHandler; the UI system delivers to the handler hit under the pointer.
// GuiHandler is the immediate-mode form: every pointer event of the frame,
// wherever it happened, to every active behaviour that derives from it.
#include "platform/runtime/math.hpp"

namespace vr::ui {

struct PointerEventData {
    int pointerId = 0;     // 0: the mouse or the first touch
    Vec2 position{};       // screen pixels, lower-left origin
    Vec2 delta{};          // movement since the last event of this pointer
    Vec2 pressPosition{};  // where the pointer went down
    bool dragging = false;
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown(const PointerEventData&) {}
    virtual void onPointerUp(const PointerEventData&) {}
    // Down and up on the same handler.
    virtual void onPointerClick(const PointerEventData&) {}
    virtual void onBeginDrag(const PointerEventData&) {}
    virtual void onDrag(const PointerEventData&) {}
    virtual void onEndDrag(const PointerEventData&) {}
    // Whether this handler takes the pointer now; a handler that does not
    // (a control that is not interactable) lets it through to what is below.
    virtual bool acceptsPointer() const { return true; }
};

enum class GuiEventType { MouseDown, MouseDrag, MouseUp };

struct GuiEvent {
    GuiEventType type = GuiEventType::MouseDown;
    int pointerId = 0;
    Vec2 position{};  // screen pixels, lower-left origin
    Vec2 delta{};
};

class GuiHandler {
public:
    virtual ~GuiHandler() = default;
    virtual void onGui(const GuiEvent& e) = 0;
};

}  // namespace vr::ui
