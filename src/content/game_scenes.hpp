#pragma once
// The game's scene table:
//
//   0      "Splash"            title card; the managers that live for the whole launch
//   1..4   "Endless OneWay", "Endless TwoWay", "Endless TimeAttack", "Endless Bomb"
//   5      "MainMenu"
//   6..25  "LevelScene 1" .. "LevelScene 20": scene 5 + n holds level n
//
// Level scenes come in four environments (meadow, city, desert, night) set
// by each course file. "Next" after level n loads the scene of level n + 1
// (GameManager.NextToLoad); level 20 is the last.
#include <string>

#include "content/menu_builder.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::content {

inline constexpr int kSplashScene = 0;
inline constexpr int kMenuScene = 5;
inline constexpr int kEndlessModeCount = 4;

constexpr int levelSceneIndex(int level) { return kFirstLevelScene + level - 1; }
std::string levelSceneName(int level);  // "LevelScene 7"
// The level a level scene holds, or 0 when the index is not a level scene.
int levelOfScene(int sceneIndex);

// Builders, for tests that build a scene into a runtime of their own.
void buildSplashScene(Runtime& rt);
void buildLevelScene(Runtime& rt, int level);
void buildEndlessScene(Runtime& rt, int modeIndex);

}  // namespace vr::content
