#include "content/game_scenes.hpp"

#include "content/course.hpp"
#include "content/scene_table.hpp"

namespace vr::content {

std::string levelSceneName(int level) { return "LevelScene " + std::to_string(level); }

int levelOfScene(int sceneIndex) {
    int level = sceneIndex - kFirstLevelScene + 1;
    return level >= 1 && level <= kLevelCount ? level : 0;
}

namespace {

bool registerTable() {
    GameScenes::add({kSplashScene, "Splash", buildSplashScene});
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
