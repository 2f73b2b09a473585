// The activation window: behaviours whose per-frame call only matters near
// the focus (the rider) are binned by ground cell, so a frame walks the ones
// near it and none of the others, however long the course.
#include <algorithm>
#include <cmath>

#include "platform/runtime/runtime.hpp"

namespace vr {

namespace {

constexpr float kCell = 32;  // metres; a rider crosses one about once a second
// Its x half is INT32_MIN, below the clamp in cellOf, so no real ground cell shares this key.
constexpr int64_t kEverywhere = INT64_MIN;  // the cell of entries that are always near
// Keeps the cast to int32_t defined for huge coordinates and leaves room to add a span to an index
// without overflow.
constexpr double kCellLimit = 1 << 30;

// Packs the x index into the high half and z into the low half: x = -1, z = 40 gives cell (-1, 1).
// Going through uint32_t stops a negative z from spilling its sign bits into the x half.
int64_t cellOf(Vec3 p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.z)) return kEverywhere;
    auto index = [](float v) { return static_cast<int32_t>(std::clamp(std::floor(double{v} / kCell), -kCellLimit, kCellLimit)); };
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(index(p.x))) << 32 |
                                static_cast<uint32_t>(index(p.z)));
}
int32_t cellX(int64_t c) { return static_cast<int32_t>(static_cast<uint64_t>(c) >> 32); }
int32_t cellZ(int64_t c) { return static_cast<int32_t>(static_cast<uint64_t>(c) & 0xffffffffu); }
int64_t cellAt(int32_t x, int32_t z) {
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32 | static_cast<uint32_t>(z));
}

// The least ground distance between any point of cell a and any of cell b.
float cellGap(int64_t a, int64_t b) {
    // Same or adjacent indices give 0; indices 0 and 3 have two whole cells between them, so 64
    // metres.
    auto gap = [](int32_t u, int32_t v) {
        int64_t d = std::abs(int64_t{u} - int64_t{v}) - 1;
        return d > 0 ? static_cast<float>(d) * kCell : 0.0f;
    };
    return std::hypot(gap(cellX(a), cellX(b)), gap(cellZ(a), cellZ(b)));
}

}  // namespace

// Finds the cell's list or makes one, preferring a spare map node whose vector already has
// capacity, so binning a moving object seldom has to allocate.
std::vector<uint32_t>& Runtime::cellList(int64_t cell) {
    if (auto it = cells_.find(cell); it != cells_.end()) return it->second;
    if (spareCells_.empty()) {
        std::vector<uint32_t>& list = cells_[cell];
        list.reserve(16);  // a cell's traffic does not grow it a doubling at a time
        return list;
    }
    auto node = std::move(spareCells_.back());
    spareCells_.pop_back();
    node.key() = cell;
    return cells_.insert(std::move(node)).position->second;
}

void Runtime::keepSpareCells() {
    constexpr int64_t kUnusedCell = INT64_MAX;  // x beyond cellOf's clamp: no object's cell
    // Room for the spares too, so putting them back into the map later need not rehash it.
    cells_.reserve(cells_.size() + kSpareCells);
    while (spareCells_.size() < kSpareCells) {
        // A map node can only be made by inserting, so each one goes in under the unused key and
        // is taken straight out again.
        auto node = cells_.extract(cells_.try_emplace(kUnusedCell).first);
        node.mapped().reserve(16);
        spareCells_.push_back(std::move(node));
    }
}

// Removes an emptied cell and keeps its node; clear leaves the vector's capacity for the next
// user. The iterator is invalid afterwards.
void Runtime::dropCell(decltype(cells_)::iterator it) {
    spareCells_.push_back(cells_.extract(it));
    spareCells_.back().mapped().clear();
}

void Runtime::setFocus(SceneObject* o) {
    focus_ = o;
    nearStale_ = true;
}

void Runtime::joinWindow(Behaviour* b, float reach) {
    uint32_t slot;
    if (freeReach_.empty()) {
        slot = static_cast<uint32_t>(reach_.size());
        reach_.emplace_back();
    } else {
        slot = freeReach_.back();
        freeReach_.pop_back();
    }
    ReachEntry& e = reach_[slot];
    e = {};
    e.b = b;
    e.reach = reach;
    e.cell = kEverywhere;  // until binned, at the next frame's walk
    // Time away counts from joining, so a behaviour first reached later does not get the whole
    // run's time.
    e.leftAt = scaledTime_;
    // Stored one higher than the index, because 0 means not in the window.
    b->reachSlot_ = slot + 1;
    cellList(kEverywhere).push_back(slot);
    maxReach_ = std::max(maxReach_, reach);
    nearStale_ = true;
    b->object_->markReach(SceneObject::kReachSelf);
}

// Undoes joinWindow and frees the slot for reuse. The swap with the last element disturbs the
// list's order, which is harmless because refreshWindow sorts what it collects.
void Runtime::leaveWindow(Behaviour* b) {
    if (!b->reachSlot_) return;
    const uint32_t slot = b->reachSlot_ - 1;
    b->reachSlot_ = 0;
    ReachEntry& e = reach_[slot];
    if (auto it = cells_.find(e.cell); it != cells_.end()) {
        std::vector<uint32_t>& in = it->second;
        if (auto at = std::find(in.begin(), in.end(), slot); at != in.end()) {
            *at = in.back();
            in.pop_back();
        }
        if (in.empty()) dropCell(it);
    }
    // Must happen here: refreshWindow looks up everything in the previous near list by reachSlot_
    // - 1, and that slot number has just been cleared.
    if (e.near) std::erase(near_, b);
    e = {};
    freeReach_.push_back(slot);
    nearStale_ = true;
}

