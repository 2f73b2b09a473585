/*
 * Turns the active canvases into one list of laid-out graphics, bottom first, and uses that list
 * for drawing, hit-testing and finding the panel that keyboard shortcuts act on. The input phase
 * handles bound keys first, then shortcuts, then the queued pointer events. A pointer down picks a
 * target and stores it in presses_ under the pointer id; later moves and the up go to that stored
 * target, wherever the pointer is by then. Handlers can change the scene while being called, so
 * receivers are gathered as Refs before the first call and checked again before each one.
 */
#include "platform/ui/ui_system.hpp"

#include <algorithm>

#include "platform/device/device.hpp"
#include "platform/input/controls.hpp"
#include "platform/input/input.hpp"
#include "platform/runtime/history.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/controls.hpp"
#include "platform/ui/graphics.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/services.hpp"

namespace vr::ui {
namespace {

constexpr float kDragThreshold = 10;  // pixels a press moves before it becomes a drag

// Lays out obj's subtree inside `parent` (canvas units) and appends its
// graphics in drawing order; a nested canvas that sorts on its own is left
// to its own turn.
struct Collector {
    const Canvas* owner;
    float scale;
    std::vector<UiSystem::DrawItem>& out;

    // Depth first: an object's own graphics come before its children's, so children draw on top.
    // `group` is passed by value, so what one child's groups change doesn't leak to its siblings.
    void visit(SceneObject& obj, const Rect& parent, GroupState group, bool isRoot) {
        if (!obj.activeInHierarchy()) return;
        if (!isRoot)
            if (Canvas* c = obj.get<Canvas>(); c && c->sortingCanvas() == c) return;
        Rect r = parent;
        // For the starting canvas the caller passes its finished rectangle, so laying it out again
        // would apply its anchors twice.
        if (RectTransform* rt = obj.get<RectTransform>(); rt && !isRoot) r = rt->layoutIn(parent);
        if (obj.mayCarry(CanvasGroup::kLookupKind))
            obj.forEach<CanvasGroup>([&](CanvasGroup& g) {
                if (!g.enabled()) return;
                // Resetting comes before multiplying, so the group's own values still count: alpha
                // 0.5 under a parent at 0.5 gives 0.25, but 0.5 when the parent groups are
                // ignored.
                if (g.ignoreParentGroups) group = GroupState{};
                group.alpha *= g.alpha;
                group.interactable = group.interactable && g.interactable;
                group.blocksRaycasts = group.blocksRaycasts && g.blocksRaycasts;
            });
        for (const auto& b : obj.behaviours())
            if (auto* g = dynamic_cast<Graphic*>(b.get()); g && g->enabled())
                out.push_back({g, const_cast<Canvas*>(owner), Rect(r.x * scale, r.y * scale, r.width * scale, r.height * scale),
                               scale, group});
        // Cut to the safe area only after this object's graphics were added, so a backdrop keeps
        // its whole rectangle while the children move inside.
        Rect inner = childArea(obj, r, owner->rootCanvas());
        for (SceneObject* child : obj.children()) visit(*child, inner, group, false);
    }
};

}  // namespace

UiSystem& UiSystem::of(Runtime& rt) {
    if (UiSystem* s = rt.service<UiSystem>()) return *s;
    input::Input::of(rt);  // its input phase latches what this one delivers
    return systemService<UiSystem>(rt);
}

UiSystem::UiSystem(Runtime& rt) : rt_(rt) { eventScratch_.reserve(32); }
UiSystem::~UiSystem() { rt_.removeSystem(this); }

void UiSystem::addCanvas(Canvas* c) {
    // Removing first prevents duplicates and moves a canvas added again to the end, which puts it
    // above others of equal sorting order.
    removeCanvas(c);
    canvases_.emplace_back(c);
}

void UiSystem::removeCanvas(Canvas* c) {
    // Entries whose canvas is gone are dropped on the same pass.
    std::erase_if(canvases_, [c](const Ref<Canvas>& r) { return !r || r.get() == c; });
}

std::vector<Canvas*> UiSystem::canvasesInOrder() const {
    std::vector<Canvas*> out;
    canvasesInOrder(out);
    return out;
}

void UiSystem::canvasesInOrder(std::vector<Canvas*>& out) const {
    out.clear();
    // Nested canvases that don't sort on their own are left out here; their graphics are collected
    // during the walk of the canvas that contains them.
    for (const auto& r : canvases_)
        if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && c->sortingCanvas() == c) out.push_back(c);
    // Insertion sort keeps equal orders as listed, like a stable sort, without a buffer.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->sortingOrder < out[j - 1]->sortingOrder; --j) std::swap(out[j], out[j - 1]);
}

