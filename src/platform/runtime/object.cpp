/*
 * Implements entity slots, the behaviour calls that forward to the runtime, and the scene object
 * tree with its transforms. Local position, rotation and scale are stored, and world values are
 * worked out on demand by walking the parents. Transform writes go through touch, which takes a
 * new number from a global counter and notes watched or marked objects with the runtime.
 * Activation changes first update the flags of a whole subtree and then report to the runtime. The
 * counters are plain integers without locking, so these writes must stay on one thread.
 */
#include <algorithm>

#include "platform/runtime/runtime.hpp"

namespace vr {

// ---------------------------------------------------------------- entities

namespace {
// Owns the slot for each live entity and publishes a raw pointer and count for readers elsewhere.
// The pointer goes stale when the vector grows, so growth must be followed by publish().
struct SlotTable {
    using Slot = detail::Slot;
    std::vector<Slot> slots{Slot{}};  // slot 0 is never used
    std::vector<uint32_t> free;
    SlotTable() {
        free.reserve(1024);  // the first objects destroyed in play do not grow it
        publish();
    }
    ~SlotTable() { detail::g_slotCount = 0; }
    void publish() {
        detail::g_slots = slots.data();
        detail::g_slotCount = static_cast<uint32_t>(slots.size());
    }
};
// Built on first use, so an entity created during static initialisation still finds a ready table.
SlotTable& slotTable() {
    static SlotTable t;
    return t;
}
uint64_t g_stamp = 0;
uint64_t g_watchedStamp = 0;
uint64_t g_scaleWrites = 0;
uint64_t g_parentChanges = 0;
}  // namespace

// Takes the most recently freed slot first and keeps the generation left there, which differs from
// the one its previous entity had.
Entity::Entity() {
    SlotTable& t = slotTable();
    if (!t.free.empty()) {
        slot_ = t.free.back();
        t.free.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
        t.publish();
    }
    t.slots[slot_].ptr = this;
    generation_ = t.slots[slot_].generation;
}

Entity::~Entity() {
    SlotTable& t = slotTable();
    auto& s = t.slots[slot_];
    s.ptr = nullptr;
    // The new generation tells a later entity in this slot from the one now ending. On overflow
    // the count skips 0.
    if (++s.generation == 0) s.generation = 1;
    t.free.push_back(slot_);
}

void raise(const std::string& what) { throw RuntimeError(what); }

// ---------------------------------------------------------------- behaviours

Behaviour::~Behaviour() = default;

const std::string& Behaviour::objectName() const {
    static const std::string none = "(none)";
    return object_ ? object_->name : none;
}

const ClassInfo& Behaviour::classInfo() const {
    static const ClassInfo info{"Behaviour", {}, {}};
    return info;
}

Runtime& Behaviour::runtime() const { return object_->runtime(); }

bool Behaviour::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

// The flag changes in any case, but the runtime's enable or disable step runs only for a created
// behaviour on an active object that is not being destroyed.
void Behaviour::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (on && object_ && order_) runtime().woke(this);
    if (!object_ || !created_ || destroying_ || !object_->activeInHierarchy()) return;
    if (on)
        runtime().enableBehaviour(this);
    else
        runtime().disableBehaviour(this);
}

void Behaviour::callLater(std::string_view op, float delay) { runtime().schedule(this, op, delay, -1.0f); }
void Behaviour::callRepeating(std::string_view op, float delay, float rate) {
    // The floor of 0 keeps a repeating call distinct from the -1 that callLater passes.
    runtime().schedule(this, op, delay, std::max(rate, 0.0f));
}
void Behaviour::cancelCall(std::string_view op) {
    // An empty name is what cancelCalls passes to cancel everything, so it is ignored here.
    if (!op.empty()) runtime().cancel(this, op);
}
void Behaviour::cancelCalls() { runtime().cancel(this, {}); }
bool Behaviour::isCallPending(std::string_view op) const { return runtime().pending(this, op); }
bool Behaviour::isCallPending() const { return runtime().pending(this, {}); }

SequenceHandle Behaviour::startSequence(Sequence seq, std::string_view name) {
    return runtime().start(this, std::move(seq), name);
}
void Behaviour::stopSequence(SequenceHandle h) {
    // Id 0 marks an empty handle, and passing it on would mean what stopSequences asks for.
    if (h.id) runtime().stop(this, h.id);
}
void Behaviour::stopSequences() { runtime().stop(this, 0); }
bool Behaviour::isRunning(SequenceHandle h) const { return h.id && runtime().running(h.id); }

// The result tells only whether the operation was found, not how the call went.
bool Behaviour::runOperation(std::string_view op, const OpArg& arg) {
    const OperationInfo* info = classInfo().find(op);
    if (!info) return false;
    guardedCall(this, op, [&] { info->call(*this, arg); });
    return true;
}

