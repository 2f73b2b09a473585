/*
 * Shows the coin balance and swaps cameras, buttons and effects between two views.
 */
#include "game/levels/level_hud.hpp"

#include <string>

namespace vr::game {

void LevelHud::showBalance(int coins) {
    const std::string text = ":" + std::to_string(coins);
    for (const auto& t : Texts) t->text = text;
}

void LevelHud::showView(int view) {
    // The view must be 0 or 1: 1 - view turns 0 into 1 and 1 into 0.
    const int other = 1 - view;
    CameraView[view]->object()->setActive(true);
    CameraView[other]->object()->setActive(false);
    CameraButtons[other]->setActive(true);
    CameraButtons[view]->setActive(false);
}

void LevelHud::showEffectsOf(int view) {
    effectsPartical[view]->setActive(true);
    effectsPartical[1 - view]->setActive(false);
}

}  // namespace vr::game
