/*
 * Checks the pool that serves Bullet's memory in blocks of fixed size classes, from rounding a
 * request up to reusing, reserving and giving back memory. Most tests work through the pool's
 * statistics: they note the count of heap takes, do work the pool should serve by itself, and
 * expect the count unchanged. The live count tells how many blocks are out, and the heap bytes how
 * much memory the pool holds. Tests of the pool alone make their own; the world test uses the
 * shared one and so compares against the count it started with.
 */
#include "platform/physics/bullet_pool.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/physics/physics.hpp"

namespace vr::physics {
namespace {

bool alignedTo(const void* p, size_t a) { return reinterpret_cast<uintptr_t>(p) % a == 0; }

// Above 256 the sizes tried here land on quarter steps between powers of two: 257 goes to 320, 321
// to 384, 513 to 640 and 4097 to 5120. A request for 0 bytes still gets the 16-byte class.
TEST(BlockPool, SizesMapToTheSmallestClassThatHoldsThem) {
    struct Case {
        size_t bytes, classBytes;
    } cases[] = {
        {0, 16},      {1, 16},       {16, 16},      {17, 32},          {255, 256},          {256, 256},
        {257, 320},   {320, 320},    {321, 384},    {512, 512},        {513, 640},          {1000, 1024},
        {4097, 5120}, {40000, 40960}, {(1 << 20) - 1, 1 << 20}, {1 << 20, 1 << 20},
    };
    for (const Case& c : cases) {
        int cls = BlockPool::classOf(c.bytes);
        ASSERT_GE(cls, 0) << c.bytes;
        EXPECT_EQ(BlockPool::classSize(cls), c.classBytes) << c.bytes;
        // The class below must be too small, which proves that the chosen one is the smallest that
        // fits. Class 0 has none below it.
        if (cls > 0) {
            EXPECT_LT(BlockPool::classSize(cls - 1), c.bytes) << c.bytes;
        }
    }
    // One byte over the largest class gives -1, meaning that no class holds the request.
    EXPECT_EQ(BlockPool::classOf((1 << 20) + 1), -1);
    EXPECT_EQ(BlockPool::classOf(BlockPool::kLargest), BlockPool::kClasses - 1);
}

TEST(BlockPool, ReleasedBlocksServeLaterRequestsWithoutTheHeap) {
    BlockPool pool;
    const size_t sizes[] = {8, 48, 200, 700, 3000, 20000};
    std::vector<void*> held;
    for (int round = 0; round < 2; ++round) {
        // Each round holds 300 blocks at once, 50 of each of the six sizes. That sets the peak the
        // churn below must stay within.
        for (int i = 0; i < 300; ++i) held.push_back(pool.allocate(sizes[i % 6]));
        for (void* p : held) pool.release(p);
        held.clear();
    }
    const uint64_t takes = pool.stats().heapTakes;
    // Churn within what was once live: blocks of every size written whole,
    // taken and given back in a shuffled order.
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 300; ++i) {
            // Since 7 leaves 1 when divided by 6, this walks the sizes in turn from a start that
            // shifts each round. It is still 50 of each size, so no class goes above its warmed-up
            // peak.
            size_t n = sizes[(i * 7 + round) % 6];
            void* p = pool.allocate(n);
            ASSERT_TRUE(alignedTo(p, 16));
            // Writing all n bytes would damage any neighbour or bookkeeping that overlapped the
            // block.
            std::memset(p, 0xab, n);
            held.push_back(p);
        }
        // Even places go back first, then odd ones, so blocks return in a different order from the
        // one they were taken in.
        for (size_t i = 0; i < held.size(); i += 2) pool.release(held[i]);
        for (size_t i = 1; i < held.size(); i += 2) pool.release(held[i]);
        held.clear();
    }
    EXPECT_EQ(pool.stats().heapTakes, takes);
    EXPECT_EQ(pool.stats().live, 0u);
}

TEST(BlockPool, LargeAndOverAlignedBlocksGoToTheHeapAndBack) {
    BlockPool pool;
    struct Case {
        size_t bytes, alignment;
    } cases[] = {{BlockPool::kLargest + 1, 16}, {3 << 20, 16}, {100, 64}, {5000, 128}};
    for (const Case& c : cases) {
        const uint64_t takes = pool.stats().heapTakes;
        void* p = pool.allocate(c.bytes, c.alignment);
        EXPECT_TRUE(alignedTo(p, c.alignment)) << c.bytes;
        std::memset(p, 1, c.bytes);
        EXPECT_EQ(pool.stats().heapTakes, takes + 1) << c.bytes;
        EXPECT_GT(pool.stats().heapBytes, c.bytes);
        pool.release(p);
        // Blocks taken straight from the heap go back to it on release and are not kept for reuse.
        EXPECT_EQ(pool.stats().heapBytes, 0u) << c.bytes;
    }
}

