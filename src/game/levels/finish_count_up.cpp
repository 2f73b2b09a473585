#include "game/levels/finish_count_up.hpp"

#include <climits>
#include <cmath>

#include "game/core/keys.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::game {

int FinishCountUp::wholeScore(float s) {
    if (!std::isfinite(s)) return 0;
    if (s >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (s <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(s);
}

bool FinishCountUp::rateUsDue(int level) {
    return (level == 4 || level == 8 || level == 12) && ProgressStore::instance().getInt(keys::Rate) == 0;
}

void FinishCountUp::clearStars() {
    for (int i = 0; i < kStarCount; ++i) stars[i]->setActive(false);
}

}  // namespace vr::game
