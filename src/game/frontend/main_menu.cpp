/*
 * Prepares the device and banner ads when the menu starts, and serves its buttons. Level and mode
 * choices go into the progress store rather than to the next scene directly, so they must be
 * written before the scene that reads them is loaded.
 */
#include "game/frontend/main_menu.hpp"

#include "game/ads/admob_manager.hpp"
#include "game/core/keys.hpp"
#include "game/frontend/ui_manager.hpp"
#include "platform/device/device.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/ui/ui_system.hpp"

namespace vr::game {

Ref<MainMenu> MainMenu::GlobalRefrence;
bool MainMenu::ShowBikeSelection = false;

MainMenu* MainMenu::instance() { return singleInstance(GlobalRefrence); }

void MainMenu::onStart() {
    device::setCursorLocked(false);
    device::setSleepTimeout(device::kNeverSleep);
    if (AdMobManager* ads = AdMobManager::Instance()) {
        ads->ShowBanner();
        ads->HideCustomBanner(true);
    }
}

void MainMenu::levels(int index) {
    ProgressStore::instance().setInt(keys::Levels, index);
    log::info("<b><color=green> Levels </color></b>" + std::to_string(index));
}

void MainMenu::SelectMode() {
    // The family buttons are named for their family ("...Levels...", "...Endless...").
    SceneObject* pressed = ui::UiSystem::of(runtime()).selectedObject();
    if (!pressed) {
        log::warn("MainMenu.SelectMode: no button is selected; \"Mode\" left as it was");
        return;
    }
    // The button's object name is itself the stored value, so renaming a button in the scene
    // changes what gets saved as the mode.
    ProgressStore::instance().setString(keys::Mode, pressed->name);
}

void MainMenu::SceneLoad_(int SceneIndex) { runtime().loadSceneAsync(SceneIndex); }

// The upper bound is excluded: SceneToLoad = 4 draws scene 1, 2 or 3, so it must be at least 2.
void MainMenu::LoadEndlessScene() { runtime().loadScene(random::range(1, SceneToLoad)); }

void MainMenu::OnExit() {
    // Exit still goes ahead when there is no UI manager or it has no audio source.
    if (UI_Manager* menu = UI_Manager::instance(); menu && menu->audio) menu->audio->volume = 0;
    device::quit();
    log::info("<b><color=green>Application.Quit</color></b>");
}

VR_OPERATIONS(MainMenu) {
    ops.add("levels", &MainMenu::levels);
    ops.add("SelectMode", &MainMenu::SelectMode);
    ops.add("SceneLoad_", &MainMenu::SceneLoad_);
    ops.add("LoadEndlessScene", &MainMenu::LoadEndlessScene);
    ops.add("OnExit", &MainMenu::OnExit);
}

}  // namespace vr::game
