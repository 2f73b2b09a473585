#pragma once
// The main menu's scene loading and the storing of the play family and level
// that the gameplay scene reads back.
#include "game/core/scene_facts.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

class MainMenu : public Behaviour {
    VR_CLASS(MainMenu)

    static constexpr int kMainMenuScene = facts::kMainMenuScene;

    static Ref<MainMenu> GlobalRefrence;
    // Set by a level's "BikeSelection" command; the menu then opens on its
    // selection panel. Never cleared during a run of the app.
    static bool ShowBikeSelection;
    int SceneToLoad = 0;  // exclusive upper bound of the endless scenes drawn at random (from 1)

    static MainMenu* instance();

    // Scene-bound operations.
    void levels(int index);       // "Levels" := the level button's number
    void SelectMode();            // "Mode" := name of the button just pressed
    void SceneLoad_(int SceneIndex);
    void LoadEndlessScene();      // immediately, a scene drawn from 1..SceneToLoad-1
    void OnExit();

    void onStart() override;
};

}  // namespace vr::game
