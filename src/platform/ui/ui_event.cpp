/*
 * Keeps a control's listeners in the order they were added and calls them when the control fires.
 * An entry holds either a callback or the name of an operation on a scene object. The list holds
 * shared immutable entries, so a call can run from its own snapshot while listeners change the
 * list.
 */
#include "platform/ui/ui_event.hpp"

#include <algorithm>

#include "platform/runtime/behaviour.hpp"
#include "platform/runtime/log.hpp"
#include "platform/runtime/object.hpp"
#include "platform/runtime/scratch.hpp"

namespace vr::ui {

// Whatever id the caller put in is replaced; ids count up from 1 and aren't reused after a
// removal.
uint64_t UiEventBase::push(Entry e) {
    e.id = ++next_;
    entries_.push_back(std::make_shared<const Entry>(std::move(e)));
    return next_;
}

uint64_t UiEventBase::addOperation(SceneObject* target, std::string operation, OpArg arg) {
    return push({0, nullptr, Ref<SceneObject>(target), std::move(operation), std::move(arg), false});
}

uint64_t UiEventBase::addDynamicOperation(SceneObject* target, std::string operation) {
    return push({0, nullptr, Ref<SceneObject>(target), std::move(operation), {}, true});
}

void UiEventBase::removeListener(uint64_t id) {
    std::erase_if(entries_, [id](const auto& e) { return e->id == id; });
}

void UiEventBase::removeAllListeners() { entries_.clear(); }

int UiEventBase::listenerCount() const { return static_cast<int>(entries_.size()); }

void UiEventBase::fire(Behaviour* owner, const char* what, const OpArg& value) {
    // Listeners added or removed by a listener take effect from the next call.
    // The listeners of the calls under way, one list a depth (a listener can fire another event).
    thread_local ScratchStack<std::shared_ptr<const Entry>> calls;
    ScratchStack<std::shared_ptr<const Entry>>::Lease snapshot(calls);
    snapshot->assign(entries_.begin(), entries_.end());
    // Tracks whether the owner still exists between listeners; a null owner skips that check and
    // all listeners run.
    Ref<Behaviour> self(owner);
    for (const auto& held : *snapshot) {
        const Entry& e = *held;
        if (owner && !self) return;  // a listener destroyed the control
        if (e.fn) {
            guardedCall(owner, what, [&] { e.fn(value); });
            continue;
        }
        SceneObject* target = e.target.get();
        // A dynamic entry passes on the event's value, others their stored argument.
        const OpArg& arg = e.dynamic ? value : e.arg;
        if (!target) {
            reportGuardFailure(owner, what, ("the target of " + e.operation + " is gone").c_str());
        } else if (!target->runOperation(e.operation, arg)) {
            reportGuardFailure(owner, what, (target->name + " has no operation " + e.operation).c_str());
        }
    }
}

}  // namespace vr::ui
