#pragma once
// The scene table: the game's scenes in index order (0 "Splash", 1..4 the
// endless scenes, 5 "MainMenu", 6.. the level scenes), then the fixture
// scenes that tests and scenario scripts load by name.
#include <string>

#include "platform/runtime/registry.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::content {

struct GameScene {
    int index;  // position in the table; the registered set must be 0..n-1 with no gaps
    std::string name;
    SceneBuilder build;
};

struct FixtureScene {
    std::string name;
    SceneBuilder build;
};

using GameScenes = Registry<GameScene>;
using FixtureScenes = Registry<FixtureScene>;

// Adds every registered scene to the runtime: game scenes by index, then
// fixtures in name order. Logs and skips a gap or duplicate in the indices.
void registerScenes(Runtime& rt);

}  // namespace vr::content

// At namespace scope in a .cpp:
//   VR_GAME_SCENE(5, "MainMenu", buildMainMenu);
//   VR_FIXTURE_SCENE("Fixture Road", buildFixtureRoad);
#define VR_GAME_SCENE(INDEX, NAME, BUILD) \
    VR_REGISTER(::vr::content::GameScenes, ::vr::content::GameScene{INDEX, NAME, BUILD})
#define VR_FIXTURE_SCENE(NAME, BUILD) \
    VR_REGISTER(::vr::content::FixtureScenes, ::vr::content::FixtureScene{NAME, BUILD})
