#pragma once
// The gameplay scene's full-screen panels, one on screen at a time, and the
// panel buttons locked while a command runs. Part of GameManager: the field
// names are the scene's.
#include "game/core/scene_facts.hpp"
#include "platform/runtime/object.hpp"
#include "platform/ui/controls.hpp"

namespace vr::game {

struct LevelPanels {
    List<Ref<SceneObject>> Refrence;  // the panels, by facts::Panel
    Ref<SceneObject> RevivePanal;     // the revive offer, over the others
    Ref<SceneObject> nextbutton;      // level-complete panel's next-level button
    List<Ref<ui::Button>> Button;     // panel buttons locked while a command runs

    void showOnly(int panel);  // that panel on, every other off
    void hideAll();
    void setButtonsInteractable(bool on);
    // Shows child `child` of `panel` (the extra line of the later levels).
    void showChildOf(int panel, int child);
};

}  // namespace vr::game
