/*
 * Owns the scene objects and drives them frame by frame: pending load, creation and starts, input,
 * fixed physics steps, frame hooks, delayed calls, sequences, late hooks, rendering, then
 * destroys. Much of what is asked for during a frame is queued for its step: a destroyed object
 * lives until after rendering, and ended calls and sequences are marked first and erased when no
 * walk is using their list. Lists hold behaviours by raw pointer, so destroyNow empties an
 * object's places before freeing it, while batches that run callbacks hold Refs and check them for
 * null.
 */
#include "platform/runtime/runtime.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <unordered_set>

namespace vr {

namespace {
// The newest live runtime is the current one; when it ends, the one made
// before it (if still alive) is current again. Never freed: a runtime may
// outlive static destruction.
std::vector<Runtime*>& liveRuntimes() {
    static auto* live = new std::vector<Runtime*>;
    return *live;
}
Runtime* g_current = nullptr;  // liveRuntimes().back(), cached

// Splits a frame's time among its phases: each lap charges the time since the previous lap to one
// total and starts again from there, so no stretch is counted twice. Switched off, it does not
// read the clock.
class Stopwatch {
public:
    explicit Stopwatch(bool on) : on_(on) {
        if (on_) t0_ = std::chrono::steady_clock::now();
    }
    void lap(double& into) {
        if (!on_) return;
        auto t = std::chrono::steady_clock::now();
        into += std::chrono::duration<double>(t - t0_).count();
        t0_ = t;
    }

private:
    bool on_;
    std::chrono::steady_clock::time_point t0_;
};
}  // namespace

// Lets a waiting sequence reach the runtime without holding a pointer to it. The wait goes to the
// current runtime, and current() raises when there is none.
void detail::suspendFor(Sequence::promise_type& p, Sequence::promise_type::Wait kind, double seconds) {
    Runtime::current().suspend(p, kind, seconds);
}

Runtime::Runtime() {
    // Room ahead for what play keeps taking and giving back.
    spareCells_.reserve(256);
    near_.reserve(256);
    oldNear_.reserve(256);
    calls_.reserve(256);
    dueCalls_.reserve(64);
    reachMoves_.reserve(256);
    freeReach_.reserve(256);
    destroyQueue_.reserve(64);
    watchedTouches_.reserve(256);
    for (HookList& list : hookLists_) list.woken.reserve(64);
    sequences_.reserve(64);
    spareSequences_.reserve(kSpareSequences);
    // A crash or a finish starts sequences mid-ride: their records and frames are here already.
    Sequence::makeFramesAhead();
    // start() later assigns the sequence's name into the room reserved here, so a name of up to 32
    // characters costs no allocation in play.
    while (spareSequences_.size() < kSequencesMadeAhead) {
        spareSequences_.push_back(std::make_unique<SequenceRecord>());
        spareSequences_.back()->name.reserve(32);
    }
    liveRuntimes().push_back(this);
    g_current = this;
}

Runtime::~Runtime() {
    // Tear down like a final unload: every behaviour gets "when destroyed".
    for (auto& r : sequences_)
        if (r->h && !r->running) r->h.destroy(), r->h = {};
    // Emptied before destroyNow, so that its passes over calls and sequences meet at most what the
    // onDestroy callbacks add.
    sequences_.clear();
    calls_.clear();
    // Roots are enough: destroyNow walks down to the children itself.
    std::vector<SceneObject*> roots;
    for (auto& o : objects_)
        if (!o->parent_) roots.push_back(o.get());
    destroyNow(roots);
    objects_.clear();
    // Removed by value, not popped, as runtimes may end in any order. With A, B and C alive,
    // ending B leaves C current, and ending C then makes A current.
    std::vector<Runtime*>& live = liveRuntimes();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    g_current = live.empty() ? nullptr : live.back();
}

// The counter belongs to the process, not to one runtime, and numbers are not given back, so two
// callers do not share a slot even when they ask from different threads.
size_t Runtime::newServiceSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

Runtime& Runtime::current() {
    if (!g_current) raise("no runtime");
    return *g_current;
}
Runtime* Runtime::currentOrNull() { return g_current; }

// ---------------------------------------------------------------- objects

SceneObject* Runtime::create(std::string name, SceneObject* parent) {
    // The list owns the object through a unique_ptr, so the raw pointer handed out holds while
    // objects_ grows, until destroyNow sweeps the object.
    auto o = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject* raw = o.get();
    objects_.push_back(std::move(o));
    if (parent) raw->setParent(parent, false);
    return raw;
}

void Runtime::registerObject(std::unique_ptr<SceneObject> o) { objects_.push_back(std::move(o)); }

SceneObject* Runtime::clone(const SceneObject& original, SceneObject* parent) {
    return clone(original, original.position(), original.rotation(), parent);
}

// Copies in one of two ways: an object that has a prefab function is built anew by it, another is
// copied from its present state with its whole subtree. Either way the copy is placed last, and
// its lifecycle is held back until then.
SceneObject* Runtime::clone(const SceneObject& original, Vec3 position, Quat rotation, SceneObject* parent) {
    // Kept and put back rather than cleared: a clone made while a scene or another clone is being
    // built must leave the flag set for the outer one.
    bool wasBuilding = building_;
    building_ = true;  // the copy's lifecycle runs once it is complete
    SceneObject* copy = nullptr;
    if (original.prefab) {
        copy = original.prefab(*this, parent);
        copy->prefab = original.prefab;
        copy->name = original.name + "(Clone)";
    } else {
        // Copies one object, its behaviours and then its children, linking parent_ and children_
        // directly. Behaviours being destroyed and children already asked to be destroyed are left
        // out, and so is a behaviour whose cloneBehaviour gives null, with a warning.
        std::function<SceneObject*(const SceneObject&, SceneObject*)> deep = [&](const SceneObject& src,
                                                                                  SceneObject* p) {
            SceneObject* o = create(src.name, nullptr);
            o->tag = src.tag;
            o->layer = src.layer;
            o->activeSelf_ = src.activeSelf_;
            o->localPosition_ = src.localPosition_;
            o->localRotation_ = src.localRotation_;
            o->localScale_ = src.localScale_;
            if (p) {
                o->parent_ = p;
                p->children_.push_back(o);
            }
            // Worked out here because the links above are set by hand: a copy is active when its
            // own switch is on and its copied parent is active too.
            o->activeInHierarchy_ = o->activeSelf_ && (!p || p->activeInHierarchy_);
            for (const auto& b : src.behaviours_) {
                if (b->destroying_) continue;
                auto nb = b->cloneBehaviour();
                if (!nb) {
                    log::warn("clone of " + src.name + ": " + b->className() + " cannot be copied, left out");
                    continue;
                }
                nb->object_ = o;
                // Cleared so the copy goes through its own onCreate, onEnable and onStart,
                // whatever stage the original had reached.
                nb->created_ = nb->started_ = nb->enableCalled_ = nb->destroying_ = false;
                Behaviour* raw = nb.get();
                // Owned and linked to its object before it is attached, since behaviourAttached
                // reads object_ and may queue the behaviour for creation.
                o->behaviours_.push_back(std::move(nb));
                behaviourAttached(raw);
            }
            for (const SceneObject* c : src.children_)
                if (!c->destroyRequested_) deep(*c, o);
            return o;
        };
        copy = deep(original, nullptr);
        copy->name = original.name + "(Clone)";
        if (parent) copy->setParent(parent, false);
    }
    copy->setPosition(position);
    copy->setRotation(rotation);
    building_ = wasBuilding;
    // Comes after building_ is restored. When the lifecycle is not immediate, the queued
    // behaviours wait for the next flushLifecycle.
    if (immediateLifecycle()) flushLifecycle();
    return copy;
}

// Marks and queues; null and repeated requests are ignored. Within a frame the object stays until
// rendering is done, outside one the queue is worked off at once.
void Runtime::destroy(SceneObject* obj) {
    if (!obj || obj->destroyRequested_) return;
    obj->destroyRequested_ = true;
    destroyQueue_.push_back(obj);
    if (!inFrame_) processDestroys();
}

// destroying_ is set only when the queue is worked off, so one behaviour may be queued twice in a
// frame. processDestroys goes through Refs, and the second entry then finds nothing to do.
void Runtime::destroy(Behaviour* b) {
    if (!b || b->destroying_) return;
    destroyBehaviourQueue_.push_back(b);
    if (!inFrame_) processDestroys();
}

void Runtime::destroyAfter(SceneObject* obj, float seconds) {
    // The due time is in scaled time: 2 seconds asked for at 10 gives 12, and a time scale of 0
    // holds the countdown. The Ref allows for the object being gone by then.
    if (obj) timedDestroys_.push_back({Ref<SceneObject>(obj), scaledTime_ + seconds});
}

void Runtime::keepAcrossLoads(SceneObject* obj) {
    // The mark goes on the root because doLoad decides root by root: keeping a child keeps the
    // whole tree it hangs in.
    if (obj) obj->root()->keepAcrossLoads_ = true;
}

// A plain name matches an active object at any depth, the earliest listed first. A path is split
// at its first slash: "Menu/Panel/Title" needs an active root "Menu" and hands "Panel/Title" to
// findChild. Several roots may share the name, so the search goes on when one lacks that child.
SceneObject* Runtime::find(std::string_view name) const {
    if (name.find('/') != std::string_view::npos) {
        size_t slash = name.find('/');
        std::string_view head = name.substr(0, slash);
        for (const auto& o : objects_)
            if (!o->parent_ && o->activeInHierarchy_ && !o->destroyRequested_ && o->name == head) {
                SceneObject* c = o->findChild(name.substr(slash + 1));
                if (c && c->activeInHierarchy_) return c;
            }
        return nullptr;
    }
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyRequested_ && o->name == name) return o.get();
    return nullptr;
}

