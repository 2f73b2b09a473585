#pragma once
// The coin balance ("Score" in the Progress store). Every change is a read,
// an addition and a write of the whole value; a balance near the integer
// limit (a damaged or hand-edited store) saturates instead of wrapping.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/core/keys.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::game {

inline int saturatingAdd(int a, int b) {
    const int64_t sum = int64_t{a} + b;
    return static_cast<int>(
        std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

inline void addToBalance(int coins) {
    ProgressStore& store = ProgressStore::instance();
    store.setInt(keys::Score, saturatingAdd(store.getInt(keys::Score), coins));
}

}  // namespace vr::game
