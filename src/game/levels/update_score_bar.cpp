/*
 * Passes the ScoreBar operation on to the running level's balance count-up, if a level is running.
 */
#include "game/levels/update_score_bar.hpp"

#include "game/core/level_api.hpp"

namespace vr::game {

void UpdateScoreBar::ScoreBar() {
    if (LevelApi level = runningLevel()) level.countUpBalance();
}

VR_OPERATIONS(UpdateScoreBar) { ops.add("ScoreBar", &UpdateScoreBar::ScoreBar); }

}  // namespace vr::game
