#pragma once
// The main menu scene: the canvas with its thirteen panels (home, rider and
// bicycle choice with the shop, family choice, level select with lock covers,
// endless modes, loading, exit, settings, links, rating, cash reward, help,
// failed-video notice), the sound switch, the privacy panel, the preview
// models and the menu's behaviours, wired to each other by name.
//
// Object names tests and scripts use:
//   behaviours  "MainMenu", "UI_Manager", "StoreHandler", "ShareGameLink", "Sound", "PrivacyPolicy"
//   home        "PlayButton" "SettingsButton" "ExitButton" "CashRewardButton" "RateButton" "LinksButton"
//               "ShareButton" "PrivacyButton" "SoundOn" "SoundOff" "CoinsText"
//   selection   "RightBtn" "leftBtn" "ShopHalf" "SteeringHalf" "CombinedObject" "CustomizeRiderButton"
//               "CustomizeBicycleButton" "RiderPage" "BicyclePage" "Character0".."Character4"
//               "Cycle0".."Cycle4" "BuyCharacterButton" "SelectCharacterButton" "CharacterPriceText"
//               "BuyCycleButton" "SelectCycleButton" "CyclePriceText" "RiderPageBack" "BicyclePageBack"
//               "NotEnoughCharacter" "NotEnoughCycle" "tiltBtn" "HandleBtn" "ConfirmButton"
//   family      "LevelsButton" "EndlessButton" (its child 2 is "EndlessLock")
//   levels      "Level1".."Level20", covers "Level2Lock".."Level20Lock"
//   endless     "EndlessOneWay" "EndlessTwoWay" "EndlessTimeAttack" "EndlessBomb" "EndlessRandom"
//   settings    "tilt_toggle" "buttons_toggle"; cash reward "WatchVideoButton" "CashEarned"
#include <array>
#include <string_view>

#include "game/frontend/ui_manager.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::content {

// Panel indices of the menu (the panel controller's list).
enum MenuPanel : int {
    kHomePanel = game::UI_Manager::kHomePanel,
    kSelectionPanel = game::UI_Manager::kSelectionPanel,
    kModePanel = game::UI_Manager::kChosenPanel,
    kLevelSelectPanel = 3,
    kEndlessPanel = 4,
    kLoadingPanel = 5,
    kExitPanel = 6,
    kSettingsPanel = 7,
    kLinksPanel = 8,
    kRatePanel = 9,
    kCashRewardPanel = 10,
    kHelpPanel = 11,
    kRewardFailedPanel = game::UI_Manager::kRewardFailedPanel,
    kMenuPanelCount = 13,
};

inline constexpr int kMenuLevelCount = 20;
inline constexpr int kFirstLevelScene = 6;  // level n is scene kFirstLevelScene + n - 1
inline constexpr int kFirstEndlessScene = 1;
inline constexpr std::array<std::string_view, 4> kEndlessSceneNames = {"Endless OneWay", "Endless TwoWay",
                                                                        "Endless TimeAttack", "Endless Bomb"};

// Shop content: textures "rider_N" / "bicycle_N" and prices by item number.
inline constexpr std::array<int, 5> kRiderPrices = {0, 500, 1000, 1500, 2000};
inline constexpr std::array<int, 5> kBicyclePrices = {0, 400, 800, 1200, 1600};

// Builds the whole menu into the runtime's current scene.
void buildMainMenu(Runtime& rt);
// The splash scene: a title card and the splash behaviour that moves on to the menu.
void buildSplash(Runtime& rt);

}  // namespace vr::content