SceneObject* Runtime::findIncludingInactive(std::string_view name) const {
    for (const auto& o : objects_)
        if (!o->destroyRequested_ && o->name == name) return o.get();
    return nullptr;
}

SceneObject* Runtime::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyRequested_ && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Runtime::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyRequested_ && o->tag == tag) out.push_back(o.get());
    return out;
}

size_t Runtime::behaviourCount() const {
    size_t n = 0;
    // Destroyed behaviours leave nulls in the list until compact() runs, so its size would count
    // too many.
    for (Behaviour* b : behaviours_) n += b != nullptr;
    return n;
}

// ---------------------------------------------------------------- lifecycle

void Runtime::noteWatchedTouch(SceneObject* o) {
    // touchQueued_ keeps an object in the list once, however often it is touched between two calls
    // of takeWatchedTouches.
    if (!collectWatchedTouches_ || o->touchQueued_) return;
    o->touchQueued_ = true;
    watchedTouches_.push_back(o);
}

// Asking for the touches is also what switches their collecting on. The marks are cleared so the
// objects can be listed again, and the swap turns the caller's emptied list into the next
// collecting one, which keeps the room of both.
void Runtime::takeWatchedTouches(std::vector<SceneObject*>& out) {
    collectWatchedTouches_ = true;
    for (SceneObject* o : watchedTouches_) o->touchQueued_ = false;
    out.clear();
    out.swap(watchedTouches_);
}

void Runtime::behaviourAttached(Behaviour* b) {
    // typeid(*b) is the dynamic type. The class macros answer 0 when it differs from the class
    // that declared them, so a subclass without its own macro is taken to use every hook.
    b->unusedHooks_ |= b->hooksNotOverridden(typeid(*b));
    // The numbers only go up, and forEachLive orders its calls by them. They and the unused hooks
    // are settled before joinWindow and woke, which puts b on no list for a hook it lacks.
    b->order_ = ++nextOrder_;
    if (float reach = b->frameReach(); reach > 0 && !(b->unusedHooks_ & Behaviour::kFrameHook)) joinWindow(b, reach);
    behaviours_.push_back(b);
    ++behaviourGeneration_;
    woke(b);
    if (!b->object_->activeInHierarchy_) return;  // created when first activated
    pendingCreate_.push_back(b);
    if (immediateLifecycle()) flushLifecycle();
}

// Runs onCreate for a whole batch before its first onEnable, so an onEnable can count on the
// batch's other active behaviours having been through onCreate. Behaviours attached by these
// callbacks are queued again and taken in a further round or by a nested flush.
void Runtime::flushLifecycle() {
    while (!pendingCreate_.empty()) {
        ScratchStack<Behaviour*>::Lease batch(batchScratch_);
        batch->swap(pendingCreate_);  // the queue goes on in the lease's emptied list
        // Held as Refs because a callback may free a behaviour that comes later in the batch.
        ScratchStack<Ref<Behaviour>>::Lease refs(refScratch_);
        refs->assign(batch->begin(), batch->end());
        for (auto& r : *refs) {
            Behaviour* b = r.get();
            // Looked at again for each one, since an earlier callback may have created, destroyed
            // or deactivated it. One whose object is now inactive simply leaves the queue:
            // activated() puts it back.
            if (!b || b->created_ || b->destroying_ || !b->object_->activeInHierarchy_) continue;
            // Set before the call, so a nested flush started by onCreate does not create it a
            // second time.
            b->created_ = true;
            guardedCall(b, "onCreate", [&] { b->onCreate(); });
        }
        for (auto& r : *refs) {
            Behaviour* b = r.get();
            if (!b || !b->created_ || b->enableCalled_ || b->destroying_ || !b->isActiveAndEnabled()) continue;
            b->enableCalled_ = true;
            guardedCall(b, "onEnable", [&] { b->onEnable(); });
            if (!b->started_) pendingStart_.push_back(b);
        }
    }
}

