// Our rebuild of a broadphase tree must make exactly the tree Bullet's own
// top-down rebuild makes: the same shape, child order, leaves and boxes, bit
// for bit, also where many joins weigh the same.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/physics/tree_rebuild.hpp"

namespace vr {
namespace {

struct Box {
    btVector3 lo, hi;
};

void expectSameTree(const btDbvtNode* a, const btDbvtNode* b, const std::string& where) {
    ASSERT_EQ(a == nullptr, b == nullptr) << where;
    if (!a) return;
    ASSERT_EQ(a->isleaf(), b->isleaf()) << where;
    ASSERT_EQ(0, std::memcmp(&a->volume, &b->volume, sizeof a->volume)) << where;
    if (a->isleaf()) {
        ASSERT_EQ(a->data, b->data) << where;
        return;
    }
    ASSERT_EQ(a->childs[0]->parent, a) << where;
    ASSERT_EQ(b->childs[0]->parent, b) << where;
    ASSERT_EQ(b->childs[1]->parent, b) << where;
    expectSameTree(a->childs[0], b->childs[0], where + "0");
    expectSameTree(a->childs[1], b->childs[1], where + "1");
}

std::vector<Box> layout(const std::string& kind, int count) {
    uint32_t seed = static_cast<uint32_t>(count) * 2654435761u + static_cast<uint32_t>(kind.size());
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    std::vector<Box> out;
    for (int i = 0; i < count; ++i) {
        btVector3 c, h;
        if (kind == "scattered") {
            c = {next(-50, 50), next(-5, 5), next(-50, 50)};
            h = {next(0.1f, 3), next(0.1f, 3), next(0.1f, 3)};
        } else if (kind == "course") {  // along a road, in road order
            c = {next(-4, 4), next(0, 1), static_cast<float>(i) * 2.5f};
            h = {next(0.2f, 1), 0.5f, next(0.2f, 1)};
        } else if (kind == "grid") {  // equal boxes on a grid: many joins of equal size
            c = {static_cast<float>(i % 7), 0, static_cast<float>(i / 7)};
            h = {0.5f, 0.5f, 0.5f};
        } else {  // all in one place
            c = {1, 2, 3};
            h = {0.5f, 0.5f, 0.5f};
        }
        out.push_back({c - h, c + h});
    }
    return out;
}

TEST(TreeRebuild, MakesBulletsOwnTopDownTree) {
    for (const char* kind : {"scattered", "course", "grid", "stacked"})
        for (int count : {1, 2, 3, 9, 64, 128, 129, 300, 700})
            for (int below : {128, 8}) {
                const std::string where = std::string(kind) + " of " + std::to_string(count) + ", joined below " +
                                          std::to_string(below) + ": ";
                btDbvt theirs, ours;
                std::vector<int> tags(static_cast<size_t>(count));
                int n = 0;
                for (const Box& b : layout(kind, count)) {
                    void* tag = &tags[static_cast<size_t>(n++)];
                    theirs.insert(btDbvtVolume::FromMM(b.lo, b.hi), tag);
                    ours.insert(btDbvtVolume::FromMM(b.lo, b.hi), tag);
                }
                theirs.optimizeTopDown(below);
                physics::detail::rebuildTopDown(ours, below);
                expectSameTree(theirs.m_root, ours.m_root, where);
                EXPECT_EQ(theirs.m_leaves, ours.m_leaves) << where;
                // Rebuilding again (a balanced tree this time) agrees too.
                theirs.optimizeTopDown(below);
                physics::detail::rebuildTopDown(ours, below);
                expectSameTree(theirs.m_root, ours.m_root, where + "again, ");
            }
}

}  // namespace
}  // namespace vr
