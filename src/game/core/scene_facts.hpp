#pragma once
// Facts about the scene table and the levels that game code relies on, in
// one place. The content layer builds the table to match (it checks these
// at compile time), so a change here is a change to the game's scenes.
namespace vr::game::facts {

inline constexpr int kSplashScene = 0;
inline constexpr int kFirstEndlessScene = 1;  // also "home": the first endless scene
inline constexpr int kEndlessSceneCount = 4;  // OneWay, TwoWay, TimeAttack, Bomb
inline constexpr int kMainMenuScene = 5;
inline constexpr int kFirstLevelScene = 6;  // level n is scene kFirstLevelScene + n - 1
inline constexpr int kLevelCount = 20;
inline constexpr int kLastLevel = kLevelCount;  // its "Next" goes nowhere

// Levels 3 and 9 open on a start panel that releases the rider.
constexpr bool heldAtStart(int level) { return level == 3 || level == 9; }
// Levels 5 and 13 lay the bonus road kinds.
constexpr bool bonusRoadLevel(int level) { return level == 5 || level == 13; }

// The gameplay scene's full-screen panels (GameManager.Refrence), by index.
enum Panel : int {
    kPausePanel = 0,
    kFailurePanel = 1,
    kCompletePanel = 2,
    kUnusedPanel = 3,
    kCrashPanel = 4,  // the vehicle-hit notice
    kRateUsPanel = 5,
    kRewardPanel = 6,
    kPanelCount = 7,
};

}  // namespace vr::game::facts
