#pragma once
// The timed gameplay interstitial: counts play time down from 50 s, shows a
// notice for the last five seconds and then asks the ad manager for an
// interstitial when the device is online; starts over when none was shown.
#include <string>

#include "platform/runtime/runtime.hpp"

namespace vr::game {

class TimeCount : public Behaviour {
    VR_CLASS(TimeCount)

    static constexpr float kInterval = 50;  // s of play between two requests
    static constexpr int kNoticeSeconds = 5;

    static Ref<TimeCount> instance;  // registered before the first frame

    float timeRemaining = kInterval;
    bool timerIsRunning = false;
    bool LevelCompleteBool = false;  // set from the scene: skip the next frame's count once
    bool isadshowing = false;
    Ref<SceneObject> AdTimerTextBG;  // background of the notice
    Ref<SceneObject> AdTimerText;    // carries the notice's text
    bool showAdsText = false;

    static int TimerAdNO;  // timed interstitials requested since the scene started

    // Scene wiring: when set, the close of the timed interstitial puts the
    // audio listener back as the sound setting says and restarts the count
    // (otherwise the pause applied after the show lasts for the scene).
    bool releaseAfterInterstitialClose = false;

    void ResetTimer();
    bool ShowInterstitialWithTelemetry(const std::string& location);
    // What the close of a timed interstitial does when wired (see above).
    void OnTimedInterstitialClosed();

    void onStart() override;
    void onFrame() override;
    void onDestroy() override;

private:
    void listenForClose();
    Ref<Behaviour> closeListenedOn_;  // the manager whose close event we listen to
    std::string telemetry_;           // the timed ad's telemetry line
};

}  // namespace vr::game