std::vector<UiSystem::DrawItem> UiSystem::drawList() const {
    std::vector<DrawItem> out;
    std::vector<Canvas*> canvases;
    drawList(out, canvases);
    return out;
}

void UiSystem::drawList(std::vector<DrawItem>& out, std::vector<Canvas*>& canvases) const {
    out.clear();
    canvasesInOrder(canvases);
    for (Canvas* c : canvases) {
        SceneObject& obj = *c->object();
        // A canvas that sorts on its own inside another lays out in its parent's rectangle.
        Rect parent{0, 0, c->size().x, c->size().y};
        RectTransform* own = obj.get<RectTransform>();
        if (!c->isRootCanvas() && own) parent = own->canvasRect();
        // The walk starts at the canvas's object, so groups on its ancestors have to be handed in
        // or a nested sorting canvas would ignore them.
        GroupState above = obj.parent() ? groupStateOf(*obj.parent()) : GroupState{};
        Collector{c, c->scaleFactor(), out}.visit(obj, parent, above, true);
    }
}

std::vector<Graphic*> UiSystem::graphicsInOrder() const {
    std::vector<Graphic*> out;
    for (const DrawItem& d : drawList()) out.push_back(d.graphic);
    return out;
}

namespace {
bool hitBy(const UiSystem::DrawItem& d, Vec2 p) {
    return d.graphic->raycastTarget && d.group.blocksRaycasts && d.screen.contains(p) && d.graphic->rectTransform();
}
}  // namespace

std::vector<Graphic*> UiSystem::raycastAll(Vec2 p) const {
    std::vector<DrawItem> all = drawList();
    std::vector<Graphic*> hits;
    // The list is bottom first, so it is read backwards to put the topmost hit first.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (hitBy(*it, p)) hits.push_back(it->graphic);
    return hits;
}

namespace {
// The nearest object from obj up with an enabled pointer handler; `accepts`
// tells whether one of its handlers takes the pointer now.
SceneObject* handlerObject(SceneObject* obj, bool& accepts) {
    for (SceneObject* o = obj; o; o = o->parent()) {
        bool any = false;
        // Reset at each level, so the result describes the returned object only and not a
        // descendant passed on the way up.
        accepts = false;
        for (const auto& b : o->behaviours()) {
            auto* h = dynamic_cast<PointerHandler*>(b.get());
            if (!h || !b->isActiveAndEnabled()) continue;
            any = true;
            accepts = accepts || h->acceptsPointer();
        }
        if (any) return o;
    }
    return nullptr;
}
}  // namespace

SceneObject* UiSystem::pointerTarget(Vec2 p) const {
    // Fills scratch lists shared by all calls, so their contents last only until the next hit
    // test.
    drawList(drawScratch_, canvasScratch_);
    for (auto it = drawScratch_.rbegin(); it != drawScratch_.rend(); ++it) {
        if (!hitBy(*it, p)) continue;
        bool accepts = false;
        SceneObject* h = handlerObject(it->graphic->object(), accepts);
        if (!h) return nullptr;  // a plain graphic blocks what is below
        if (accepts) return h;
        // a control that is not interactable lets the pointer through
    }
    return nullptr;
}