void Runtime::noteReachMove(SceneObject* o) {
    o->reachQueued_ = true;
    reachMoves_.push_back(o);
}

// Moves the object's entries to the cell of its present position, then does the same for marked
// children, whose world positions shift with their parent.
void Runtime::rebin(SceneObject* o) {
    if (o->reachMarks_ & SceneObject::kReachSelf) {
        // A pose the physics layer sees is always kept up to date.
        const int64_t cell = o->transformWatched_ ? kEverywhere : cellOf(o->position());
        for (const auto& b : o->behaviours_) {
            if (!b->reachSlot_) continue;
            ReachEntry& e = reach_[b->reachSlot_ - 1];
            // A move within one cell changes no list and leaves the near list valid.
            if (e.cell == cell) continue;
            if (auto it = cells_.find(e.cell); it != cells_.end()) {
                std::vector<uint32_t>& from = it->second;
                if (auto at = std::find(from.begin(), from.end(), b->reachSlot_ - 1); at != from.end()) {
                    *at = from.back();
                    from.pop_back();
                }
                // Dropped before cellList is called, so the freed node can serve the new cell at
                // once.
                if (from.empty()) dropCell(it);
            }
            cellList(cell).push_back(b->reachSlot_ - 1);
            e.cell = cell;
            nearStale_ = true;
        }
    }
    if (o->reachMarks_ & SceneObject::kReachBelow)
        for (SceneObject* c : o->children_)
            if (c->reachMarks_) rebin(c);
}

// Brings the bins up to date with queued moves, then rebuilds near_ only if a bin, a member or the
// focus cell changed. Entries that entered or left the window have their away time settled at the
// end.
void Runtime::refreshWindow() {
    for (SceneObject* o : reachMoves_) o->reachQueued_ = false;
    for (SceneObject* o : reachMoves_) rebin(o);  // reads poses only: queues nothing more
    reachMoves_.clear();
    if (topUpCells_) {
        topUpCells_ = false;
        keepSpareCells();
    }

    SceneObject* f = focus_.get();
    const int64_t fc = f ? cellOf(f->position()) : kEverywhere;
    // With no focus, or one at a non-finite position, every entry counts as near.
    const bool everywhere = fc == kEverywhere;
    if (everywhere != everywhere_ || (!everywhere && fc != focusCell_)) nearStale_ = true;
    everywhere_ = everywhere;
    focusCell_ = fc;
    if (!nearStale_) return;
    nearStale_ = false;

    // Swapping keeps the previous list for comparison and reuses both vectors' storage.
    oldNear_.swap(near_);
    near_.clear();
    auto take = [&](uint32_t slot) {
        ReachEntry& e = reach_[slot];
        // Marks membership of the new list while near still tells that of the old one, so the
        // loops below need no searching.
        e.taken = true;
        near_.push_back(e.b);
    };
    if (everywhere) {
        for (uint32_t slot = 0; slot < reach_.size(); ++slot)
            if (reach_[slot].b) take(slot);
    } else {
        if (auto it = cells_.find(kEverywhere); it != cells_.end())
            for (uint32_t slot : it->second) take(slot);
        // The extra cell covers the rounding to cells: with a reach of 64, a cell three away has a
        // gap of exactly 64 and still counts.
        const int32_t span = static_cast<int32_t>(std::ceil(maxReach_ / kCell)) + 1;
        const int32_t cx = cellX(fc), cz = cellZ(fc);
        for (int32_t dx = -span; dx <= span; ++dx)
            for (int32_t dz = -span; dz <= span; ++dz) {
                const int64_t cell = cellAt(cx + dx, cz + dz);
                auto it = cells_.find(cell);
                if (it == cells_.end()) continue;
                // Measured between cells, not positions, so an entry may be taken somewhat beyond
                // its reach, but the result holds while both stay in their cells.
                const float gap = cellGap(cell, fc);
                for (uint32_t slot : it->second)
                    if (gap <= reach_[slot].reach) take(slot);
            }
    }
    // Cells are visited in grid order, so creation order has to be restored for the frame calls.
    std::sort(near_.begin(), near_.end(), [](const Behaviour* a, const Behaviour* b) { return a->order_ < b->order_; });

    // The frames away are those after the last frame each was near.
    const double lastFrame = scaledTime_ - deltaTime_;
    for (Behaviour* b : oldNear_) {
        ReachEntry& e = reach_[b->reachSlot_ - 1];
        if (!e.taken) {
            e.near = false;
            e.leftAt = lastFrame;
        }
    }
    for (Behaviour* b : near_) {
        ReachEntry& e = reach_[b->reachSlot_ - 1];
        e.taken = false;
        if (!e.near) {
            e.near = true;
            // Last near at 10 s and back in a frame at 13 s with a delta of 0.02 gives 2.98 s; the
            // current frame's own delta is left out. The max gives 0 to an entry that joined after
            // the last frame.
            b->awayFor_ += static_cast<float>(std::max(0.0, lastFrame - e.leftAt));
        }
    }
    oldNear_.clear();
}

}  // namespace vr
