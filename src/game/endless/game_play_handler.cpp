#include "game/endless/game_play_handler.hpp"

#include "game/endless/player_handler.hpp"
#include "game/riding/bicycle_code.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

Ref<GamePlayHandler> GamePlayHandler::_instance;
GamePlayHandler* GamePlayHandler::Instance() { return singleInstance(_instance); }

void GamePlayHandler::SpawnCar() {}
Sequence GamePlayHandler::OnGameOver(float delayTime) { co_await WaitRealSeconds{delayTime}; }
void GamePlayHandler::onCreate() {}
void GamePlayHandler::onEnable() {}
void GamePlayHandler::onStart() {}
void GamePlayHandler::onFrame() {}
void GamePlayHandler::onPlayerDied(PlayerHandler&) {}
void GamePlayHandler::onSceneLoaded(int) {}

VR_OPERATIONS(GamePlayHandler) { ops.add("SpawnCar", &GamePlayHandler::SpawnCar); }

}  // namespace vr::game