// Takes one batch: a start queued by an onStart waits for the next flush. frame() flushes after
// creation, in each physics step and again before the frame hooks, so a behaviour is started
// before its first hook call.
void Runtime::flushStarts() {
    if (pendingStart_.empty()) return;
    ScratchStack<Behaviour*>::Lease batch(batchScratch_);
    batch->swap(pendingStart_);
    ScratchStack<Ref<Behaviour>>::Lease refs(refScratch_);
    refs->assign(batch->begin(), batch->end());
    for (auto& r : *refs) {
        Behaviour* b = r.get();
        if (!b || b->started_ || b->destroying_) continue;
        if (!b->isActiveAndEnabled()) continue;  // queued again when enabled
        b->started_ = true;
        guardedCall(b, "onStart", [&] { b->onStart(); });
    }
}

// enableCalled_ pairs the two callbacks: onEnable is not repeated without an onDisable between,
// and onDisable needs an onEnable before it. Both methods change the flag before calling, so a
// callback that comes back in here does not run twice.
void Runtime::enableBehaviour(Behaviour* b) {
    if (b->enableCalled_) return;
    b->enableCalled_ = true;
    guardedCall(b, "onEnable", [&] { b->onEnable(); });
    if (!b->started_) pendingStart_.push_back(b);
}

void Runtime::disableBehaviour(Behaviour* b) {
    if (!b->enableCalled_) return;
    b->enableCalled_ = false;
    guardedCall(b, "onDisable", [&] { b->onDisable(); });
}

void Runtime::activated(const std::vector<SceneObject*>& objs) {
    for (SceneObject* o : objs)
        for (auto& b : o->behaviours_) {
            // Two kinds are queued: those not yet created, and those created earlier and disabled
            // by a deactivation. For the second kind flushLifecycle passes over onCreate and calls
            // onEnable alone.
            if (!b->destroying_ && (!b->created_ || (b->enabled_ && !b->enableCalled_)))
                pendingCreate_.push_back(b.get());  // creation, or enabling again on re-activation
            woke(b.get());
        }
    if (immediateLifecycle()) flushLifecycle();
}

void Runtime::deactivated(const std::vector<SceneObject*>& objs) {
    for (SceneObject* o : objs) {
        for (auto& b : o->behaviours_) {
            if (b->destroying_) continue;
            disableBehaviour(b.get());
            // Id 0 stands for all sequences of the behaviour. Its delayed calls are not cancelled
            // here: runDelayedCalls does not ask whether the object is active.
            stop(b.get(), 0);  // sequences end with their object's deactivation
        }
        for (System* s : systems_) s->objectDeactivated(*o);
    }
}

// ---------------------------------------------------------------- destruction

void Runtime::processDestroys() {
    for (auto it = timedDestroys_.begin(); it != timedDestroys_.end();) {
        if (it->due <= scaledTime_) {
            if (SceneObject* o = it->obj.get()) destroy(o);
            it = timedDestroys_.erase(it);
        } else {
            ++it;
        }
    }
    // Goes round until both queues are empty, as an onDisable or onDestroy may ask for more
    // destroys. Each round swaps a queue out first, so new requests gather in the emptied one and
    // do not disturb the walk.
    while (!destroyQueue_.empty() || !destroyBehaviourQueue_.empty()) {
        std::vector<Behaviour*> bs;
        bs.swap(destroyBehaviourQueue_);
        std::vector<Ref<Behaviour>> brefs(bs.begin(), bs.end());
        for (auto& r : brefs)
            if (Behaviour* b = r.get()) destroyBehaviourNow(b);
        if (destroyQueue_.empty()) continue;
        // Scratch lists, as a destroy outside a frame comes back in here.
        ScratchStack<SceneObject*>::Lease os(activationScratch_);
        ScratchStack<Ref<SceneObject>>::Lease orefs(destroyRefScratch_);
        os->swap(destroyQueue_);
        orefs->assign(os->begin(), os->end());
        os->clear();
        for (auto& r : *orefs)
            if (SceneObject* o = r.get()) os->push_back(o);
        destroyNow(*os);
    }
    compact();
}

// Takes one behaviour off an object that lives on. The order is onDisable, onDestroy, the systems,
// then its calls, sequences and places in the lists. The erase at the end frees it, so nothing
// after that may touch b.
void Runtime::destroyBehaviourNow(Behaviour* b) {
    if (b->destroying_) return;
    SceneObject* o = b->object_;
    if (b->created_ && o->activeInHierarchy_) disableBehaviour(b);
    // Set between the two callbacks, so a destroy of the same behaviour asked for inside onDestroy
    // is ignored.
    b->destroying_ = true;
    if (b->created_) guardedCall(b, "onDestroy", [&] { b->onDestroy(); });
    for (System* s : systems_) s->behaviourDestroyed(*b);
    // An empty operation name matches every delayed call of the behaviour, as id 0 does for its
    // sequences.
    cancel(b, {});
    stop(b, 0);
    leaveWindow(b);
    // The place is emptied, not erased, so a walk over behaviours_ further up the stack keeps its
    // position; compact() closes the gaps later.
    std::replace(behaviours_.begin(), behaviours_.end(), b, static_cast<Behaviour*>(nullptr));
    unlist(b);
    behavioursDirty_ = true;
    ++behaviourGeneration_;
    auto& v = o->behaviours_;
    v.erase(std::remove_if(v.begin(), v.end(), [b](const auto& p) { return p.get() == b; }), v.end());
}

