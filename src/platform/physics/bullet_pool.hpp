#pragma once
// Bullet's memory. Bullet takes and gives back small blocks all through a
// step (broadphase tree nodes, a compound's child algorithms, manifold and
// solver arrays); from the heap that is a few allocations a frame. Under
// Bullet sits a pool instead: size classes, each a free list grown in chunks,
// so freed blocks serve the next request and steady play takes nothing new.
//
// Bullet runs on the main thread only (a single-threaded world; the audio
// thread never touches it), so the pool takes no lock.
#include <cstddef>
#include <cstdint>

namespace vr {
class Runtime;
}

namespace vr::physics {

class BlockPool {
public:
    BlockPool() = default;
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // Alignments above 16 bytes and blocks above kLargest go to the heap
    // one by one (still through the pool, so they are counted).
    static constexpr size_t kLargest = size_t{1} << 20;
    static constexpr size_t kMaxChunk = 256 * 1024;  // the most a class grows by at once

    void* allocate(size_t bytes, size_t alignment = 16);
    void release(void* p);  // nullptr is fine

    // Grows every class already used to have room for a quarter more than
    // the most it ever held live (a chunk more at most): called after a scene
    // load, so the play that follows finds its blocks ready.
    void reserveAhead();
    // Gives every chunk back to the heap when no block is live; false (and
    // nothing done) otherwise.
    bool trim();

    struct Stats {
        uint64_t heapTakes = 0;  // chunks and large blocks taken from the heap, ever
        size_t heapBytes = 0;    // held from the heap now
        size_t live = 0;         // blocks handed out and not yet released
    };
    const Stats& stats() const { return stats_; }

    static constexpr int kClasses = 16 + 12 * 4;  // 16-byte steps to 256, then quarter powers of two
    static int classOf(size_t bytes);             // -1 above kLargest
    static size_t classSize(int cls);

    struct Header;  // before every block
    struct Chunk;

private:
    struct Class {
        Header* head = nullptr;
        Header* tail = nullptr;  // the free list is first-in first-out under the address sanitizer
        size_t capacity = 0, live = 0, peakLive = 0;
    };
    void grow(int cls, size_t slots);
    void* takeFromHeap(size_t bytes);
    void giveToHeap(void* p, size_t bytes);

    Class classes_[kClasses];
    Chunk* chunks_ = nullptr;
    Stats stats_;
};

// The pool under Bullet, made and handed to Bullet before main() runs, so
// no Bullet block can come from one allocator and go back to the other.
// Never destroyed: Bullet objects in static storage may free at exit.
BlockPool& bulletPool();

// One physics world's hold on the pool. When the last world is gone and
// Bullet holds nothing, the pool's memory goes back to the heap. Declare it
// before any Bullet member, so it is made first and destroyed last.
// It also readies the pool after each of the runtime's scene loads.
class BulletPoolUse {
public:
    explicit BulletPoolUse(Runtime& rt);
    ~BulletPoolUse();
    BulletPoolUse(const BulletPoolUse&) = delete;
    BulletPoolUse& operator=(const BulletPoolUse&) = delete;
};

}  // namespace vr::physics
