/*
 * Turns game events into calls of the analytics SDK and writes a log line for each, whether or not
 * an SDK is installed. The public methods are thin: plain events go through ExtraCustomEvent,
 * level events through reportLevel and full-screen ad impressions through reportAd. These helpers
 * look the SDK up on every call, so nothing is queued here while it is absent. Level events also
 * read eventName, which onStart derives from myType, so onStart has to run before the first of
 * them.
 */
#include "game/analytics/analytics_tracker.hpp"

#include <optional>
#include <string_view>

#include "platform/analytics/analytics_sdk.hpp"
#include "platform/runtime/log.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

using analytics::AdType;
using analytics::AnalyticsSdk;
using analytics::EventParameters;
using analytics::ProgressionStatus;

Ref<AnalyticsTracker> AnalyticsTracker::instance;

namespace {

constexpr const char* kLogPrefix = "Analytics: ";

// The SDK of the runtime the tracker lives in; null when none is installed
// (tools and tests without one just log).
AnalyticsSdk* sdkOf(const Behaviour& b) { return AnalyticsSdk::of(b.runtime()); }

// Called outside the SDK checks, so the log shows events even where none could be sent.
void note(const std::string& what) { log::info(kLogPrefix + what); }

}  // namespace

VR_OPERATIONS(AnalyticsTracker) {
    using T = AnalyticsTracker;
    using One = void (T::*)(const std::string&);
    ops.add("PlayBtnPress", &T::PlayBtnPress);
    ops.add("Rateus", &T::Rateus);
    // The cast picks the one-string overload, as the bare name of an overloaded method is
    // ambiguous here. The forms with a mode name are therefore not registered as operations.
    ops.add("ExtraCustomEvent", static_cast<One>(&T::ExtraCustomEvent));
    ops.add("LevelStarted", static_cast<One>(&T::LevelStarted));
    ops.add("LevelCompleted", static_cast<One>(&T::LevelCompleted));
    ops.add("LevelFailed", static_cast<One>(&T::LevelFailed));
    ops.add("LevelRestarted", static_cast<One>(&T::LevelRestarted));
    ops.add("OpenAppAdmobShown", &T::OpenAppAdmobShown);
    ops.add("OpenAppApplovinShown", &T::OpenAppApplovinShown);
    ops.add("IntersititalAdmobShown", static_cast<One>(&T::IntersititalAdmobShown));
    ops.add("IntersititalThirdNetworkShown", static_cast<One>(&T::IntersititalThirdNetworkShown));
    ops.add("IntersititalApplovinShown", static_cast<One>(&T::IntersititalApplovinShown));
    ops.add("RewardedAdmobShown", static_cast<One>(&T::RewardedAdmobShown));
    ops.add("RewardedThirdNetworkShown", static_cast<One>(&T::RewardedThirdNetworkShown));
    ops.add("RewardedApplovinShown", static_cast<One>(&T::RewardedApplovinShown));
}

// ---------------------------------------------------------------- plain events

void AnalyticsTracker::PlayBtnPress() { ExtraCustomEvent("Play_Pressed"); }

void AnalyticsTracker::Rateus() { ExtraCustomEvent("Rateus_Pressed"); }

// App-open impressions go out as plain custom events rather than through reportAd, so the provider
// is part of the event name and no location is sent. AppOpenAdHandler calls this after a
// successful show.
void AnalyticsTracker::OpenAppAdmobShown() { ExtraCustomEvent("Admob_OpenApp_Displayed"); }

void AnalyticsTracker::OpenAppApplovinShown() { ExtraCustomEvent("Applovin_OpenApp_Displayed"); }

// Sends the name as it comes, without parameters and independent of eventName, so it also works
// before onStart has run.
void AnalyticsTracker::ExtraCustomEvent(const std::string& name) {
    if (AnalyticsSdk* sdk = sdkOf(*this)) sdk->customEvent(name);
    note("custom event " + name);
}

// -------------------------------------------------------------- level progress

namespace {

// The progression event, then the level custom event with its parameters in
// the order the analytics service expects. No status: a restart, which is no
// progression step. No modeName: the one-argument forms.
void reportLevel(const AnalyticsTracker& t, std::optional<ProgressionStatus> status, std::string_view statusText,
                 const std::string* modeName, const std::string& levelNumber, bool characterKey) {
    // Mode "Desert" and level "3" give "Desert_3"; without a mode the stage is just "3". The test
    // is for a null pointer, so an empty mode name still counts as a mode and gives "_3".
    const std::string stage = modeName ? *modeName + "_" + levelNumber : levelNumber;
    AnalyticsSdk* sdk = sdkOf(t);
    // A restart has no status and skips this call, but still sends the custom event below.
    if (sdk && status) sdk->progressionEvent(*status, t.eventName, stage);
    // LevelRestarted("3") yields Character=3, Number=3, Status=Restarted, while
    // LevelRestarted("Desert", "3") yields Mode=Desert, Number=3, Status=Restarted. Number carries
    // the bare level, not the joined stage.
    EventParameters params;
    if (modeName) params.emplace_back("Mode", *modeName);
    if (characterKey) params.emplace_back("Character", levelNumber);
    params.emplace_back("Number", levelNumber);
    params.emplace_back("Status", std::string(statusText));
    if (sdk) sdk->customEvent(t.eventName, params);
    // For a Game3D tracker, a restart of level 3 in mode Desert is logged as "Level Desert_3
    // Restarted".
    note(t.eventName + " " + stage + " " + std::string(statusText));
}

// Takes the status text from the same value as the progression event, so the two events of one
// step cannot disagree.
void reportProgress(const AnalyticsTracker& t, ProgressionStatus status, const std::string* modeName,
                    const std::string& levelNumber) {
    reportLevel(t, status, analytics::progressionName(status), modeName, levelNumber, false);
}

}  // namespace