bool UiSystem::deliver(SceneObject& obj, const char* kind, const std::function<void(PointerHandler&)>& call) {
    ScratchStack<Ref<Behaviour>>::Lease targets(deliverScratch_);  // a handler may deliver again
    for (const auto& b : obj.behaviours()) {
        auto* h = dynamic_cast<PointerHandler*>(b.get());
        // The accepting handlers are fixed here; one that starts accepting because of an earlier
        // handler's call isn't added.
        if (h && b->isActiveAndEnabled() && h->acceptsPointer()) targets->emplace_back(b.get());
    }
    // Recorded before the handlers run, so a delivery made from inside a handler is listed after
    // this one. An empty name means that no handler accepted.
    appendToHistory(deliveries_, {targets->empty() ? std::string() : obj.name, kind}, kDeliveriesKept);
    for (auto& r : *targets)
        if (Behaviour* b = r.get(); b && b->isActiveAndEnabled())
            guardedCall(b, kind, [&] { call(*dynamic_cast<PointerHandler*>(b)); });
    // True when a handler accepted at the start, even if it was disabled or destroyed before its
    // turn.
    return !targets->empty();
}

UiSystem::Press* UiSystem::press(int id) {
    for (auto& p : presses_)
        if (p.pointerId == id) return &p;
    return nullptr;
}

void UiSystem::sendGui(const GuiEvent& e) {
    // Searching all behaviours is costly, so it is repeated only when the generation has changed;
    // activity is checked on every event instead.
    if (guiHandlersGeneration_ != rt_.behaviourGeneration()) {
        guiHandlersGeneration_ = rt_.behaviourGeneration();
        guiHandlers_.clear();
        for (const auto& o : rt_.objects())
            for (const auto& b : o->behaviours())
                if (dynamic_cast<GuiHandler*>(b.get())) guiHandlers_.emplace_back(b.get());
    }
    // Who is told is settled before anyone is: a handler may switch others.
    std::vector<Ref<Behaviour>> targets;
    // Takes the buffer out of the member, so an event sent from inside a handler fills a list of
    // its own. The swap at the end returns the buffer with its capacity.
    targets.swap(guiTargets_);
    targets.clear();
    for (const auto& r : guiHandlers_)
        if (Behaviour* b = r.get(); b && b->object()->activeInHierarchy() && b->enabled() && b->created())
            targets.push_back(r);
    for (auto& r : targets)
        if (Behaviour* b = r.get(); b && b->isActiveAndEnabled())
            guardedCall(b, "onGui", [&] { dynamic_cast<GuiHandler*>(b)->onGui(e); });
    targets.clear();
    guiTargets_.swap(targets);
}

void UiSystem::pointerDown(int id, Vec2 p) {
    // Keeps at most one press per pointer id; a second down without an up replaces the first.
    std::erase_if(presses_, [id](const Press& pr) { return pr.pointerId == id; });
    SceneObject* target = pointerTarget(p);
    // Stored even when the target is null, because moves of a press on empty space must still
    // reach the onGui handlers.
    presses_.push_back({id, Ref<SceneObject>(target), p, p, false});
    sendGui({GuiEventType::MouseDown, id, p, {}});
    if (target) {
        PointerEventData d{id, p, {}, p, false};
        deliver(*target, "onPointerDown", [&](PointerHandler& h) { h.onPointerDown(d); });
    } else {
        appendToHistory(deliveries_, {{}, "onPointerDown"}, kDeliveriesKept);
    }
}

void UiSystem::pointerMove(int id, Vec2 p, Vec2 delta) {
    Press* pr = press(id);
    // A pointer that isn't down reports no movement, not even to the onGui handlers.
    if (!pr) return;
    pr->last = p;
    sendGui({GuiEventType::MouseDrag, id, p, delta});
    SceneObject* target = pr->target.get();
    if (!target) return;
    PointerEventData d{id, p, delta, pr->pressPosition, pr->dragging};
    // Measures the straight distance from the press point, not the path travelled: from (100, 100)
    // to (106, 108) is exactly 10 and starts the drag. That same event then delivers onDrag as
    // well.
    if (!pr->dragging && Vec2(p - pr->pressPosition).magnitude() >= kDragThreshold) {
        pr->dragging = d.dragging = true;
        deliver(*target, "onBeginDrag", [&](PointerHandler& h) { h.onBeginDrag(d); });
    }
    if (pr->dragging) deliver(*target, "onDrag", [&](PointerHandler& h) { h.onDrag(d); });
}

