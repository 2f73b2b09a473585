#include "platform/physics/bullet_pool.hpp"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/runtime/runtime.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define VR_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VR_POOL_ASAN 1
#endif
#endif
#ifdef VR_POOL_ASAN
#include <sanitizer/asan_interface.h>
#define VR_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VR_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VR_POISON(p, n) ((void)(p), (void)(n))
#define VR_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace vr::physics {

// Sits just before every block handed out: which class it came from, and
// whether it is live (a release of anything else is a fault, stopped here
// rather than left to corrupt a free list).
struct alignas(16) BlockPool::Header {
    Header* next;  // free list link; for a large block, the heap allocation
    uint32_t cls;
    uint32_t state;
};
static_assert(sizeof(BlockPool::Header) == 16);

struct BlockPool::Chunk {
    Chunk* next;
    size_t bytes;
};

namespace {
constexpr uint32_t kLive = 0x4c495645, kFree = 0x46524545;
constexpr uint32_t kLargeClass = 0xffffffff;
constexpr size_t kHeader = sizeof(BlockPool::Header);
constexpr size_t kMinChunk = 16 * 1024;

// Before a large block's header: what to give back to the heap.
struct LargeInfo {
    void* raw;
    size_t bytes;
};

char* alignUp(char* p, size_t a) {
    auto v = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<char*>((v + a - 1) & ~(uintptr_t{a} - 1));
}

[[noreturn]] void badRelease(const void* p) {
    std::fprintf(stderr, "physics memory: block %p released twice or not taken from the pool\n", p);
    std::abort();
}
}  // namespace

int BlockPool::classOf(size_t bytes) {
    if (bytes <= 256) return bytes == 0 ? 0 : static_cast<int>((bytes + 15) / 16) - 1;
    if (bytes > kLargest) return -1;
    int group = static_cast<int>(std::bit_width(bytes - 1)) - 1 - 8;  // (256 << group, 512 << group]
    size_t base = size_t{256} << group, step = base / 4;
    return 16 + 4 * group + static_cast<int>((bytes - base + step - 1) / step) - 1;
}

size_t BlockPool::classSize(int cls) {
    if (cls < 16) return static_cast<size_t>(cls + 1) * 16;
    int group = (cls - 16) / 4, k = (cls - 16) % 4 + 1;
    size_t base = size_t{256} << group;
    return base + base / 4 * static_cast<size_t>(k);
}

void* BlockPool::takeFromHeap(size_t bytes) {
    void* p = ::operator new(bytes);  // the plain one, so a counting allocator sees it
    ++stats_.heapTakes;
    stats_.heapBytes += bytes;
    return p;
}

void BlockPool::giveToHeap(void* p, size_t bytes) {
    stats_.heapBytes -= bytes;
    ::operator delete(p);
}

void BlockPool::grow(int cls, size_t slots) {
    size_t stride = kHeader + classSize(cls);
    size_t bytes = sizeof(Chunk) + 15 + slots * stride;
    char* raw = static_cast<char*>(takeFromHeap(bytes));
    auto* chunk = reinterpret_cast<Chunk*>(raw);
    chunk->next = chunks_;
    chunk->bytes = bytes;
    chunks_ = chunk;
    Class& c = classes_[cls];
    char* slot = alignUp(raw + sizeof(Chunk), 16);
    for (size_t i = 0; i < slots; ++i, slot += stride) {
        auto* h = reinterpret_cast<Header*>(slot);
        h->cls = static_cast<uint32_t>(cls);
        h->state = kFree;
        h->next = nullptr;
        VR_POISON(slot + kHeader, stride - kHeader);
        // The new slots go behind those already free.
        if (c.tail) c.tail->next = h;
        else c.head = h;
        c.tail = h;
    }
    c.capacity += slots;
}

