#pragma once
// The riding code's reach into the level controller: it does not test its
// references, so a missing controller ends the call with the runtime's error.
#include "game/levels/game_manager.hpp"
#include "platform/runtime/handle.hpp"

namespace vr::game {

inline GameManager& levelController() { return *Ref<GameManager>(GameManager::Instance()); }

}  // namespace vr::game
