#pragma once
// Multicast events. A subscription made for a behaviour ends with that
// behaviour: it is never called after its owner is destroyed.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/behaviour.hpp"

namespace vr {

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    uint64_t add(Fn fn) { return add(nullptr, std::move(fn)); }
    uint64_t add(Behaviour* owner, Fn fn) {
        subs_.push_back({++next_, Ref<Behaviour>(owner), owner != nullptr, std::move(fn)});
        return next_;
    }
    void remove(uint64_t id) {
        for (auto& s : subs_)
            if (s.id == id) s.fn = nullptr;
    }
    void clear() { subs_.clear(); }
    // True when at least one live listener is subscribed.
    bool hasListeners() const {
        for (const auto& s : subs_)
            if (s.fn && (!s.owned || s.owner)) return true;
        return false;
    }
    void invoke(Args... args) {
        // Listeners added during the call wait for the next one.
        size_t n = subs_.size();
        for (size_t i = 0; i < n && i < subs_.size(); ++i) {
            Sub s = subs_[i];
            if (!s.fn) continue;
            if (s.owned) {
                Behaviour* b = s.owner.get();
                if (!b) continue;
                guardedCall(b, "event", [&] { s.fn(args...); });
            } else {
                s.fn(args...);
            }
        }
        std::erase_if(subs_, [](const Sub& s) { return !s.fn || (s.owned && !s.owner); });
    }
    void operator()(Args... args) { invoke(args...); }

private:
    struct Sub {
        uint64_t id;
        Ref<Behaviour> owner;
        bool owned;
        Fn fn;
    };
    std::vector<Sub> subs_;
    uint64_t next_ = 0;
};

}  // namespace vr