void Runtime::destroyNow(const std::vector<SceneObject*>& roots) {
    // Each root in turn is told (children first, so each behaviour's object
    // is still whole when it is told) and detached; then the runtime's lists
    // are swept once for all of them, so unloading a scene stays linear.
    // Those freed are marked on themselves, and the walk's list is a
    // scratch one: objects destroyed in play cost no allocation to sweep.
    ScratchStack<SceneObject*>::Lease subtree(activationScratch_);
    bool anyDead = false;
    ++runningCalls_;  // cancelled calls are marked, and erased once below
    for (SceneObject* obj : roots) {
        if (obj->destroyBatch_) continue;  // under a root told before
        subtree->clear();
        // Lists an object and then its children, depth first: A with children B and C, where B has
        // a child D, gives A, B, D, C.
        auto collect = [&](auto& self, SceneObject* o) -> void {
            subtree->push_back(o);
            for (SceneObject* c : o->children_) self(self, c);
        };
        collect(collect, obj);
        // Marked before the first callback, so a destroy() of an object in this subtree made from
        // onDisable or onDestroy returns at once instead of queueing it.
        for (SceneObject* o : *subtree) o->destroyRequested_ = true;
        // The whole subtree gets onDisable before the first onDestroy, so no onDisable here meets
        // a behaviour that this pass has already told of its destruction.
        for (SceneObject* o : *subtree) {
            for (auto& b : o->behaviours_) {
                if (b->destroying_) continue;
                if (b->created_ && o->activeInHierarchy_) disableBehaviour(b.get());
            }
        }
        for (SceneObject* o : *subtree) {
            for (auto& b : o->behaviours_) {
                if (b->destroying_) continue;
                b->destroying_ = true;
                if (b->created_) guardedCall(b.get(), "onDestroy", [&] { b->onDestroy(); });
                for (System* s : systems_) s->behaviourDestroyed(*b);
                leaveWindow(b.get());
            }
            for (System* s : systems_) s->objectDestroyed(*o);
        }
        if (obj->parent_) {
            auto& c = obj->parent_->children_;
            c.erase(std::find(c.begin(), c.end(), obj));
            obj->parent_ = nullptr;
        }
        // Set after the callbacks. From here on the sweeps below count the object and its
        // behaviours as dead, and a later root that lies under this one is skipped.
        for (SceneObject* o : *subtree) o->destroyBatch_ = true;
        anyDead = anyDead || !subtree->empty();
    }
    // The delayed calls and sequences of all of them end in one pass each
    // (not one per behaviour), so unloading a scene stays linear.
    auto ending = [](const Ref<Behaviour>& owner) {
        const Behaviour* b = owner.get();
        return b && b->destroying_;
    };
    for (DelayedCall& c : calls_)
        if (ending(c.owner)) c.gone = true;
    for (auto& r : sequences_)
        if (ending(r->owner)) r->dead = true;
    // runningCalls_ counts the users of calls_ now on the stack. Only the outermost erases,
    // because runDelayedCalls holds indices into the list while its calls run.
    if (--runningCalls_ == 0) std::erase_if(calls_, [](const DelayedCall& c) { return c.gone; });
    // Within a frame the records stay marked, and the sweep after runSequences or at the frame's
    // end takes them.
    if (!inFrame_) sweepSequences();
    if (!anyDead) return;
    // A behaviour goes with its object (those its onDestroy added too).
    auto deadB = [](const Behaviour* b) { return b->object_->destroyBatch_; };
    auto dead = [](const SceneObject* o) { return o->destroyBatch_; };
    ScratchStack<Behaviour*>::Lease listed(batchScratch_);
    for (Behaviour*& b : behaviours_)
        if (b && deadB(b)) {
            if (b->listed_) listed->push_back(b);
            b = nullptr;
        }
    // The frame hook lists lose the dead: a few are looked for one by one;
    // many (a scene's unload) are found in one pass over each list, not a
    // search of it each, and the same places are emptied.
    if (listed->size() <= 16) {
        for (Behaviour* b : *listed) unlist(b);
    } else {
        // Sorted by address for the binary search. The listed_ bits are read in the passes for all
        // three hooks, so they are cleared only after the last one.
        std::sort(listed->begin(), listed->end());
        for (int h = 0; h < 3; ++h) {
            const unsigned char hook = static_cast<unsigned char>(1u << h);
            for (auto* v : {&hookLists_[h].at, &hookLists_[h].woken})
                for (Behaviour*& x : *v)
                    if (x && std::binary_search(listed->begin(), listed->end(), x) && (x->listed_ & hook)) x = nullptr;
        }
        for (Behaviour* b : *listed) b->listed_ = 0;
    }
    behavioursDirty_ = true;
    ++behaviourGeneration_;
    auto purge = [&](std::vector<Behaviour*>& v) {
        v.erase(std::remove_if(v.begin(), v.end(), deadB), v.end());
    };
    // These lists are cleaned before objects_ is, because the tests read through pointers to the
    // very objects and behaviours that the last erase frees.
    purge(pendingCreate_);
    purge(pendingStart_);
    std::erase_if(watchedTouches_, dead);
    std::erase_if(reachMoves_, dead);
    std::erase_if(destroyQueue_, dead);
    // Free the objects (children are owned by the runtime's list too).
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->destroyBatch_; });
}

void Runtime::compact() {
    // Inside a frame, walks may be standing in behaviours_, so its nulls stay. frame() calls this
    // again at its end, when the flag is down.
    if (!behavioursDirty_ || inFrame_) return;
    std::erase(behaviours_, nullptr);
    behavioursDirty_ = false;
}

// ---------------------------------------------------------------- delayed calls

void Runtime::schedule(Behaviour* b, std::string_view op, float delay, float rate) {
    // Looked up now so that a wrong name is reported where it is asked for; the lookup is made
    // again when the call is due.
    const OperationInfo* info = b->classInfo().find(op);
    if (!info) {
        log::warn("Trying to call " + b->className() + "." + std::string(op) + " later: no such operation");
        return;
    }
    // A negative delay counts as 0. The rate decides what happens after the first call: below 0
    // there is no other, 0 repeats every frame, and above 0 it is the scaled seconds between
    // calls.
    const double due = scaledTime_ + std::max(0.0f, delay);
    // The current frame number is stored as the call's last frame, which holds even a delay of 0
    // back until the next frame.
    calls_.push_back({Ref<Behaviour>(b), info->name, due, rate, frameCount_});
    // The earliest due time of all, which lets runDelayedCalls return without walking the list in
    // a frame that has nothing to call.
    nextDue_ = std::min(nextDue_, due);
}

void Runtime::cancel(Behaviour* b, std::string_view op) {
    auto match = [&](const DelayedCall& c) { return !c.gone && c.owner.get() == b && (op.empty() || c.op == op); };
    // Erasing would shift the indices runDelayedCalls holds, so while calls are running the
    // matching ones are marked and erased when the last user is done.
    if (!runningCalls_) {
        std::erase_if(calls_, match);
        return;
    }
    for (DelayedCall& c : calls_)
        if (match(c)) c.gone = true;
}

