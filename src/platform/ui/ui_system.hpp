#pragma once
// The UI service: canvases in drawing order, hit-testing of the pointer over
// rect transforms, and delivery of pointer events in the input phase.
//
// Hit-testing walks the raycast-target graphics from the top (highest
// sorting order, then last in hierarchy order). The first graphic under the
// point decides: the nearest PointerHandler on it or its ancestors receives
// the event; a handler that does not accept the pointer (a control that is
// not interactable) lets it through to the next graphic; a graphic with no
// handler (a panel) blocks it.
#include <functional>
#include <vector>

#include "platform/runtime/event.hpp"
#include "platform/runtime/geometry.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/pointer.hpp"

namespace vr::input {
class DesktopKeys;
struct PointerEvent;
}

namespace vr::ui {

class Canvas;
class Graphic;
class Button;

class UiSystem : public System {
public:
    // The runtime's UI service, installed (with the input service before it) on first use.
    static UiSystem& of(Runtime& rt);
    static UiSystem& current() { return of(Runtime::current()); }

    explicit UiSystem(Runtime& rt);
    ~UiSystem() override;

    // Root and sorting canvases of the loaded scenes, bottom first.
    std::vector<Canvas*> canvasesInOrder() const;
    void canvasesInOrder(std::vector<Canvas*>& out) const;

    // What the renderer draws: every active, enabled graphic in drawing
    // order (bottom first), laid out in one pass.
    struct DrawItem {
        Graphic* graphic;
        Canvas* canvas;    // the sorting canvas it is drawn with
        Rect screen;       // screen pixels, lower-left origin
        float scale;       // screen pixels per canvas unit (font sizes scale with it)
        GroupState group;  // the canvas groups above it
    };
    std::vector<DrawItem> drawList() const;
    void drawList(std::vector<DrawItem>& out, std::vector<Canvas*>& canvases) const;  // into the caller's lists
    std::vector<Graphic*> graphicsInOrder() const;

    // Raycast-target graphics under a screen point, topmost first.
    std::vector<Graphic*> raycastAll(Vec2 screenPoint) const;
    // The object whose handlers a press at the point reaches (see above), or null.
    SceneObject* pointerTarget(Vec2 screenPoint) const;

    // Pointer down and up at a screen point now; true when a handler took it.
    bool clickAt(Vec2 screenPoint);
    // Pointer down / up on an object's own handlers (on-screen controls
    // pressed by a script or by a desktop key); false when it has none that accepts.
    bool pressObject(SceneObject& obj, int pointerId = 0);
    bool releaseObject(SceneObject& obj, int pointerId = 0);

    // The pointer events delivered lately (platform/runtime/history.hpp),
    // for tests: the receiving object's name (empty when nothing received
    // it) and the kind.
    struct Delivery {
        std::string object;
        const char* kind;
    };
    const std::vector<Delivery>& deliveries() const { return deliveries_; }
    static constexpr size_t kDeliveriesKept = 2000;

    // The current selection: the object of the control pressed or clicked
    // last (menus read the name of the button just pressed); null when none.
    SceneObject* selectedObject() const { return selected_.get(); }
    void setSelectedObject(SceneObject* obj) { selected_ = obj; }

    void inputPhase() override;

    // Raised after a button's click listeners ran (a player's click or a
    // script's), so the interface's sounds can follow every press.
    Event<Button&> buttonClicked;

    // Enabled canvases register themselves.
    void addCanvas(Canvas* c);
    void removeCanvas(Canvas* c);

private:
    struct Press {
        int pointerId;
        Ref<SceneObject> target;
        Vec2 pressPosition;
        Vec2 last;
        bool dragging;
    };
    void pointerDown(int id, Vec2 p);
    void pointerMove(int id, Vec2 p, Vec2 delta);
    void pointerUp(int id, Vec2 p);
    void sendGui(const GuiEvent& e);
    Press* press(int id);
    // Calls `call` on every handler of obj that accepts the pointer; false when none does.
    bool deliver(SceneObject& obj, const char* kind, const std::function<void(PointerHandler&)>& call);
    void desktopKeys();
    void shortcutKeys();

    Runtime& rt_;
    // Behaviours with an onGui handler in object order, found again only when
    // behaviours were attached or destroyed since (Runtime::behaviourGeneration).
    std::vector<Ref<Behaviour>> guiHandlers_;
    uint64_t guiHandlersGeneration_ = ~0ull;
    std::vector<Ref<Behaviour>> guiTargets_;  // scratch of sendGui
    std::vector<input::DesktopKeys*> desktopScratch_;
    mutable std::vector<DrawItem> drawScratch_;  // of pointerTarget
    mutable std::vector<Canvas*> canvasScratch_;
    Ref<SceneObject> selected_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Press> presses_;
    std::vector<Delivery> deliveries_;
    std::vector<input::PointerEvent> eventScratch_;  // of inputPhase
    ScratchStack<Ref<Behaviour>> deliverScratch_;
};

}  // namespace vr::ui
