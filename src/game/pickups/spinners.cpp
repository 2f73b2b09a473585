#include "game/pickups/spinners.hpp"

#include "platform/runtime/runtime.hpp"

namespace vr::game {

void RotateBehaviour::onFrame() { object()->rotate(RotationAmount * runtime().deltaTime(), Space::Self); }

void RotateG::onFrame() { object()->rotate(RotationAmount * runtime().deltaTime(), Space::Self); }

}  // namespace vr::game
