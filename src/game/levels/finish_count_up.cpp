/*
 * Supplies the arithmetic and small checks behind the finish panels, from the whole score and step
 * size to the rate-us condition.
 */
#include "game/levels/finish_count_up.hpp"

#include <climits>
#include <cmath>

#include "game/core/keys.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::game {

int FinishCountUp::wholeScore(float s) {
    if (!std::isfinite(s)) return 0;
    // INT_MAX as a float rounds up to 2^31, so >= catches every value too large for the cast
    // below.
    if (s >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (s <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(s);
}

int FinishCountUp::countStride(int count, int stepsPerFrame) {
    const long long steps = static_cast<long long>(kMaxCountFrames) * (stepsPerFrame > 0 ? stepsPerFrame : 1);
    // Rounds up: at 241 steps a frame the limit is 43,380, so a count of 43,381 gets stride 2.
    return count <= steps ? 1 : static_cast<int>((static_cast<long long>(count) + steps - 1) / steps);
}

bool FinishCountUp::rateUsDue(int level) {
    return (level == 4 || level == 8 || level == 12) && ProgressStore::instance().getInt(keys::Rate) == 0;
}

void FinishCountUp::clearStars() {
    for (int i = 0; i < kStarCount; ++i) stars[i]->setActive(false);
}

}  // namespace vr::game
