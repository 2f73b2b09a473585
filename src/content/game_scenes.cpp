/*
 * Fills the scene table during static initialisation and converts between scene indices and level
 * numbers. Compile-time checks tie the indices here to those the game code uses, so a change to
 * one side alone stops the build.
 */
#include "content/game_scenes.hpp"

#include "content/course.hpp"
#include "content/scene_table.hpp"
#include "game/core/scene_facts.hpp"

namespace vr::content {

std::string levelSceneName(int level) { return "LevelScene " + std::to_string(level); }

int levelOfScene(int sceneIndex) {
    // With level scenes starting at 6, index 6 gives 1 and index 25 gives 20; the menu's 5 gives
    // 0, which is out of range.
    int level = sceneIndex - kFirstLevelScene + 1;
    return level >= 1 && level <= kLevelCount ? level : 0;
}

namespace {

// The table is laid out as the game's code expects it.
static_assert(kSplashScene == game::facts::kSplashScene);
static_assert(kFirstEndlessScene == game::facts::kFirstEndlessScene);
static_assert(kEndlessModeCount == game::facts::kEndlessSceneCount);
static_assert(kMenuScene == game::facts::kMainMenuScene);
static_assert(kFirstLevelScene == game::facts::kFirstLevelScene);
static_assert(kLevelCount == game::facts::kLevelCount && kMenuLevelCount == game::facts::kLevelCount);
static_assert(kFirstEndlessScene + kEndlessModeCount == kMenuScene && kMenuScene + 1 == kFirstLevelScene);

bool registerTable() {
    GameScenes::add({kSplashScene, "Splash", buildSplashScene});
    // The builders run after this loop has ended, so the lambda captures i by value.
    for (int i = 0; i < kEndlessModeCount; ++i)
        GameScenes::add({kFirstEndlessScene + i, std::string(kEndlessSceneNames[static_cast<size_t>(i)]),
                         [i](Runtime& rt) { buildEndlessScene(rt, i); }});
    GameScenes::add({kMenuScene, "MainMenu", buildMainMenu});
    for (int n = 1; n <= kLevelCount; ++n)
        GameScenes::add({levelSceneIndex(n), levelSceneName(n), [n](Runtime& rt) { buildLevelScene(rt, n); }});
    return true;
}

[[maybe_unused]] const bool registered = registerTable();

}  // namespace
}  // namespace vr::content