bool Runtime::pending(const Behaviour* b, std::string_view op) const {
    for (const auto& c : calls_)
        if (!c.gone && c.owner.get() == b && (op.empty() || c.op == op)) return true;
    return false;
}

size_t Runtime::delayedCallCount() const {
    return static_cast<size_t>(std::count_if(calls_.begin(), calls_.end(), [](const DelayedCall& c) { return !c.gone; }));
}

// Frame times are floats: a wait of a whole number of frames (0.1 s at 50
// frames a second) must end on its frame, not one later.
constexpr double kTimeTolerance = 1e-6;

void Runtime::runDelayedCalls() {
    // Calls scheduled while these run wait for the next frame. Once-calls
    // leave the list before running, repeating ones move on; the list keeps
    // its places until all have run, so each due call is one pass, not a search.
    if (nextDue_ > scaledTime_ + kTimeTolerance) return;
    const size_t n = calls_.size();
    dueCalls_.clear();
    double next = INFINITY;
    for (size_t i = 0; i < n; ++i) {
        DelayedCall& c = calls_[i];
        if (c.gone) continue;
        // Not due yet, or already scheduled or run in this frame. Its time still goes into next,
        // or the early return at the top could pass over it later.
        if (c.due > scaledTime_ + kTimeTolerance || c.lastFrame == frameCount_) {
            next = std::min(next, c.due);
            continue;
        }
        dueCalls_.push_back({i, c.owner, c.rate});
        if (c.rate < 0) {
            c.gone = true;
        } else {
            // Steps on from the old due time, not from now, so lateness does not add up: a rate of
            // 0.5 due at 3.0 but run at 3.02 is next due at 3.5. A call far behind runs once a
            // frame until it has caught up. With a rate of 0 it is due again at once, and
            // lastFrame holds it to one call a frame.
            c.due += std::max(c.rate, 1e-6f);
            if (c.rate == 0) c.due = scaledTime_;
            c.lastFrame = frameCount_;
            next = std::min(next, c.due);
        }
    }
    nextDue_ = next;  // calls scheduled by the ones about to run lower it again
    if (dueCalls_.empty()) return;
    ++runningCalls_;
    // The due list moves to a local one for the run, out of reach of the callbacks, and is handed
    // back emptied so its room is used again.
    std::vector<DueCall> work;
    work.swap(dueCalls_);
    for (const DueCall& w : work) {
        Behaviour* b = w.owner.get();
        if (!b || b->destroying_) continue;
        // The index still fits: while runningCalls_ is above 0, entries are added and marked but
        // not erased.
        const DelayedCall& c = calls_[w.index];
        // Cancelled by an earlier call this frame (and not scheduled again).
        if (w.rate >= 0 && c.gone && !pending(b, c.op)) continue;
        const std::string_view op = c.op;  // c may move as calls are scheduled
        const OperationInfo* info = b->classInfo().find(op);
        if (info) guardedCall(b, op, [&] { info->call(*b, {}); });
    }
    if (--runningCalls_ == 0) std::erase_if(calls_, [](const DelayedCall& c) { return c.gone; });
    work.clear();
    dueCalls_.swap(work);
}

// ---------------------------------------------------------------- sequences

void Runtime::suspend(Sequence::promise_type& p, Sequence::promise_type::Wait kind, double seconds) {
    p.wait = kind;
    // runSequences passes over a sequence suspended in the current frame, so even a wait of 0
    // seconds lasts until a later one.
    p.suspendFrame = frameCount_;
    p.condition = nullptr;
    // Each wait goes by its own clock: a scaled one stands still at time scale 0, a real one goes
    // on, behind a cover too.
    if (kind == Sequence::promise_type::Wait::Scaled) p.until = scaledTime_ + seconds;
    if (kind == Sequence::promise_type::Wait::Real) p.until = realtime_ + seconds;
}

SequenceHandle Runtime::start(Behaviour* b, Sequence seq, std::string_view name) {
    if (!b->object_ || !b->object_->activeInHierarchy_ || b->destroying_) {
        log::warn("Sequence " + std::string(name) + " cannot start: " + b->objectName() + " is inactive");
        return {};
    }
    // From here the coroutine's frame belongs to the runtime; sweepSequences destroys it once the
    // record is dead and not running.
    auto h = seq.release();
    if (!h) return {};
    std::unique_ptr<SequenceRecord> rec;
    if (spareSequences_.empty()) {
        rec = std::make_unique<SequenceRecord>();
    } else {
        // A spare record keeps the room of its name. Id, owner, handle and name are set below for
        // old and new records alike, so only these two marks need resetting.
        rec = std::move(spareSequences_.back());
        spareSequences_.pop_back();
        rec->dead = false;
        rec->running = 0;
    }
    // Records are used again but ids are not, so a handle to a finished sequence does not match
    // the next one that gets its record.
    rec->id = ++nextSequenceId_;
    rec->owner = b;
    rec->h = h;
    rec->name.assign(name);
    // The record itself lives on the heap, so this reference holds even when the first stretch of
    // the sequence starts others and sequences_ grows.
    SequenceRecord& r = *rec;
    sequences_.push_back(std::move(rec));
    uint64_t id = r.id;
    resumeSequence(r);  // runs at once up to its first wait
    return SequenceHandle{id};
}

void Runtime::resumeSequence(SequenceRecord& r) {
    Behaviour* b = r.owner.get();
    if (!b || r.dead) {
        r.dead = true;
        return;
    }
    // While running is above 0 a sweep keeps the record. A sequence that stops itself, or destroys
    // its owner, is only marked dead, and its frame is not freed while it is executing.
    ++r.running;
    auto h = r.h;
    guardedCall(b, r.name, [&] {
        h.resume();
        // An error kept in the promise is thrown again here, so that guardedCall meets it like an
        // exception from any other callback.
        if (auto e = h.promise().error) {
            h.promise().error = nullptr;
            std::rethrow_exception(e);
        }
    });
    --r.running;
    if (h.done() || h.promise().error) r.dead = true;
}

// Id 0 stops every sequence of b; with another id the owner is not compared. In a frame the
// records are only marked, as runSequences may be walking them.
void Runtime::stop(const Behaviour* b, uint64_t id) {
    for (auto& r : sequences_)
        if (id == 0 ? r->owner.get() == b : r->id == id) r->dead = true;
    if (!inFrame_) sweepSequences();
}

bool Runtime::running(uint64_t id) const {
    for (const auto& r : sequences_)
        if (r->id == id) return !r->dead;
    return false;
}

size_t Runtime::sequenceCount() const {
    size_t n = 0;
    for (const auto& r : sequences_) n += !r->dead;
    return n;
}

