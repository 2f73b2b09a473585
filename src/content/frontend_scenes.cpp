// Provisional entries of the scene table until the scene builders take them
// over: the splash, four empty endless scenes and the main menu.
#include "content/menu_builder.hpp"
#include "content/scene_table.hpp"

namespace vr::content {
namespace {

void buildEmpty(Runtime&) {}

}  // namespace

VR_GAME_SCENE(0, "Splash", buildSplash);
VR_GAME_SCENE(1, std::string(kEndlessSceneNames[0]), buildEmpty);
VR_GAME_SCENE(2, std::string(kEndlessSceneNames[1]), buildEmpty);
VR_GAME_SCENE(3, std::string(kEndlessSceneNames[2]), buildEmpty);
VR_GAME_SCENE(4, std::string(kEndlessSceneNames[3]), buildEmpty);
VR_GAME_SCENE(5, "MainMenu", buildMainMenu);

}  // namespace vr::content