void UiSystem::pointerUp(int id, Vec2 p) {
    Press* pr = press(id);
    sendGui({GuiEventType::MouseUp, id, p, {}});
    if (!pr) return;
    // Copied because the entry is erased before the handlers run, so they find the pointer already
    // released.
    Press done = *pr;
    std::erase_if(presses_, [id](const Press& x) { return x.pointerId == id; });
    SceneObject* target = done.target.get();
    if (!target) return;
    PointerEventData d{id, p, p - done.last, done.pressPosition, done.dragging};
    deliver(*target, "onPointerUp", [&](PointerHandler& h) { h.onPointerUp(d); });
    // Tests the hit again after onPointerUp, so a control that has moved away or been covered gets
    // no click. A drag that ends on its own target still counts as one.
    if (target == pointerTarget(p))
        deliver(*target, "onPointerClick", [&](PointerHandler& h) { h.onPointerClick(d); });
    if (done.dragging) deliver(*target, "onEndDrag", [&](PointerHandler& h) { h.onEndDrag(d); });
}

bool UiSystem::clickAt(Vec2 p) {
    constexpr int kSynthetic = 1000;  // never the id of a real pointer
    // When feed returns false nothing is pressed and the click counts as not taken.
    if (!rt_.feed({Feed::Kind::Click, 0, 0, p.x, p.y})) return false;
    // Asked before the press, since the handlers may change what lies under the point.
    bool reached = pointerTarget(p) != nullptr;
    pointerDown(kSynthetic, p);
    pointerUp(kSynthetic, p);
    return reached;
}

bool UiSystem::pressObject(SceneObject& obj, int pointerId) {
    if (!obj.activeInHierarchy()) return false;
    Vec2 at{};
    // No hit test is made, so a covered object can be pressed too. Without a RectTransform the
    // reported position is (0, 0).
    if (RectTransform* r = obj.get<RectTransform>()) at = r->screenRect().center();
    PointerEventData d{pointerId, at, {}, at, false};
    // The press is stored only once a handler has accepted; a refused one leaves an earlier press
    // of this id in place.
    if (!deliver(obj, "onPointerDown", [&](PointerHandler& h) { h.onPointerDown(d); })) return false;
    std::erase_if(presses_, [pointerId](const Press& x) { return x.pointerId == pointerId; });
    presses_.push_back({pointerId, Ref<SceneObject>(&obj), at, at, false});
    return true;
}

bool UiSystem::releaseObject(SceneObject& obj, int pointerId) {
    Vec2 at{};
    if (RectTransform* r = obj.get<RectTransform>()) at = r->screenRect().center();
    Press* pr = press(pointerId);
    // A click needs a matching press: releasing an object this pointer didn't press delivers
    // onPointerUp alone and leaves the pointer's press on another object untouched.
    bool wasPressed = pr && pr->target.get() == &obj;
    if (wasPressed) std::erase_if(presses_, [pointerId](const Press& x) { return x.pointerId == pointerId; });
    PointerEventData d{pointerId, at, {}, at, false};
    bool any = deliver(obj, "onPointerUp", [&](PointerHandler& h) { h.onPointerUp(d); });
    if (wasPressed && obj.activeInHierarchy())
        deliver(obj, "onPointerClick", [&](PointerHandler& h) { h.onPointerClick(d); });
    return any;
}

