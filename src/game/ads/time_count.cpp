/*
 * Runs a countdown in onFrame that leads to an interstitial request. The rounded seconds drive it:
 * at kNoticeSeconds the notice's background appears, at 0 an ad is asked for through
 * ShowInterstitialWithTelemetry. ResetTimer restarts the count when the device is offline at
 * either point or when no ad was shown. After a successful show isadshowing blocks further
 * requests until ResetTimer clears it, for example from OnTimedInterstitialClosed.
 */
#include "game/ads/time_count.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "game/ads/admob_manager.hpp"
#include "game/analytics/analytics_tracker.hpp"
#include "game/core/keys.hpp"
#include "platform/audio/audio.hpp"
#include "platform/device/device.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/ui/graphics.hpp"

namespace vr::game {

Ref<TimeCount> TimeCount::instance;
int TimeCount::TimerAdNO = 0;

VR_OPERATIONS(TimeCount) {
    ops.add("ResetTimer", &TimeCount::ResetTimer);
    ops.add("OnTimedInterstitialClosed", &TimeCount::OnTimedInterstitialClosed);
}

namespace {

bool online() { return device::internetReachability() != device::NetworkReachability::NotReachable; }

// At least two digits, the sign in front: 7 -> "07", -3 -> "-03".
std::string twoDigits(int n) {
    std::string digits = std::to_string(std::abs(static_cast<long long>(n)));
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return n < 0 ? "-" + digits : digits;
}

}  // namespace

void TimeCount::onStart() {
    instance = this;
    timerIsRunning = true;
    timeRemaining = kInterval;
    TimerAdNO = 0;
    // The fixed text takes 26 characters and a positive int at most 10 digits, so 48 leaves room
    // without a reallocation.
    telemetry_.reserve(48);
}

void TimeCount::onDestroy() {
    // A newer timer may have taken over the static reference; only its current holder clears it.
    if (instance.get() == this) instance.reset();
}

void TimeCount::onFrame() {
    if (!timerIsRunning || LevelCompleteBool) {
        LevelCompleteBool = false;
        return;
    }
    // Nothing in this branch restarts the count, so it repeats each running frame until ResetTimer
    // sets timeRemaining again.
    if (timeRemaining <= 0) {
        audio::setListenerPaused(true);
        return;
    }
    timeRemaining -= runtime().deltaTime();
    // Rounds to nearest, by default with ties to even: 0.5 gives 0, so the request comes up to
    // half a second before the count runs out, and 5 stands for values between 4.5 and 5.5.
    const int n = static_cast<int>(std::nearbyint(timeRemaining));

    ui::Text* text = AdTimerText->get<ui::Text>();
    if (!text) raise("AdTimerText has no text");
    text->text = twoDigits(n);

    if (n == 0 && !isadshowing) {
        if (online()) {
            // Counted before the outcome is known: if request 1 fails, the next one shown is
            // reported as no = 2.
            ++TimerAdNO;
            isadshowing = true;
            // Built in a kept buffer: the line outgrows a short string's room.
            telemetry_.assign("Timer Ad In Gameplay no = ");
            char digits[16];
            telemetry_.append(digits, std::to_chars(digits, digits + sizeof digits, TimerAdNO).ptr);
            if (ShowInterstitialWithTelemetry(telemetry_)) {
                if (releaseAfterInterstitialClose) listenForClose();
            } else {
                isadshowing = false;
                ResetTimer();
            }
        } else {
            ResetTimer();
        }
    }
    if (n == kNoticeSeconds && !showAdsText) {
        if (online())
            AdTimerTextBG->setActive(true);
        else
            ResetTimer();
    }
}

void TimeCount::ResetTimer() {
    AdTimerTextBG->setActive(false);
    showAdsText = false;
    isadshowing = false;
    timeRemaining = kInterval;
}

bool TimeCount::ShowInterstitialWithTelemetry(const std::string& location) {
    AdMobManager* m = AdMobManager::Instance();
    if (!m) return false;
    if (!m->TryShowInterstitial()) {
        m->LoadInterstitial(false);
        return false;
    }
    if (AnalyticsTracker* t = AnalyticsTracker::instance) t->IntersititalAdmobShown(location);
    return true;
}

void TimeCount::listenForClose() {
    AdMobManager* m = AdMobManager::Instance();
    // A manager already listened to is not added again, or one close would run the callback
    // several times.
    if (!m || closeListenedOn_.get() == m) return;
    closeListenedOn_ = m;
    m->InterstitialClosed.add(this, [this] { OnTimedInterstitialClosed(); });
}

void TimeCount::OnTimedInterstitialClosed() {
    // Closes that come while no timed ad is marked as showing do not restart the count.
    if (!isadshowing) return;
    ResetTimer();
    audio::setListenerPaused(ProgressStore::instance().getInt(keys::Audio, keys::AudioDefault) != 1);
}

}  // namespace vr::game