// The null mode pointer selects the form without a Mode parameter; the progression event and the
// custom event are both sent.
void AnalyticsTracker::LevelStarted(const std::string& levelNumber) {
    reportProgress(*this, ProgressionStatus::Started, nullptr, levelNumber);
}
// The address of the argument is enough, because reportLevel copies the text before the call
// returns.
void AnalyticsTracker::LevelStarted(const std::string& modeName, const std::string& levelNumber) {
    reportProgress(*this, ProgressionStatus::Started, &modeName, levelNumber);
}
void AnalyticsTracker::LevelCompleted(const std::string& levelNumber) {
    reportProgress(*this, ProgressionStatus::Completed, nullptr, levelNumber);
}
void AnalyticsTracker::LevelCompleted(const std::string& modeName, const std::string& levelNumber) {
    reportProgress(*this, ProgressionStatus::Completed, &modeName, levelNumber);
}
// A failure follows the same path as a start or a completion; only the status differs.
void AnalyticsTracker::LevelFailed(const std::string& levelNumber) {
    reportProgress(*this, ProgressionStatus::Failed, nullptr, levelNumber);
}
void AnalyticsTracker::LevelFailed(const std::string& modeName, const std::string& levelNumber) {
    reportProgress(*this, ProgressionStatus::Failed, &modeName, levelNumber);
}

// A restart is no progression step; the one-argument form also names the
// level under "Character", which the dashboards already read.
void AnalyticsTracker::LevelRestarted(const std::string& levelNumber) {
    reportLevel(*this, std::nullopt, "Restarted", nullptr, levelNumber, true);
}

// Unlike the one-argument form, this one leaves out "Character" and sends the mode instead.
void AnalyticsTracker::LevelRestarted(const std::string& modeName, const std::string& levelNumber) {
    reportLevel(*this, std::nullopt, "Restarted", &modeName, levelNumber, false);
}

// ----------------------------------------------------------------- impressions

namespace {

// The type goes to the SDK unchanged and also picks the log word, where anything but Reward reads
// as interstitial. A rewarded Admob ad at "Shop" is logged as "Admob rewarded shown at Shop".
void reportAd(const AnalyticsTracker& t, AdType type, const std::string& location, const char* provider) {
    if (AnalyticsSdk* sdk = sdkOf(t)) sdk->adEvent(type, location, AnalyticsTracker::kAdId, provider);
    note(std::string(provider) + (type == AdType::Reward ? " rewarded" : " interstitial") + " shown at " + location);
}

}  // namespace

// The location is free text from the caller; TimeCount passes its numbered line, such as "Timer Ad
// In Gameplay no = 3". Call this only once an ad has been shown, since nothing here checks it.
void AnalyticsTracker::IntersititalAdmobShown(const std::string& adLocation) {
    reportAd(*this, AdType::Interstitial, adLocation, kAdmobProvider);
}
void AnalyticsTracker::IntersititalThirdNetworkShown(const std::string& adLocation) {
    reportAd(*this, AdType::Interstitial, adLocation, kThirdNetworkProvider);
}
void AnalyticsTracker::IntersititalApplovinShown(const std::string& adLocation) {
    reportAd(*this, AdType::Interstitial, adLocation, kApplovinProvider);
}
// Reports that the ad was shown, which says nothing about whether a reward was earned.
void AnalyticsTracker::RewardedAdmobShown(const std::string& adLocation) {
    reportAd(*this, AdType::Reward, adLocation, kAdmobProvider);
}
void AnalyticsTracker::RewardedThirdNetworkShown(const std::string& adLocation) {
    reportAd(*this, AdType::Reward, adLocation, kThirdNetworkProvider);
}
void AnalyticsTracker::RewardedApplovinShown(const std::string& adLocation) {
    reportAd(*this, AdType::Reward, adLocation, kApplovinProvider);
}

// ---------------------------------------------------------- runtime callbacks

void AnalyticsTracker::onCreate() {
    // Set without looking at an earlier holder, so callers that read the static reference from now
    // on reach this tracker.
    instance = this;
    runtime().keepAcrossLoads(object());
}

// Derives the name that level events use as both progression environment and custom event name. A
// change of myType after this has no effect on them, since the name is not worked out again.
void AnalyticsTracker::onStart() {
    switch (myType) {
        case GameType::Game3D: eventName = "Level"; break;
        case GameType::Game2D: eventName = "Scene"; break;
        default: return;  // a scene value outside the enumeration leaves it unset
    }
    note(std::string("game type ") + (myType == GameType::Game3D ? "Game3D" : "Game2D") + ", level events named " +
         eventName);
}

// Goes the same way as the button events, so quitting is logged even without an SDK.
void AnalyticsTracker::onAppQuit() { ExtraCustomEvent("Game_Quit"); }

}  // namespace vr::game