void UiSystem::desktopKeys() {
    input::Input& in = input::Input::of(rt_);
    in.desktopKeys(desktopScratch_);  // a copy: a press may add or remove bindings
    for (input::DesktopKeys* dk : desktopScratch_) {
        bool held = false;
        // Any one of the binding's keys holds the control, so going from one key to another
        // without a gap doesn't release it.
        for (input::Key k : dk->keys) held = held || in.getKey(k) || in.getKeyDown(k);
        SceneObject& obj = *dk->object();
        // Each binding presses with its own pointer id, so two held controls stay independent.
        int id = 2000 + static_cast<int>(dk->slot());
        // Acts only when the state changes, so holding a key presses once. Slot 3 uses pointer id
        // 2003, apart from the id clickAt uses.
        if (held && !dk->down_) {
            dk->down_ = true;
            pressObject(obj, id);
        } else if (!held && dk->down_) {
            dk->down_ = false;
            releaseObject(obj, id);
        }
    }
}

void UiSystem::shortcutKeys() {
    input::Input& in = input::Input::of(rt_);
    const bool enter = in.getKeyDown(input::Key::Return);
    const bool back = in.getKeyDown(input::Key::Escape) || in.getKeyDown(input::Key::P);
    if (!enter && !back) return;
    // The topmost panel with shortcuts: its own graphic drawn last, and no
    // full-screen panel without shortcuts drawn over it (a countdown's dim
    // screen keeps the pause button behind it from the keys as from a touch).
    const Rect safe = device::Device::of(rt_).safeArea();
    // Compares with the safe area, so a panel laid out inside the insets counts as covering the
    // screen. Half a pixel of slack absorbs rounding from scaled coordinates.
    auto covers = [&](const Rect& r) {
        return r.x <= safe.x + 0.5f && r.y <= safe.y + 0.5f && r.xMax() >= safe.xMax() - 0.5f &&
               r.yMax() >= safe.yMax() - 0.5f;
    };
    KeyShortcuts* top = nullptr;
    // Goes from bottom to top, so a later panel with shortcuts replaces an earlier one. Once a
    // covering graphic clears `top`, only a panel drawn after it can take the keys; the one below
    // isn't restored.
    for (const DrawItem& d : drawList()) {
        SceneObject* o = d.graphic->object();
        if (KeyShortcuts* k = o->get<KeyShortcuts>(); k && k->isActiveAndEnabled()) {
            top = k;
            continue;
        }
        if (top && d.graphic->raycastTarget && d.group.blocksRaycasts && covers(d.screen)) {
            bool inside = false;
            // A covering graphic on the panel's object or its descendants is part of the panel and
            // must not disable it.
            for (SceneObject* p = o; p && !inside; p = p->parent()) inside = p == top->object();
            if (!inside) top = nullptr;
        }
    }
    if (!top) return;
    // Enter wins when both keys go down in one frame. If the chosen button is missing, inactive or
    // not interactable, the key does nothing; no lower panel is tried.
    Button* b = (enter ? top->onEnter : top->onBack).get();
    if (!b || !b->object()->activeInHierarchy() || !b->isInteractable()) return;
    // Selected before the click, so its listeners already find this button as the selection.
    setSelectedObject(b->object());
    guardedCall(b, "click", [b] { b->click(); });
}

void UiSystem::inputPhase() {
    desktopKeys();
    shortcutKeys();
    input::Input& in = input::Input::of(rt_);
    // A copy: a handler may feed more pointer events while these are delivered.
    std::vector<input::PointerEvent>& events = eventScratch_;
    events = in.pointerEvents();
    for (const auto& e : events) {
        switch (e.kind) {
            case input::PointerEvent::Kind::Down: pointerDown(e.pointerId, e.position); break;
            case input::PointerEvent::Kind::Move: {
                Press* pr = press(e.pointerId);
                // The step is worked out here because pointerMove overwrites `last` with the new
                // position.
                pointerMove(e.pointerId, e.position, pr ? e.position - pr->last : Vec2{});
                break;
            }
            case input::PointerEvent::Kind::Up: pointerUp(e.pointerId, e.position); break;
        }
    }
}

}  // namespace vr::ui
