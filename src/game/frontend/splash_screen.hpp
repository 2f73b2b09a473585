#pragma once
// The splash scene's only behaviour: a fixed pause, one chance for an
// app-open ad, a short pause, then the main menu.
#include "platform/runtime/runtime.hpp"

namespace vr::game {

class SplashScreen : public Behaviour {
    VR_CLASS(SplashScreen)

    static constexpr float kFirstWait = 6.0f;   // scaled seconds before the app-open attempt
    static constexpr float kSecondWait = 1.0f;  // scaled seconds after it

    void onStart() override;

private:
    Sequence Splash();
};

}  // namespace vr::game
