#pragma once
// Timed sequences: C++20 coroutines owned by a behaviour that wait scaled
// seconds, real seconds, one frame or a condition between their steps.
//
//   vr::Sequence GameManager::Reward() {
//       co_await vr::WaitRealSeconds{2};
//       ...
//   }
//   startSequence(Reward(), "Reward");
#include "platform/runtime/coroutine.hpp"
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace vr {

class Sequence {
public:
    struct promise_type {
        enum class Wait { None, Scaled, Real, Frame, Until };
        Wait wait = Wait::None;
        double until = 0;          // scaled or real time at which the wait ends
        uint64_t suspendFrame = 0; // a wait never ends in the frame it began
        std::function<bool()> condition;
        std::exception_ptr error;

        Sequence get_return_object() { return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        // Frames come from a pool of recent sizes: a timer's tick starts a
        // sequence every second without asking the heap.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = coro::coroutine_handle<promise_type>;
    // Fills this thread's frame pool ahead of play (the runtime does, as it is made).
    static void makeFramesAhead();

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Sequence() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_{};
};

// Identifies a running sequence so its owner can stop it; empty when the
// sequence could not start.
struct SequenceHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

namespace detail {
void suspendFor(Sequence::promise_type& p, Sequence::promise_type::Wait kind, double seconds);
}

struct WaitSeconds {  // scaled time: stands still at time scale 0
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const {
        detail::suspendFor(h.promise(), Sequence::promise_type::Wait::Scaled, seconds);
    }
    void await_resume() const noexcept {}
};

struct WaitRealSeconds {  // real time: runs on while paused
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const {
        detail::suspendFor(h.promise(), Sequence::promise_type::Wait::Real, seconds);
    }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const {
        detail::suspendFor(h.promise(), Sequence::promise_type::Wait::Frame, 0);
    }
    void await_resume() const noexcept {}
};

struct WaitUntil {  // checked once a frame
    std::function<bool()> condition;
    bool await_ready() const { return condition && condition(); }
    void await_suspend(Sequence::Handle h) const {
        detail::suspendFor(h.promise(), Sequence::promise_type::Wait::Until, 0);
        h.promise().condition = condition;
    }
    void await_resume() const noexcept {}
};

}  // namespace vr