void Runtime::runSequences() {
    using W = Sequence::promise_type::Wait;
    // Fixed before the walk: a sequence started by one that resumes here has already run to its
    // first wait, and is looked at again next frame.
    size_t n = sequences_.size();
    for (size_t i = 0; i < n && i < sequences_.size(); ++i) {
        SequenceRecord& r = *sequences_[i];
        if (r.dead || r.running) continue;
        auto& p = r.h.promise();
        if (p.suspendFrame >= frameCount_) continue;
        bool due = false;
        switch (p.wait) {
            case W::None:
            case W::Frame: due = true; break;
            case W::Scaled: due = scaledTime_ + kTimeTolerance >= p.until; break;
            case W::Real: due = realtime_ + kTimeTolerance >= p.until; break;
            case W::Until: {
                Behaviour* b = r.owner.get();
                // An empty condition counts as met. It is asked inside guardedCall because it is
                // the behaviour's own code and may throw.
                if (b) guardedCall(b, r.name, [&] { due = !p.condition || p.condition(); });
                else due = false;
                break;
            }
        }
        if (due) resumeSequence(r);
    }
    sweepSequences();
}

// Closes the gaps in place: with live, dead, live, the third record moves to slot 1 and the list
// is cut to two. Order matters, since sequences are resumed in list order.
void Runtime::sweepSequences() {
    // Finished records are kept for the next sequences to start; the rest keep their order.
    size_t kept = 0;
    for (size_t i = 0; i < sequences_.size(); ++i) {
        std::unique_ptr<SequenceRecord>& r = sequences_[i];
        if (!r->dead || r->running) {
            if (kept != i) sequences_[kept] = std::move(r);
            ++kept;
            continue;
        }
        if (r->h) r->h.destroy();
        r->h = {};
        r->owner = {};
        // The spare list is capped, so a burst of sequences does not hold its memory for good.
        if (spareSequences_.size() < kSpareSequences) spareSequences_.push_back(std::move(r));
        else r.reset();
    }
    sequences_.resize(kept);
}

// ---------------------------------------------------------------- scenes

void Runtime::addScene(std::string name, SceneBuilder build) {
    // A scene's index is its position in the table; sceneInfo and doLoad use it directly to find
    // the entry.
    int index = static_cast<int>(scenes_.size());
    scenes_.push_back({index, std::move(name), std::move(build)});
}

const SceneInfo* Runtime::sceneInfo(int index) const {
    if (index < 0 || index >= sceneCount()) return nullptr;
    return &scenes_[static_cast<size_t>(index)];
}

int Runtime::sceneIndexOf(std::string_view name) const {
    for (const auto& s : scenes_)
        if (s.name == name) return s.index;
    return -1;
}

// Only notes the request. The load itself comes at the end of the frame in which it was asked for,
// or at the start of the next one; a later request replaces one still waiting.
bool Runtime::loadScene(int index) {
    if (!sceneInfo(index)) {
        log::error("Scene " + std::to_string(index) + " is not in the scene table");
        return false;
    }
    pendingLoad_ = index;
    pendingLoadAsync_ = false;
    return true;
}

bool Runtime::loadScene(std::string_view name) {
    int i = sceneIndexOf(name);
    if (i < 0) {
        log::error("Scene \"" + std::string(name) + "\" is not in the scene table");
        return false;
    }
    return loadScene(i);
}

// An unknown scene is logged and queues nothing; the caller still gets an object, not null, left
// in its starting state.
std::shared_ptr<AsyncLoad> Runtime::loadSceneAsync(int index) {
    auto op = std::make_shared<AsyncLoad>();
    if (!sceneInfo(index)) {
        log::error("Scene " + std::to_string(index) + " is not in the scene table");
        return op;
    }
    pendingLoad_ = index;
    pendingLoadAsync_ = true;
    // Asked for in frame 10, the load is ready at 12, and processPendingLoad leaves it alone in
    // the frames before that.
    asyncReadyFrame_ = frameCount_ + 2;  // completes at the start of a later frame
    asyncLoad_ = op;
    op->progress = 0.5f;
    return op;
}

std::shared_ptr<AsyncLoad> Runtime::loadSceneAsync(std::string_view name) {
    int i = sceneIndexOf(name);
    if (i < 0) {
        log::error("Scene \"" + std::string(name) + "\" is not in the scene table");
        return std::make_shared<AsyncLoad>();
    }
    return loadSceneAsync(i);
}

void Runtime::processPendingLoad() {
    if (pendingLoad_ < 0) return;
    if (pendingLoadAsync_ && frameCount_ < asyncReadyFrame_) return;
    int index = pendingLoad_;
    pendingLoad_ = -1;
    doLoad(index);
    if (pendingLoadAsync_ && asyncLoad_) {
        asyncLoad_->isDone = true;
        asyncLoad_->progress = 1.0f;
        asyncLoad_.reset();
    }
    pendingLoadAsync_ = false;
}

// Replaces the scene: the systems are told while the old one is still whole, then the roots not
// kept are destroyed, then the new scene is built. sceneBuilding fires with the new index and name
// already set.
void Runtime::doLoad(int index) {
    for (System* s : systems_) s->sceneUnloaded();
    std::vector<SceneObject*> roots;
    for (auto& o : objects_)
        if (!o->parent_ && !o->keepAcrossLoads_) roots.push_back(o.get());
    destroyNow(roots);
    // compact() does nothing inside a frame. Loads come where no walk over behaviours_ is under
    // way, so the flag is lowered for this one call and then put back.
    bool wasInFrame = inFrame_;
    inFrame_ = false;
    compact();
    inFrame_ = wasInFrame;
    const SceneInfo& info = scenes_[static_cast<size_t>(index)];
    sceneIndex_ = index;
    sceneName_ = info.name;
    timeSinceLevelLoad_ = 0;
    topUpCells_ = true;
    sceneBuilding.invoke(index);
    // Holds the lifecycle back while objects are added, so that the scene's behaviours are created
    // once it is complete.
    building_ = true;
    try {
        if (info.build) info.build(*this);
    } catch (const std::exception& e) {
        log::error("Scene " + info.name + " could not be built: " + e.what());
    }
    building_ = false;
    // Comes also after a build that threw a std::exception, with whatever objects it had made by
    // then.
    sceneLoaded.invoke(index);
}

// ---------------------------------------------------------------- the frame

void Runtime::setTimeScale(float s) {
    // Zero is accepted: frames go on, but scaled waits and physics steps stand still.
    if (!std::isfinite(s) || s < 0) {
        log::warn("time scale " + std::to_string(s) + " refused");
        return;
    }
    timeScale_ = s;
}

