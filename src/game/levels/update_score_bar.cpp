#include "game/levels/update_score_bar.hpp"

#include "game/levels/game_manager.hpp"

namespace vr::game {

void UpdateScoreBar::ScoreBar() {
    if (GameManager* gm = GameManager::Instance()) gm->ScoreBarUpdate();
}

VR_OPERATIONS(UpdateScoreBar) { ops.add("ScoreBar", &UpdateScoreBar::ScoreBar); }

}  // namespace vr::game