// For object Gate, class Door and operation open the line reads "Gate/Door.open: " and then the
// message.
void reportGuardFailure(const Behaviour* b, std::string_view op, const char* what) {
    std::string line = b ? b->objectName() + "/" + b->className() : std::string("(none)");
    line += ".";
    line += op;
    line += ": ";
    line += what;
    log::error(line);
}

// ---------------------------------------------------------------- scene objects

SceneObject::SceneObject(Runtime& rt, std::string n) : name(std::move(n)), rt_(rt) { touch(); }

SceneObject::~SceneObject() = default;

void SceneObject::touch(bool placesThis) {
    stamp_ = ++g_stamp;
    if (transformWatched_) {
        g_watchedStamp = stamp_;
        if (!touchQueued_) rt_.noteWatchedTouch(this);
    }
    // An object's own rotation or scale leaves its position alone, so with placesThis false only a
    // mark for something below counts.
    if ((reachMarks_ & (placesThis ? kReachSelf | kReachBelow : kReachBelow)) && !reachQueued_) rt_.noteReachMove(this);
}

void SceneObject::markReach(unsigned char mark) {
    reachMarks_ |= mark;
    // Marks are never cleared, so an ancestor already marked has its own ancestors marked too and
    // the climb can stop. setParent passes mark 0 to carry existing marks up a new chain.
    for (SceneObject* a = parent_; a && !(a->reachMarks_ & kReachBelow); a = a->parent_) a->reachMarks_ |= kReachBelow;
    if (!reachQueued_) rt_.noteReachMove(this);
}
uint64_t SceneObject::latestStamp() { return g_stamp; }
uint64_t SceneObject::latestWatchedStamp() { return g_watchedStamp; }
uint64_t SceneObject::scaleWrites() { return g_scaleWrites; }
uint64_t SceneObject::parentChanges() { return g_parentChanges; }

// Stops at the first watched object, because everything above it is watched already; setParent
// keeps that true for a new parent.
void SceneObject::watchTransform() {
    for (SceneObject* o = this; o && !o->transformWatched_; o = o->parent_) {
        o->transformWatched_ = true;
        if ((o->reachMarks_ & kReachSelf) && !o->reachQueued_) rt_.noteReachMove(o);  // always in the window now
    }
}

uint64_t SceneObject::worldStamp() const {
    uint64_t s = stamp_;
    for (const SceneObject* p = parent_; p; p = p->parent_) s = std::max(s, p->stamp_);
    return s;
}

SceneObject* SceneObject::child(int index) const {
    if (index < 0 || index >= childCount())
        raise("child index " + std::to_string(index) + " out of range on " + name + " (" +
              std::to_string(childCount()) + " children)");
    return children_[static_cast<size_t>(index)];
}

// Each part takes the first live child of that name, with no return to try a later namesake. A
// trailing slash is ignored, and an empty path gives null.
SceneObject* SceneObject::findChild(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (SceneObject* c : cur->children_)
            if (c->name == part && !c->destroyRequested_) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur == this ? nullptr : const_cast<SceneObject*>(cur);
}

SceneObject* SceneObject::findDescendant(std::string_view n) const {
    for (SceneObject* c : children_) {
        if (c->name == n && !c->destroyRequested_) return c;
        if (SceneObject* d = c->findDescendant(n)) return d;
    }
    return nullptr;
}

SceneObject* SceneObject::root() {
    SceneObject* r = this;
    while (r->parent_) r = r->parent_;
    return r;
}

int SceneObject::siblingIndex() const {
    if (!parent_) return 0;
    auto& c = parent_->children_;
    return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
}

void SceneObject::setSiblingIndex(int i) {
    if (!parent_) return;
    auto& c = parent_->children_;
    c.erase(std::find(c.begin(), c.end(), this));
    // Clamped after the removal, so the size is the last valid place: moving A to 5 in A, B, C
    // gives B, C, A.
    i = std::clamp(i, 0, static_cast<int>(c.size()));
    c.insert(c.begin() + i, this);
}

void SceneObject::setParent(SceneObject* p, bool keepWorldPose) {
    if (p == parent_) return;
    ++g_scaleWrites;
    ++g_parentChanges;
    for (SceneObject* a = p; a; a = a->parent_)
        if (a == this) raise("cannot parent " + name + " under its own descendant");
    // The world pose must be read before the links change, as it is worked out through the old
    // parent. The setters below then solve for local values through the new one. Without
    // keepWorldPose the local values stay and the object moves with its new parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    if (parent_) {
        auto& c = parent_->children_;
        c.erase(std::find(c.begin(), c.end(), this));
    }
    parent_ = p;
    if (p) p->children_.push_back(this);
    if (transformWatched_ && p) p->watchTransform();
    if (reachMarks_ && p) markReach(0);
    if (keepWorldPose) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = p ? p->lossyScale() : Vec3::one();
        // A world scale of 2 under a parent scale of 4 becomes 0.5. Where the parent's scale is 0,
        // the world value is kept as it is.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    touch();
    ScratchStack<SceneObject*>::Lease on(rt_.activationScratch_), off(rt_.activationScratch_);
    refreshActive(p ? p->activeInHierarchy_ : true, *on, *off);
    rt_.deactivated(*off);
    rt_.activated(*on);
}

