/*
 * Switches full-screen panels by their index in one list and locks or frees the panel buttons
 * together.
 */
#include "game/levels/level_panels.hpp"

namespace vr::game {

void LevelPanels::showOnly(int panel) {
    // Clearing first means the panel shown before need not be known.
    hideAll();
    Refrence[panel]->setActive(true);
}

void LevelPanels::hideAll() {
    for (const auto& p : Refrence) p->setActive(false);
}

void LevelPanels::setButtonsInteractable(bool on) {
    for (const auto& b : Button) b->interactable = on;
}

void LevelPanels::showChildOf(int panel, int child) { Refrence[panel]->child(child)->setActive(true); }

}  // namespace vr::game
