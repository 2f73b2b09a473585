#include "game/frontend/splash_screen.hpp"

namespace vr::game {

void SplashScreen::onStart() {}
Sequence SplashScreen::Splash() { co_return; }

VR_OPERATIONS(SplashScreen) {}

}  // namespace vr::game