void SceneObject::setActive(bool on) {
    if (on == activeSelf_) return;
    activeSelf_ = on;
    ScratchStack<SceneObject*>::Lease activated(rt_.activationScratch_), deactivated(rt_.activationScratch_);
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true, *activated, *deactivated);
    rt_.deactivated(*deactivated);
    rt_.activated(*activated);
}

// An object is active only if it and all its ancestors are switched on. Only those whose state
// flips are listed, parents before children.
void SceneObject::refreshActive(bool parentActive, std::vector<SceneObject*>& activated,
                                std::vector<SceneObject*>& deactivated) {
    bool now = parentActive && activeSelf_;
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        (now ? activated : deactivated).push_back(this);
    }
    for (SceneObject* c : children_) c->refreshActive(now, activated, deactivated);
}

void SceneObject::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    touch();
}
void SceneObject::setLocalRotation(Quat q) {
    // Stored at unit length, because the inverse transforms negate x, y and z instead of computing
    // a full inverse.
    localRotation_ = q.normalized();
    touch(false);
}
void SceneObject::setLocalScale(Vec3 s) {
    localScale_ = s;
    ++g_scaleWrites;
    touch(false);
}

Vec3 SceneObject::position() const {
    if (!parent_) return localPosition_;
    return parent_->transformPoint(localPosition_);
}

Quat SceneObject::rotation() const {
    Quat q = localRotation_;
    for (const SceneObject* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return q;
}

Vec3 SceneObject::lossyScale() const {
    Vec3 s = localScale_;
    for (const SceneObject* p = parent_; p; p = p->parent_) s = Vec3::scale(s, p->localScale_);
    return s;
}

void SceneObject::setPosition(Vec3 p) {
    localPosition_ = parent_ ? parent_->inverseTransformPoint(p) : p;
    touch();
}

void SceneObject::setRotation(Quat q) {
    // Undoes the parent's rotation first: for a world turn of 120 degrees about y under a parent
    // turned by 90, the local turn is 30.
    localRotation_ = (parent_ ? parent_->rotation().inverse() * q : q).normalized();
    touch(false);
}

void SceneObject::setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

// Scales, then rotates, then shifts, and repeats that in each parent. With scale 2 at position
// (5,0,0) and no rotation, (1,0,0) becomes (7,0,0).
Vec3 SceneObject::transformPoint(Vec3 local) const {
    Vec3 p = localPosition_ + localRotation_ * Vec3::scale(localScale_, local);
    return parent_ ? parent_->transformPoint(p) : p;
}

// Undoes the outermost parent first, then shift, rotation and scale in reverse order. An axis with
// scale 0 cannot be recovered and gives 0.
Vec3 SceneObject::inverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    Vec3 r = localRotation_.inverse() * (p - localPosition_);
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(r.x, localScale_.x), div(r.y, localScale_.y), div(r.z, localScale_.z)};
}

// Applies the combined scale first and the combined rotation second; position plays no part.
Vec3 SceneObject::transformVector(Vec3 local) const { return rotation() * Vec3::scale(lossyScale(), local); }

Vec3 SceneObject::inverseTransformVector(Vec3 world) const {
    Vec3 r = rotation().inverse() * world;
    Vec3 s = lossyScale();
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(r.x, s.x), div(r.y, s.y), div(r.z, s.z)};
}

void SceneObject::translate(Vec3 d, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * d : d));
}

// Multiplying on the right turns about the object's own axes, on the left about the world's.
void SceneObject::rotate(Vec3 e, Space space) {
    Quat q = Quat::euler(e);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void SceneObject::rotate(Vec3 axis, float degrees, Space space) {
    Quat q = Quat::angleAxis(degrees, axis);
    if (space == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void SceneObject::rotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat q = Quat::angleAxis(degrees, axis);
    // The offset from the point and the object's own rotation turn by the same q, so it keeps the
    // same side towards the point.
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void SceneObject::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 d = target - position();
    // Too close to give a direction, so the present rotation is kept.
    if (d.sqrMagnitude() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, worldUp));
}

// object_ is set before the runtime hears of the behaviour, because Behaviour::runtime() reads it
// without a null check. The raw pointer is taken before the move empties b.
void SceneObject::attach(std::unique_ptr<Behaviour> b) {
    b->object_ = this;
    lookupKinds_ |= b->lookupKinds();
    Behaviour* raw = b.get();
    behaviours_.push_back(std::move(b));
    rt_.behaviourAttached(raw);
}

// Asks in order of attachment and passes over behaviours being destroyed, so a later one with the
// same operation can answer.
bool SceneObject::runOperation(std::string_view op, const OpArg& arg) {
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i].get();
        if (!b->destroying_ && b->runOperation(op, arg)) return true;
    }
    return false;
}

}  // namespace vr
