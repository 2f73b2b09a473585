#pragma once
// Shows an app-open ad when the player comes back to the game, retrying for
// a short while in real time when none can be shown yet, and preloads one
// when the app goes to the background.
#include "platform/runtime/runtime.hpp"

namespace vr::game {

class AppOpenAdHandler : public Behaviour {
    VR_CLASS(AppOpenAdHandler)

    bool loadOnAwake = true;
    bool loadOnPause = true;
    float resumeShowRetryDuration = 12;  // s, real time
    float resumeShowRetryInterval = 0.5f;  // s, never less than kMinRetryInterval in use

    static constexpr float kMinRetryInterval = 0.1f;

    // Stops a retry in progress; nothing calls it, it is there for the scene.
    void CancelPendingResumeShow();

    void onCreate() override;
    void onDisable() override;
    void onDestroy() override;
    void onAppFocus(bool focused) override;
    void onAppPause(bool paused) override;

    bool retrying() const { return static_cast<bool>(resumeShowRoutine); }
    bool paused() const { return isPaused; }

private:
    void LoadAppOpenIfNeeded();
    bool TryShowAppOpen();
    void HandleResume();
    void StartResumeShowRoutine();
    Sequence ShowAppOpenWhenReady();
    void StopResumeShowRoutine();

    SequenceHandle resumeShowRoutine;  // empty when no retry runs
    bool isPaused = false;
};

}  // namespace vr::game