TEST(BlockPool, ReserveAheadReadiesRoomBeyondThePeak) {
    BlockPool pool;
    std::vector<void*> held;
    for (int i = 0; i < 400; ++i) held.push_back(pool.allocate(96));
    held.push_back(pool.allocate(9000));
    for (void* p : held) pool.release(p);
    held.clear();
    // Nothing is live at this point, so the reserve has to be worked out from the past peak: 400
    // blocks and a quarter more make the 500 taken below.
    pool.reserveAhead();
    const uint64_t takes = pool.stats().heapTakes;
    for (int i = 0; i < 500; ++i) held.push_back(pool.allocate(96));  // a quarter above the peak
    held.push_back(pool.allocate(9000));
    EXPECT_EQ(pool.stats().heapTakes, takes);
    for (void* p : held) pool.release(p);
}

TEST(BlockPool, ReserveAheadAddsAtMostAChunkBeyondACrowdsPeak) {
    BlockPool pool;
    std::vector<void*> held;
    for (int i = 0; i < 100000; ++i) held.push_back(pool.allocate(32));
    for (void* p : held) pool.release(p);
    held.clear();
    const size_t bytes = pool.stats().heapBytes;
    pool.reserveAhead();
    // A quarter of this peak would be 25,000 blocks of 32 bytes, or 800,000 bytes; the growth may
    // not exceed one largest chunk and 64 bytes.
    EXPECT_LE(pool.stats().heapBytes - bytes, BlockPool::kMaxChunk + 64);
    const uint64_t takes = pool.stats().heapTakes;
    for (int i = 0; i < 101000; ++i) held.push_back(pool.allocate(32));  // the peak is still met, and more
    EXPECT_EQ(pool.stats().heapTakes, takes);
    for (void* p : held) pool.release(p);
}

TEST(BlockPool, TrimGivesEverythingBackOnlyWhenNothingIsLive) {
    BlockPool pool;
    void* a = pool.allocate(64);
    void* b = pool.allocate(5000);
    pool.release(a);
    // One live block is enough to refuse the trim, even though the other has been released.
    EXPECT_FALSE(pool.trim());
    EXPECT_GT(pool.stats().heapBytes, 0u);
    std::memset(b, 2, 5000);  // untouched by the refused trim
    pool.release(b);
    EXPECT_TRUE(pool.trim());
    EXPECT_EQ(pool.stats().heapBytes, 0u);
    void* c = pool.allocate(64);  // grows again after a trim
    EXPECT_NE(c, nullptr);
    pool.release(c);
}

// A death test runs its body in a child process, so the abort does not end the suite, and the text
// is matched against the child's error output.
TEST(BlockPoolDeathTest, ReleasingTwiceStopsWithAMessage) {
    EXPECT_DEATH(
        {
            BlockPool pool;
            void* p = pool.allocate(32);
            pool.release(p);
            pool.release(p);
        },
        "released twice");
}

#if defined(__SANITIZE_ADDRESS__)
// A released block stays in the pool's own memory, so the sanitizer can only object if the pool
// poisons it. The volatile pointer keeps the compiler from dropping the write.
TEST(BlockPoolDeathTest, TheAddressSanitizerSeesAUseAfterRelease) {
    EXPECT_DEATH(
        {
            BlockPool pool;
            auto* p = static_cast<volatile char*>(pool.allocate(32));
            pool.release(const_cast<char*>(p));
            p[3] = 1;
        },
        "use-after-poison");
}
#endif

TEST(BulletPool, AWorldTornDownGivesBackEveryBlockItTook) {
    // The pool is shared by the process and may already have blocks out, so the test compares with
    // this count and not with zero.
    const size_t before = bulletPool().stats().live;
    {
        // The inner scope destroys the runtime and its world before the final count is read.
        Runtime rt;
        physics::install(rt);
        SceneObject* ground = rt.create("ground");
        ground->add<BoxCollider>()->size = {20, 1, 20};
        for (int i = 0; i < 6; ++i) {
            SceneObject* o = rt.create("crate");
            o->setPosition({0.3f * static_cast<float>(i), 1.5f + 1.1f * static_cast<float>(i), 0});
            o->add<BoxCollider>()->size = {1, 1, 1};
            o->add<SphereCollider>()->radius = 0.4f;  // a compound body
            o->add<RigidBody>()->setMass(1);
        }
        for (int i = 0; i < 60; ++i) rt.frame(0.1);
        EXPECT_GT(bulletPool().stats().live, before);  // Bullet's memory comes from the pool
    }
    EXPECT_EQ(bulletPool().stats().live, before);
}

}  // namespace
}  // namespace vr::physics
