/*
 * Flattens a Bullet tree into an array of its leaves, then builds new inner nodes over them from
 * the root down. Large ranges are cut at the centre of their bounds along the axis that divides
 * them most evenly; small ones go to the pairwise joiner. Both steps reorder the same array in
 * place, so the leaf order each one leaves behind shapes the result. Leaf nodes keep their address
 * and data; only inner nodes are freed and made again, through the tree's one spare slot.
 */
#include "platform/physics/tree_rebuild.hpp"

#include <new>
#include <vector>

namespace vr::physics::detail {
namespace {

// The tree's own node bookkeeping: one freed node is kept for the next one made.
btDbvtNode* makeNode(btDbvt& tree, const btDbvtVolume& volume) {
    btDbvtNode* node;
    if (tree.m_free) {
        node = tree.m_free;
        tree.m_free = nullptr;
    } else {
        node = new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
    }
    node->parent = nullptr;
    node->data = nullptr;
    // A null second child is what marks a node as a leaf, and the data pointer shares storage with
    // the first child, so a reused node must have both cleared.
    node->childs[1] = nullptr;
    node->volume = volume;
    return node;
}

void freeNode(btDbvt& tree, btDbvtNode* node) {
    btAlignedFree(tree.m_free);
    tree.m_free = node;
}

// Leaves come out left to right. A node is freed only after both its subtrees, since its child
// pointers are still needed until then.
void fetchLeaves(btDbvt& tree, btDbvtNode* node, std::vector<btDbvtNode*>& leaves) {
    if (node->isinternal()) {
        fetchLeaves(tree, node->childs[0], leaves);
        fetchLeaves(tree, node->childs[1], leaves);
        freeNode(tree, node);
    } else {
        leaves.push_back(node);
    }
}

// The size Bullet weighs a join by: the box's volume plus its edges.
float joinedSize(const btDbvtVolume& a, const btDbvtVolume& b) {
    btDbvtVolume m;
    Merge(a, b, m);
    const btVector3 e = m.Lengths();
    // The edges keep flat boxes comparable: 2 x 3 x 0 weighs 0 + 5 = 5, not 0.
    return e.x() * e.y() * e.z() + e.x() + e.y() + e.z();
}

btDbvtVolume boundsOf(btDbvtNode** leaves, int count) {
    btDbvtVolume v = leaves[0]->volume;
    for (int i = 1; i < count; ++i) Merge(v, leaves[i]->volume, v);
    return v;
}

// A centre exactly on the plane counts as left, matching the tally in topDown.
bool leftOf(const btDbvtNode* node, const btVector3& org, const btVector3& axis) {
    return btDot(axis, node->volume.Center() - org) <= 0;
}

// Partitions in place and returns the number on the left. Order within a side may change: R1 R2 L
// becomes L R2 R1 and returns 1.
int split(btDbvtNode** leaves, int count, const btVector3& org, const btVector3& axis) {
    int begin = 0, end = count;
    for (;;) {
        while (begin != end && leftOf(leaves[begin], org, axis)) ++begin;
        if (begin == end) break;
        while (begin != end && !leftOf(leaves[end - 1], org, axis)) --end;
        if (begin == end) break;
        --end;
        std::swap(leaves[begin], leaves[end]);
        ++begin;
    }
    return begin;
}

// Bullet's join: repeatedly the pair (i < j) of least joined size, the first
// such in the order i, then j, scanned; the joined node takes i's place and
// the last one j's. Each row keeps its least pair (first on a tie), so a
// join looks again only at the rows it touched.
class Joiner {
public:
    // Uses up the array: the joined root ends in leaves[0], and the other slots are left stale.
    void run(btDbvt& tree, btDbvtNode** leaves, int count) {
        n_ = count;
        // The row stride stays at the starting count while the live count shrinks, so cells keep
        // their place.
        size_.assign(static_cast<size_t>(count) * static_cast<size_t>(count), 0);
        best_.assign(static_cast<size_t>(count), {});
        for (int i = 0; i < count; ++i)
            for (int j = i + 1; j < count; ++j) at(i, j) = joinedSize(leaves[i]->volume, leaves[j]->volume);
        for (int i = 0; i < count; ++i) rescan(i, count);
        while (count > 1) {
            int bi = -1;
            float least = SIMD_INFINITY;
            for (int i = 0; i < count; ++i)
                if (best_[static_cast<size_t>(i)].j >= 0 && best_[static_cast<size_t>(i)].size < least) {
                    least = best_[static_cast<size_t>(i)].size;
                    bi = i;
                }
            if (bi < 0) bi = 0, best_[0].j = 1;  // no size to go by (not finite): Bullet's own would fail
            const int i = bi, j = best_[static_cast<size_t>(i)].j, last = count - 1;
            btDbvtNode* a = leaves[i];
            btDbvtNode* b = leaves[j];
            btDbvtNode* p = makeNode(tree, a->volume);
            Merge(a->volume, b->volume, p->volume);
            p->childs[0] = a;
            p->childs[1] = b;
            a->parent = p;
            b->parent = p;
            leaves[i] = p;
            // When j is the last slot this changes nothing, and the slot simply drops out of the
            // live range.
            leaves[j] = leaves[last];
            --count;
            // The last one's sizes move to j's place, then i's are new.
            if (j != last)
                for (int k = 0; k < count; ++k)
                    if (k != j) at(k, j) = at(k, last);
            for (int k = 0; k < count; ++k)
                if (k != i) at(k, i) = joinedSize(leaves[k]->volume, p->volume);
            for (int k = 0; k < count; ++k) {
                Best& r = best_[static_cast<size_t>(k)];
                // A row whose least partner was the last slot is stale too. With five nodes and a
                // join of 1 and 2, slot 4 moves to 2, so the pair (3, 4) now belongs to row 2 as
                // (2, 3).
                if (k == i || k == j || r.j == i || r.j == j || r.j == last) {
                    rescan(k, count);
                    continue;
                }
                // Its least pair is still there; i's and j's new ones may beat it.
                for (int c : {i, j})
                    if (c > k && c < count && (at(k, c) < r.size || (at(k, c) == r.size && c < r.j))) {
                        r.size = at(k, c);
                        r.j = c;
                    }
            }
        }
    }

private:
    struct Best {
        float size = SIMD_INFINITY;
        int j = -1;
    };
    float& at(int a, int b) {
        if (a > b) std::swap(a, b);
        return size_[static_cast<size_t>(a) * static_cast<size_t>(n_) + static_cast<size_t>(b)];
    }
    // Looks only at later columns, so the last live row gets j = -1. The strict comparison keeps
    // the first of equal sizes and passes over NaN and infinity.
    void rescan(int i, int count) {
        Best r;
        for (int j = i + 1; j < count; ++j)
            if (at(i, j) < r.size) r.size = at(i, j), r.j = j;
        best_[static_cast<size_t>(i)] = r;
    }
    int n_ = 0;
    std::vector<float> size_;
    std::vector<Best> best_;
};

// Needs at least one leaf. The returned node's parent is for the caller to set.
btDbvtNode* topDown(btDbvt& tree, btDbvtNode** leaves, int count, int bottomUpBelow, Joiner& joiner) {
    static const btVector3 axes[] = {btVector3(1, 0, 0), btVector3(0, 1, 0), btVector3(0, 0, 1)};
    if (count <= 1) return leaves[0];
    if (count <= bottomUpBelow) {
        joiner.run(tree, leaves, count);
        return leaves[0];
    }
    const btDbvtVolume volume = boundsOf(leaves, count);
    const btVector3 org = volume.Center();
    int splitCount[3][2] = {{0, 0}, {0, 0}, {0, 0}};
    for (int i = 0; i < count; ++i) {
        const btVector3 x = leaves[i]->volume.Center() - org;
        for (int a = 0; a < 3; ++a) ++splitCount[a][btDot(x, axes[a]) > 0 ? 1 : 0];
    }
    // Starting at count lets any axis with leaves on both sides win. Of ten leaves, 7 and 3 on x
    // differ by 4, 5 and 5 on y by 0, so y is taken; a tie keeps the earlier axis.
    int bestAxis = -1, bestMid = count;
    for (int a = 0; a < 3; ++a)
        if (splitCount[a][0] > 0 && splitCount[a][1] > 0) {
            const int mid = static_cast<int>(btFabs(btScalar(splitCount[a][0] - splitCount[a][1])));
            if (mid < bestMid) bestAxis = a, bestMid = mid;
        }
    // With no dividing axis, as when all centres coincide, the array is cut by position: 200
    // leaves give 101 and 99.
    const int partition = bestAxis >= 0 ? split(leaves, count, org, axes[bestAxis]) : count / 2 + 1;
    // Made before its children, so it gets the spare node first.
    btDbvtNode* node = makeNode(tree, volume);
    node->childs[0] = topDown(tree, leaves, partition, bottomUpBelow, joiner);
    node->childs[1] = topDown(tree, leaves + partition, count - partition, bottomUpBelow, joiner);
    // A child that is a single leaf still holds its parent from the old tree until this.
    node->childs[0]->parent = node;
    node->childs[1]->parent = node;
    return node;
}

}  // namespace

void rebuildTopDown(btDbvt& tree, int bottomUpBelow) {
    if (!tree.m_root) return;
    thread_local std::vector<btDbvtNode*> leaves;
    thread_local Joiner joiner;
    leaves.clear();
    // If the root was an inner node it has now been freed, so the tree must not be used until the
    // new root is stored.
    fetchLeaves(tree, tree.m_root, leaves);
    tree.m_root = topDown(tree, leaves.data(), static_cast<int>(leaves.size()), bottomUpBelow, joiner);
}

}  // namespace vr::physics::detail
