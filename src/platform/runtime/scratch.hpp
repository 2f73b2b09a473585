#pragma once
// Reused lists for work that may start again inside itself (a behaviour's
// call can switch objects on, deliver a pointer event, ...): each depth keeps
// its own list and its room, so steady play allocates nothing for them.
#include <cstddef>
#include <memory>
#include <vector>

namespace vr {

template <class T>
class ScratchStack {
public:
    // The first depths are made with the stack: the first use in play takes nothing.
    ScratchStack() {
        levels_.reserve(8);
        for (int i = 0; i < 2; ++i) {
            levels_.push_back(std::make_unique<std::vector<T>>());
            levels_.back()->reserve(64);
        }
    }
    // An empty list for one use; it is emptied, room kept, when the lease ends.
    class Lease {
    public:
        explicit Lease(ScratchStack& s) : s_(s), list_(s.acquire()) {}
        ~Lease() {
            list_.clear();
            --s_.depth_;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        std::vector<T>& operator*() const { return list_; }
        std::vector<T>* operator->() const { return &list_; }

    private:
        ScratchStack& s_;
        std::vector<T>& list_;
    };

private:
    std::vector<T>& acquire() {
        if (depth_ == levels_.size()) {
            levels_.push_back(std::make_unique<std::vector<T>>());
            levels_.back()->reserve(64);
        }
        return *levels_[depth_++];
    }
    std::vector<std::unique_ptr<std::vector<T>>> levels_;  // by depth; each level stays where it is
    size_t depth_ = 0;
};

}  // namespace vr
