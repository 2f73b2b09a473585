#include "game/riding/control_hub.hpp"

namespace vr::game {

void keyboardControls::onStart() {}
void keyboardControls::onFrame() {}

}  // namespace vr::game
