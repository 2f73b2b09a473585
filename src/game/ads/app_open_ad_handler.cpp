/*
 * Tries to show an app-open ad whenever the app leaves pause or regains focus, and falls back to a
 * timed retry when that first try fails. Both callbacks go through HandleResume, while pause,
 * focus loss, disabling, destruction and the scene operation end in StopResumeShowRoutine. The
 * shared handle keeps retries to one at a time, so the old one is stopped before another starts.
 */
#include "game/ads/app_open_ad_handler.hpp"

#include <cmath>

#include "game/ads/admob_manager.hpp"
#include "game/analytics/analytics_tracker.hpp"

namespace vr::game {

VR_OPERATIONS(AppOpenAdHandler) { ops.add("CancelPendingResumeShow", &AppOpenAdHandler::CancelPendingResumeShow); }

void AppOpenAdHandler::onCreate() {
    runtime().keepAcrossLoads(object());
    if (loadOnAwake) LoadAppOpenIfNeeded();
}

void AppOpenAdHandler::onDisable() { StopResumeShowRoutine(); }
void AppOpenAdHandler::onDestroy() { StopResumeShowRoutine(); }

void AppOpenAdHandler::onAppPause(bool paused) {
    isPaused = paused;
    if (!paused) {
        HandleResume();
        return;
    }
    StopResumeShowRoutine();
    if (loadOnPause) LoadAppOpenIfNeeded();
}

void AppOpenAdHandler::onAppFocus(bool focused) {
    if (focused)
        HandleResume();
    else
        StopResumeShowRoutine();
}

void AppOpenAdHandler::CancelPendingResumeShow() { StopResumeShowRoutine(); }

void AppOpenAdHandler::StopResumeShowRoutine() {
    if (!resumeShowRoutine) return;
    stopSequence(resumeShowRoutine);
    resumeShowRoutine = {};
}

void AppOpenAdHandler::LoadAppOpenIfNeeded() {
    AdMobManager* m = AdMobManager::Instance();
    if (m && !m->HasAppOpenAdLoaded()) m->LoadAppOpenAd();
}

bool AppOpenAdHandler::TryShowAppOpen() {
    AdMobManager* m = AdMobManager::Instance();
    if (!m || !m->ShowAppOpenAdIfAvailable()) return false;
    // The impression is reported only after the manager has said that an ad was shown.
    if (AnalyticsTracker* t = AnalyticsTracker::instance) t->OpenAppAdmobShown();
    return true;
}

// One return to the app may bring both the pause and the focus callback, so a retry begun by the
// first is dropped before the second tries.
void AppOpenAdHandler::HandleResume() {
    StopResumeShowRoutine();
    if (!TryShowAppOpen()) StartResumeShowRoutine();
}

void AppOpenAdHandler::StartResumeShowRoutine() {
    StopResumeShowRoutine();
    resumeShowRoutine = startSequence(ShowAppOpenWhenReady(), "ShowAppOpenWhenReady");
}

Sequence AppOpenAdHandler::ShowAppOpenWhenReady() {
    float elapsed = 0;
    bool loadRequested = false;
    // A zero, negative or unreadable interval in the scene would spin.
    const float interval = resumeShowRetryInterval >= kMinRetryInterval ? resumeShowRetryInterval : kMinRetryInterval;
    for (;;) {
        // With 12 s and 0.5 s the tries fall at counted times 0 to 11.5, 24 in all. A duration of
        // zero or NaN ends the loop before any try.
        if (isPaused || !(elapsed < resumeShowRetryDuration) || TryShowAppOpen()) {
            resumeShowRoutine = {};
            co_return;
        }
        // One load check per run; while there is no manager the flag stays false, so later passes
        // look again.
        if (!loadRequested) {
            if (AdMobManager* m = AdMobManager::Instance()) {
                if (!m->HasAppOpenAdLoaded()) m->LoadAppOpenAd();
                loadRequested = true;
            }
        }
        co_await WaitRealSeconds{interval};
        elapsed += interval;
    }
}

}  // namespace vr::game
