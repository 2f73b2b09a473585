#include "game/endless/player_handler.hpp"

#include "game/endless/game_play_handler.hpp"
#include "game/endless/road_pooling.hpp"
#include "game/riding/bicycle_code.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

Event<PlayerHandler&> PlayerHandler::OnPlayerSpawned;
Event<PlayerHandler&> PlayerHandler::OnPlayerDied;

float PlayerHandler::nearMissAward(int32_t c) { return 100.0f * mathf::clamp(static_cast<float>(c) / 1.5f, 1.0f, 20.0f); }
void PlayerHandler::CheckNearMiss() {}
void PlayerHandler::CheckStatus() {}
void PlayerHandler::EndRun() {}
void PlayerHandler::onCreate() {}
void PlayerHandler::onEnable() {}
void PlayerHandler::onFrame() {}
void PlayerHandler::onPhysicsStep() {}
void PlayerHandler::onContactEnter(const Contact&) {}
void PlayerHandler::sideRay(Vec3, Vec3, float, int, std::string&) {}
bool PlayerHandler::runFailed() const { return false; }

VR_OPERATIONS(PlayerHandler) {
    ops.add("CheckNearMiss", &PlayerHandler::CheckNearMiss);
    ops.add("CheckStatus", &PlayerHandler::CheckStatus);
    ops.add("EndRun", &PlayerHandler::EndRun);
}

}  // namespace vr::game
