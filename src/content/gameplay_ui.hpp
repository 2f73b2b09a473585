#pragma once
// The screen of a gameplay scene (levels and endless runs alike): the in-play
// HUD, the on-screen controls panel "VPD-Panel" with the accelerator and the
// steering buttons, the start fade and tutorial overlays, the respawn
// countdown, the level controller's full-screen panels (pause, failure, level
// complete, crash notice, rate-us, reward count), the revive offer, the timed
// interstitial's notice and the level-1 hand pointers. Everything is wired
// into the GameManager, Timer, TimeCount and TutorialManager passed in.
//
// Object names scripts and the autopilot use:
//   HUD        "HUD" "LevelNo" "GameplayScore" "CoinsText" "CollisionText" "HealthBar"
//              "ProgressBar" "TimerBtn" "TimerText" "PauseButton" "BellButton"
//              "InnerViewButton" "OuterViewButton" "SteerButton"
//   controls   "VPD-Panel" "Accelerator" "LeftButton" "RightButton" "HandleBtn" "TiltBtn"
//   panels     "PausePanel" "FailPanel" "LevelCompletePanel" "CrashPanel" "RateUsHandler"
//              "RewardPanel" "RevivePanel" "ControllerPanel" (with "SteerChoice") "Fade" "TutorialPanel"
//   buttons    "ResumeButton" "PauseRestartButton" "PauseMenuButton" "PauseBikeButton"
//              "FailRestartButton" "FailMenuButton" "FailSkipButton"
//              "NextButton" (inside "Next") "CompleteMenuButton" "CompleteRestartButton"
//              "RateNowButton" "RateLaterButton" "Star1".."Star5"
//              "ReviveButton" "ReviveRestartButton" "ReviveMenuButton" "ChooseTilt" "ChooseButtons"
#include <string>

#include "platform/runtime/runtime.hpp"

namespace vr::game {
class GameManager;
class Timer;
class TimeCount;
class TutorialManager;
}  // namespace vr::game

namespace vr::content {

struct GameplayScreen {
    game::GameManager* manager = nullptr;  // on "GameManager"
    game::Timer* timer = nullptr;          // on "GameManager"
    SceneObject* rider = nullptr;          // "rigid_bike"
    SceneObject* canvas = nullptr;         // built: "Canvas"
    SceneObject* startPanel = nullptr;     // built: "StartPanel" (shown by the caller for a held start)
    std::string title = "LEVEL: ";          // the HUD's name of the run until the level controller sets it
};

// Builds the screen into the scene and wires it; `rider` is the bicycle's root.
void buildGameplayScreen(Runtime& rt, GameplayScreen& screen, game::TimeCount* timeCount,
                         game::TutorialManager* tutorial);

}  // namespace vr::content
