#include "game/frontend/main_menu.hpp"

namespace vr::game {

Ref<MainMenu> MainMenu::GlobalRefrence;
bool MainMenu::ShowBikeSelection = false;

MainMenu* MainMenu::instance() { return singleInstance(GlobalRefrence); }

void MainMenu::levels(int) {}
void MainMenu::SelectMode() {}
void MainMenu::SceneLoad_(int) {}
void MainMenu::LoadEndlessScene() {}
void MainMenu::OnExit() {}
void MainMenu::onStart() {}

VR_OPERATIONS(MainMenu) {
    ops.add("levels", &MainMenu::levels);
    ops.add("SelectMode", &MainMenu::SelectMode);
    ops.add("SceneLoad_", &MainMenu::SceneLoad_);
    ops.add("LoadEndlessScene", &MainMenu::LoadEndlessScene);
    ops.add("OnExit", &MainMenu::OnExit);
}

}  // namespace vr::game
