#include "platform/runtime/sequence.hpp"

#include <array>
#include <new>

namespace vr {
namespace {

// Free coroutine frames by size class (64-byte steps up to 2 KiB), a few of
// each; larger frames go straight to the heap.
constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = 32;
constexpr int kKeptPerClass = 16;

struct FreeBlock {
    FreeBlock* next;
};

struct FramePool {
    std::array<FreeBlock*, kClasses> free{};
    std::array<int, kClasses> count{};
    ~FramePool() {
        for (FreeBlock* b : free)
            while (b) {
                FreeBlock* next = b->next;
                ::operator delete(b);
                b = next;
            }
    }
};

thread_local FramePool g_pool;

std::size_t classOf(std::size_t size) { return (size + kStep - 1) / kStep; }  // 1.. for size > 0

// Frames of the common sizes made ahead: the first sequence of its size
// started mid-ride (a crash's, a finish's) then takes nothing from the heap.
constexpr std::size_t kClassesMadeAhead = 8;  // up to 512 bytes
constexpr int kMadeAheadPerClass = 4;

}  // namespace

void Sequence::makeFramesAhead() {
    for (std::size_t c = 1; c <= kClassesMadeAhead; ++c)
        while (g_pool.count[c - 1] < kMadeAheadPerClass) {
            auto* b = static_cast<FreeBlock*>(::operator new(c * kStep));
            b->next = g_pool.free[c - 1];
            g_pool.free[c - 1] = b;
            ++g_pool.count[c - 1];
        }
}

void* Sequence::promise_type::operator new(std::size_t size) {
    std::size_t c = classOf(size);
    if (c == 0 || c > kClasses) return ::operator new(size);
    if (FreeBlock* b = g_pool.free[c - 1]) {
        g_pool.free[c - 1] = b->next;
        --g_pool.count[c - 1];
        return b;
    }
    return ::operator new(c * kStep);
}

void Sequence::promise_type::operator delete(void* p, std::size_t size) noexcept {
    std::size_t c = classOf(size);
    if (c == 0 || c > kClasses || g_pool.count[c - 1] >= kKeptPerClass) {
        ::operator delete(p);
        return;
    }
    auto* b = static_cast<FreeBlock*>(p);
    b->next = g_pool.free[c - 1];
    g_pool.free[c - 1] = b;
    ++g_pool.count[c - 1];
}

}  // namespace vr
