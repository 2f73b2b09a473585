#pragma once
// A runtime with the house ad network (one-frame latency), a wall clock the
// test drives, and helpers to build an ad manager and read its state.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include "game/ads/admob_manager.hpp"
#include "game/analytics/analytics_tracker.hpp"
#include "platform/analytics/analytics_sdk.hpp"
#include "platform/ads/house_ad_network.hpp"
#include "platform/device/device.hpp"
#include "platform/runtime/log.hpp"
#include "platform/settings/settings.hpp"

namespace vr::game {

struct AdMobManagerProbe {
    const AdMobManager& m;
    bool bannerLoadRequested() const { return m.bannerLoadRequested; }
    bool customBannerVisible() const { return m.customBannerVisible; }
    bool customBannerSuppressed() const { return m.customBannerSuppressed; }
    bool interstitialLoaded() const { return m.interstitialLoaded; }
    bool rewardedLoaded() const { return m.rewardedLoaded; }
    bool suppressAppOpenUntilNextResume() const { return m.suppressAppOpenUntilNextResume; }
    bool consentFlowFinished() const { return m.consentFlowFinished; }
    bool consentAllowsAds() const { return m.consentAllowsAds; }
    bool consentRequested() const { return m.consentRequested; }
    bool sdkInitialized() const { return m.sdkInitialized; }
    bool hasPendingRewardCallbacks() const { return m.pendingRewardCallback || m.pendingRewardFailCallback; }
};

class AdsFixture : public ::testing::Test {
protected:
    explicit AdsFixture(Settings settings = networkSettings()) {
        log::clear();
        net = &ads::HouseAdNetwork::install(rt, settings);
    }

    static Settings networkSettings() {
        Settings s;
        s.adNetwork.latencyFrames = 1;
        s.adNetwork.appOpenGapSeconds = 0;  // the game's own timing rules alone (the network's cap has its own test)
        return s;
    }

    // A manager with the default deployment settings, `setup` applied before it is created.
    AdMobManager* makeManager(const std::function<void(AdMobManager&)>& setup = {}, const char* name = "Ads") {
        AdMobManager* m = rt.create(name)->add<AdMobManager>();
        applyAdManagerSettings(*m, AdManagerSettings{});
        m->utcClock = [this] { return clock; };
        if (setup) setup(*m);
        return m;
    }
    // A manager whose consent flow and SDK set-up have completed.
    AdMobManager* readyManager(const std::function<void(AdMobManager&)>& setup = {}) {
        AdMobManager* m = makeManager(setup);
        frames(4);
        EXPECT_TRUE(AdMobManagerProbe{*m}.sdkInitialized());
        net->clearCalls();
        return m;
    }

    // An analytics tracker on an in-memory analytics SDK; what it sent is in events().
    analytics::AnalyticsSdk& withAnalytics() {
        auto& sdk = analytics::AnalyticsSdk::install(rt, "");
        rt.create("AnalyticsTracker")->add<AnalyticsTracker>();
        return sdk;
    }

    void frames(int n) { rt.runFrames(n); }
    void advanceClock(double seconds) {
        clock += std::chrono::duration_cast<UtcTime::duration>(std::chrono::duration<double>(seconds));
    }

    bool called(const std::string& prefix) const {
        const auto& c = net->calls();
        return std::any_of(c.begin(), c.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    }
    int countCalls(const std::string& prefix) const {
        const auto& c = net->calls();
        return static_cast<int>(
            std::count_if(c.begin(), c.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
    }
    bool loggedExactly(const std::string& line) const {
        const auto& l = log::lines();
        return std::find(l.begin(), l.end(), line) != l.end();
    }

    Runtime rt;
    ads::HouseAdNetwork* net = nullptr;
    UtcTime clock = UtcTime{} + std::chrono::hours(24 * 365 * 50);
};

}  // namespace vr::game