// Puts a behaviour that can now be called on the woken list of each hook it has, to be merged in
// by forEachLive. A stale list is skipped, as it is rebuilt from scratch, and a behaviour with a
// window slot gets its frame hook through near_ instead.
void Runtime::woke(Behaviour* b) {
    if (b->destroying_ || !b->enabled_ || !b->object_->activeInHierarchy_) return;
    for (int h = 0; h < 3; ++h) {
        const unsigned char hook = static_cast<unsigned char>(1u << h);
        HookList& list = hookLists_[h];
        if (list.stale || (b->listed_ & hook) || (b->unusedHooks_ & hook)) continue;
        if (hook == Behaviour::kFrameHook && b->reachSlot_) continue;
        b->listed_ |= hook;
        list.woken.push_back(b);
    }
}

// Empties the places instead of erasing them, since forEachLive may be walking the same lists by
// index further up the stack.
void Runtime::unlist(Behaviour* b) {
    for (int h = 0; h < 3 && b->listed_; ++h) {
        const unsigned char hook = static_cast<unsigned char>(1u << h);
        if (!(b->listed_ & hook)) continue;
        b->listed_ &= static_cast<unsigned char>(~hook);
        for (auto* v : {&hookLists_[h].at, &hookLists_[h].woken})
            if (auto it = std::find(v->begin(), v->end(), b); it != v->end()) *it = nullptr;
    }
}

// Each turn takes the lowest creation order from three sources: the hook's list, near_, and those
// woken meanwhile. With 2 and 9 listed, 5 near, and 7 woken during the call of 2, the calls go 2,
// 5, 7, 9.
template <class F>
void Runtime::forEachLive(unsigned char hook, F&& f) {
    // Most behaviours have no frame hooks, and many of those that do are
    // switched off (a coin's flight waits for a magnet): each hook walks only
    // the behaviours with it that are switched on, in creation order. One
    // found without the hook or switched off leaves the list, and comes back
    // when switched on again. The per-frame walk leaves out the activation
    // window's behaviours and takes those near the focus in between, still
    // in creation order.
    HookList& list = hookLists_[std::countr_zero(hook)];
    const bool frameHook = hook == Behaviour::kFrameHook;
    auto listable = [&](const Behaviour* b) {
        return !(b->unusedHooks_ & hook) && !(frameHook && b->reachSlot_) && b->enabled_ && !b->destroying_ &&
               b->object_->activeInHierarchy_;
    };
    auto byOrder = [](const Behaviour* a, const Behaviour* b) { return a->order_ < b->order_; };
    // behaviours_ is in creation order already, as the number is given when a behaviour is added,
    // so the rebuilt list needs no sorting.
    if (list.stale) {
        list.at.clear();
        list.woken.clear();
        for (Behaviour* b : behaviours_) {
            if (!b) continue;
            if (listable(b)) {
                list.at.push_back(b);
                b->listed_ |= hook;
            } else {
                b->listed_ &= static_cast<unsigned char>(~hook);
            }
        }
        list.stale = false;
    } else if (!list.woken.empty()) {
        std::erase(list.woken, nullptr);
        std::sort(list.woken.begin(), list.woken.end(), byOrder);
        // Nulls must be out of both lists before they are compared, as byOrder reads through the
        // pointers. The merge goes into a buffer kept between walks, so it seldom allocates.
        hookMerge_.clear();
        std::erase(list.at, nullptr);
        std::merge(list.at.begin(), list.at.end(), list.woken.begin(), list.woken.end(), std::back_inserter(hookMerge_),
                   byOrder);
        list.at.swap(hookMerge_);
        list.woken.clear();
    }
    // Those attached or woken meanwhile are taken in this walk when it has
    // not passed them yet (one attached now has not started: it is not called).
    const size_t n = list.at.size();
    const size_t m = frameHook ? near_.size() : 0;
    size_t k = 0, kept = 0, j = 0;
    // A woken behaviour stays in list.woken after its turn, for the next walk's merge; this number
    // is what keeps it from being taken twice.
    uint64_t passed = 0;  // creation order of the last one taken
    auto drop = [&](Behaviour* b) { b->listed_ &= static_cast<unsigned char>(~hook); };
    for (;;) {
        while (k < n && !list.at[k]) ++k;
        Behaviour* listed = k < n ? list.at[k] : nullptr;
        Behaviour* near = j < m ? near_[j] : nullptr;
        Behaviour* woken = nullptr;
        for (Behaviour* w : list.woken)
            if (w && w->order_ > passed && (!woken || w->order_ < woken->order_)) woken = w;
        Behaviour* b = listed;
        if (near && (!b || near->order_ < b->order_)) b = near;
        if (woken && (!b || woken->order_ < b->order_)) b = woken;
        if (!b) break;
        passed = b->order_;
        if (b == near) {
            ++j;
        } else if (b == listed) {
            ++k;
            if (!listable(b)) {
                drop(b);
                continue;
            }
            // Kept entries slide down over the dropped ones. kept does not get ahead of k, so no
            // entry is overwritten before it is read.
            list.at[kept++] = b;
        } else if (!listable(b)) {
            drop(b);
            std::erase(list.woken, b);
            continue;
        }
        if (b->unusedHooks_ & hook) continue;
        if (b->started_ && b->enabled_ && !b->destroying_ && b->object_->activeInHierarchy_) {
            f(b);
            if (b == near) b->awayFor_ = 0;
        }
    }
    list.at.resize(kept);
}

