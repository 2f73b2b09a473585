/*
 * Holds an animator's named parameters, its current state name and two views of its triggers.
 * Setting a trigger adds to a bounded record of what fired and to a pending list; consuming or
 * resetting it clears only the pending list. No clip is played here.
 */
#include "platform/ui/animator.hpp"

#include <algorithm>

#include "platform/runtime/history.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::ui {

VR_OPERATIONS(Animator) {
    ops.add("SetTrigger", &Animator::SetTrigger);
    ops.add("ResetTrigger", &Animator::ResetTrigger);
    ops.add("Play", &Animator::Play);
}

void Animator::onCreate() {
    // A coin's trigger mid-ride takes no room: the record's limit and a few
    // pending triggers are made with the animator.
    fired_.reserve(kFiredKept);
    pending_.reserve(8);
}

void Animator::setTrigger(std::string_view name) {
    appendToHistory(fired_, {std::string(name), object()->runtime().frameCount(), isActiveAndEnabled()}, kFiredKept);
    // A name is pending at most once: set twice before being consumed, it leaves two records but
    // satisfies one consumeTrigger call.
    if (!isTriggerSet(name)) pending_.emplace_back(name);
}

void Animator::resetTrigger(std::string_view name) {
    std::erase_if(pending_, [&](const std::string& t) { return t == name; });
}

bool Animator::isTriggerSet(std::string_view name) const {
    return std::find(pending_.begin(), pending_.end(), name) != pending_.end();
}

bool Animator::consumeTrigger(std::string_view name) {
    if (!isTriggerSet(name)) return false;
    resetTrigger(name);
    return true;
}

bool Animator::getBool(std::string_view name) const {
    // The lookup uses find, so reading a parameter that was never set gives the default without
    // adding an entry.
    auto it = bools_.find(std::string(name));
    return it != bools_.end() && it->second;
}

float Animator::getFloat(std::string_view name) const {
    auto it = floats_.find(std::string(name));
    return it == floats_.end() ? 0.0f : it->second;
}

int Animator::getInteger(std::string_view name) const {
    auto it = ints_.find(std::string(name));
    return it == ints_.end() ? 0 : it->second;
}

void Animator::play(std::string_view state) { state_ = state; }

std::vector<std::string> Animator::firedNames() const {
    std::vector<std::string> out;
    out.reserve(fired_.size());
    for (const auto& f : fired_) out.push_back(f.trigger);
    return out;
}

}  // namespace vr::ui
