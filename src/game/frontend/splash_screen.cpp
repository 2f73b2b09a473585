/*
 * Runs one sequence from the scene's start to the main menu load. Its waits add up to 6 + 1 = 7
 * scaled seconds, and a missing ad manager skips only the ad step.
 */
#include "game/frontend/splash_screen.hpp"

#include "game/ads/admob_manager.hpp"
#include "game/frontend/reports.hpp"
#include "game/frontend/main_menu.hpp"

namespace vr::game {

void SplashScreen::onStart() { startSequence(Splash(), "Splash"); }

Sequence SplashScreen::Splash() {
    co_await WaitSeconds{kFirstWait};
    if (AdMobManager* ads = AdMobManager::Instance()) {
        if (ads->ShowAppOpenAdIfAvailable())
            reports::openAppAdShown();
        else
            ads->LoadAppOpenAd();  // ready for the next launch or resume
    }
    co_await WaitSeconds{kSecondWait};
    runtime().loadScene(MainMenu::kMainMenuScene);
}

VR_OPERATIONS(SplashScreen) {}

}  // namespace vr::game