void Runtime::frame(double realFrameTime) {
    // A NaN, infinite or negative time counts as 0: the frame still runs, but no time passes in
    // it.
    if (!std::isfinite(realFrameTime) || realFrameTime < 0) realFrameTime = 0;
    // Lowers the flag on every way out, the early return behind a cover and an exception included.
    struct Inside {
        bool& flag;
        explicit Inside(bool& f) : flag(f) { flag = true; }
        ~Inside() { flag = false; }
    } inside(insideFrameCall_);
    for (System* s : systems_) s->frameBegins(realFrameTime);
    if (updateCover()) {
        // Only real time passes behind a cover; the game's frame, its time and its sound stand still.
        realtime_ += realFrameTime;
        deltaTime_ = unscaledDeltaTime_ = 0;
        for (System* s : systems_) s->coveredFrame(realFrameTime);
        for (System* s : systems_) s->render();
        return;
    }
    inFrame_ = true;
    ++frameCount_;
    Profile prof;
    Stopwatch sw(profiling_);
    realtime_ += realFrameTime;
    // The game's step is capped, so a long stall does not bring a burst of physics steps;
    // realtime_ has taken the full time.
    unscaledDeltaTime_ = static_cast<float>(std::min(realFrameTime, static_cast<double>(kMaxFrameTime)));
    deltaTime_ = unscaledDeltaTime_ * timeScale_;

    // 1. pending loads
    processPendingLoad();
    // Advanced after the load, so in a new scene's first frame timeSinceLevelLoad_ is that frame's
    // step, not 0.
    scaledTime_ += deltaTime_;
    timeSinceLevelLoad_ += deltaTime_;
    sw.lap(prof.other);

    // 2. new objects
    flushLifecycle();
    flushStarts();
    sw.lap(prof.behaviours);

    // 3. input and UI events
    for (System* s : systems_) s->inputPhase();
    flushLifecycle();
    sw.lap(prof.input);

    // 4. physics
    accumulator_ += deltaTime_;
    // Runs no step, one or several, and carries the rest over: were the step 0.02 s, a frame of
    // 0.05 would give two and leave 0.01. The small margin lets a sum that rounding left a hair
    // short still make its step; the tiny negative rest this can leave is set to 0 below.
    while (accumulator_ + 1e-9 >= kPhysicsStep) {
        accumulator_ -= kPhysicsStep;
        inPhysicsStep_ = true;
        flushStarts();
        forEachLive(Behaviour::kPhysicsStepHook,
                    [](Behaviour* b) { guardedCall(b, "onPhysicsStep", [b] { b->onPhysicsStep(); }); });
        sw.lap(prof.behaviours);
        for (System* s : systems_) s->physicsWorldStep(kPhysicsStep);
        sw.lap(prof.physics);
        inPhysicsStep_ = false;
        ++physicsSteps_;
        ++prof.physicsSteps;
    }
    if (accumulator_ < 0) accumulator_ = 0;

    // 5. per frame
    flushStarts();
    refreshWindow();
    forEachLive(Behaviour::kFrameHook, [](Behaviour* b) { guardedCall(b, "onFrame", [b] { b->onFrame(); }); });
    sw.lap(prof.behaviours);

    // 6. delayed calls, then sequences
    runDelayedCalls();
    sw.lap(prof.calls);
    runSequences();
    sw.lap(prof.sequences);

    // 7. after all frame updates
    forEachLive(Behaviour::kLateFrameHook,
                [](Behaviour* b) { guardedCall(b, "onLateFrame", [b] { b->onLateFrame(); }); });
    sw.lap(prof.behaviours);

    // 8. render, then destroys; an immediate load asked for this frame happens now
    for (System* s : systems_) s->render();
    sw.lap(prof.render);
    // Lowered before the destroys, so that the sweeps and compact() may work, and an object
    // destroyed by an onDestroy goes now rather than a frame later.
    inFrame_ = false;
    processDestroys();
    if (pendingLoad_ >= 0 && !pendingLoadAsync_) processPendingLoad();
    for (System* s : systems_) s->endFrame();
    // Takes the sequences that ended after runSequences made its own sweep, for example those
    // stopped by a late hook.
    sweepSequences();
    compact();
    sw.lap(prof.other);
    profile_ = prof;
    if (profiling_) frameProfiled.invoke(profile_);
}

void Runtime::runFrames(int n, double realFrameTime) {
    for (int i = 0; i < n; ++i) frame(realFrameTime);
}

void Runtime::runSeconds(double seconds, double fps) {
    // Rounded to whole frames: 1.5 s at 60 frames a second is 90 frames, and 0.01 s (0.6 of a
    // frame) is one.
    int n = static_cast<int>(std::llround(seconds * fps));
    runFrames(n, 1.0 / fps);
}

bool Runtime::coverShown() const {
    return std::any_of(systems_.begin(), systems_.end(), [](const System* s) { return s->coversApp(); });
}

bool Runtime::updateCover() {
    bool wanted = coverShown();
    // Notifications go out only on a change, so a cover that stays up does not pause the game
    // again every frame.
    if (wanted == covered_) return covered_;
    covered_ = wanted;
    // A phone's order: the focus goes before the pause, and comes back after the resume.
    if (covered_) {
        if (focusHeld_) notifyFocus(false);
        // An app already in the background has been paused before, and is not told a second time.
        if (!background_) notifyPause(true);
        return true;
    }
    // Still in the background, the game stays paused; appPause(false) tells it once the app
    // returns.
    if (!background_) {
        notifyPause(false);
        if (focusHeld_) notifyFocus(true);
    }
    return false;  // a cover asked for during these notifications waits for the next frame
}

void Runtime::appPause(bool paused) {
    if (!feed({Feed::Kind::AppPause, static_cast<uint8_t>(paused)})) return;
    // Remembered even behind a cover, where the notification is held back; updateCover reads it
    // when the cover goes.
    background_ = paused;
    if (!covered_) notifyPause(paused);
}

void Runtime::appFocus(bool focused) {
    if (!feed({Feed::Kind::AppFocus, static_cast<uint8_t>(focused)})) return;
    focusHeld_ = focused;
    if (!covered_) notifyFocus(focused);
}

void Runtime::notifyPause(bool paused) {
    // Walks a copy made of Refs, since a callback may add or destroy behaviours. The nulls waiting
    // for compact() are passed over by the same check.
    std::vector<Ref<Behaviour>> live(behaviours_.begin(), behaviours_.end());
    for (auto& r : live)
        if (Behaviour* b = r.get(); b && b->created_ && b->isActiveAndEnabled())
            guardedCall(b, "onAppPause", [&] { b->onAppPause(paused); });
}

void Runtime::notifyFocus(bool focused) {
    std::vector<Ref<Behaviour>> live(behaviours_.begin(), behaviours_.end());
    for (auto& r : live)
        if (Behaviour* b = r.get(); b && b->created_ && b->isActiveAndEnabled())
            guardedCall(b, "onAppFocus", [&] { b->onAppFocus(focused); });
}

void Runtime::appQuit() {
    std::vector<Ref<Behaviour>> live(behaviours_.begin(), behaviours_.end());
    for (auto& r : live)
        if (Behaviour* b = r.get(); b && b->created_ && b->isActiveAndEnabled())
            guardedCall(b, "onAppQuit", [&] { b->onAppQuit(); });
    // Set after the callbacks, so each active behaviour has been told before the request shows.
    quitRequested_ = true;
}

void Runtime::addSystem(System* s) {
    // Adding a system twice has no effect, and systems are called in the order they were added.
    // The list does not own them: one must be removed before it is freed.
    if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}
void Runtime::removeSystem(System* s) { std::erase(systems_, s); }

}  // namespace vr