void* BlockPool::allocate(size_t bytes, size_t alignment) {
    int cls = alignment <= 16 ? classOf(bytes) : -1;
    if (cls < 0) {
        size_t a = std::max<size_t>(alignment, 16);
        size_t total = bytes + a + kHeader + sizeof(LargeInfo);
        char* raw = static_cast<char*>(takeFromHeap(total));
        char* payload = alignUp(raw + kHeader + sizeof(LargeInfo), a);
        auto* h = reinterpret_cast<Header*>(payload - kHeader);
        *reinterpret_cast<LargeInfo*>(payload - kHeader - sizeof(LargeInfo)) = {raw, total};
        h->next = nullptr;
        h->cls = kLargeClass;
        h->state = kLive;
        ++stats_.live;
        return payload;
    }
    Class& c = classes_[cls];
    if (!c.head) {
        // Half again what the class holds, so a class that keeps growing
        // grows less and less often.
        size_t stride = kHeader + classSize(cls);
        size_t target = std::clamp(c.capacity * stride / 2, kMinChunk, kMaxChunk);
        grow(cls, std::max<size_t>(1, target / stride));
    }
    Header* h = c.head;
    c.head = h->next;
    if (!c.head) c.tail = nullptr;
    h->state = kLive;
    c.peakLive = std::max(c.peakLive, ++c.live);
    ++stats_.live;
    char* payload = reinterpret_cast<char*>(h) + kHeader;
    VR_UNPOISON(payload, bytes);
    return payload;
}

void BlockPool::release(void* p) {
    if (!p) return;
    auto* h = reinterpret_cast<Header*>(static_cast<char*>(p) - kHeader);
    if (h->state != kLive) badRelease(p);
    h->state = kFree;
    --stats_.live;
    if (h->cls == kLargeClass) {
        LargeInfo info = *reinterpret_cast<LargeInfo*>(static_cast<char*>(p) - kHeader - sizeof(LargeInfo));
        giveToHeap(info.raw, info.bytes);
        return;
    }
    if (h->cls >= static_cast<uint32_t>(kClasses)) badRelease(p);
    Class& c = classes_[h->cls];
    --c.live;
    VR_POISON(p, classSize(static_cast<int>(h->cls)));
    h->next = nullptr;
#ifdef VR_POOL_ASAN
    // Reused last, so a use after release stays poisoned as long as it can.
    if (c.tail) c.tail->next = h;
    else c.head = h;
    c.tail = h;
#else
    h->next = c.head;
    c.head = h;
    if (!c.tail) c.tail = h;
#endif
}

void BlockPool::reserveAhead() {
    for (int cls = 0; cls < kClasses; ++cls) {
        Class& c = classes_[cls];
        if (!c.peakLive) continue;
        size_t extra = (c.peakLive + 3) / 4;
        if (classSize(cls) <= 4096) extra = std::max<size_t>(extra, 8);
        // No more than the largest chunk holds: a peak of a passing crowd
        // (a pool's vehicles made on top of each other, every two touching
        // for a moment) met with a quarter more at every load would touch
        // memory growing with the square of the crowd.
        extra = std::min(extra, std::max<size_t>(1, kMaxChunk / (kHeader + classSize(cls))));
        size_t want = c.peakLive + extra;
        if (c.capacity < want) grow(cls, want - c.capacity);
    }
}

bool BlockPool::trim() {
    if (stats_.live) return false;
    while (chunks_) {
        Chunk* next = chunks_->next;
        size_t bytes = chunks_->bytes;
        VR_UNPOISON(chunks_, bytes);
        giveToHeap(chunks_, bytes);
        chunks_ = next;
    }
    for (Class& c : classes_) {
        c.head = c.tail = nullptr;
        c.capacity = c.live = 0;
    }
    return true;
}

BlockPool::~BlockPool() {
    // Blocks still live would dangle: keep their memory rather than free it under them.
    trim();
}

// ---------------------------------------------------------------- under Bullet

namespace {
void* poolAlloc(size_t bytes, int alignment) { return bulletPool().allocate(bytes, static_cast<size_t>(alignment)); }
void poolFree(void* p) { bulletPool().release(p); }

int g_worlds = 0;
}  // namespace

BlockPool& bulletPool() {
    static BlockPool* pool = new BlockPool;
    return *pool;
}

namespace {
// Before main(): Bullet must not hand back to the pool a block it took elsewhere.
const bool g_installed = [] {
    btAlignedAllocSetCustomAligned(poolAlloc, poolFree);
    return true;
}();
}  // namespace

BulletPoolUse::BulletPoolUse(Runtime& rt) {
    (void)g_installed;
    ++g_worlds;
    rt.sceneLoaded.add([](int) { bulletPool().reserveAhead(); });
}

BulletPoolUse::~BulletPoolUse() {
    if (--g_worlds == 0) bulletPool().trim();
}

}  // namespace vr::physics
