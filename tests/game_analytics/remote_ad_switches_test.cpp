/*
 * Checks how remotely configured text values switch ad placements on and off. The component waits
 * for a reachable network to start the SDK, and a repeating pass, at 2 s and then every 17 s,
 * registers for the values once the SDK is up. Until then every placement is allowed, whatever the
 * scene or the SDK holds. The tests set remote values first, then create the component and run
 * time past the pass they need.
 */
#include "game/analytics/remote_ad_switches.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/analytics/analytics_sdk.hpp"
#include "platform/device/device.hpp"

namespace vr::game {
namespace {

class RemoteAdSwitchesTest : public ::testing::Test {
protected:
    // rt is declared before sdk, so it is already constructed when the SDK is installed on it and
    // the reference is bound.
    RemoteAdSwitchesTest() : sdk(analytics::AnalyticsSdk::install(rt, "")) {}

    // A second instance destroys its own object, so the returned pointer is good to use just for
    // the first one alive.
    RemoteAdSwitches* makeSwitches(const char* name = "Remote") {
        auto* s = rt.create(name)->add<RemoteAdSwitches>();
        rt.runFrames(1);
        return s;
    }
    void remote(const char* key, const char* value) { sdk.setRemoteValue(key, value); }
    void seconds(double s) { rt.runSeconds(s, 20); }
    void setNetwork(device::NetworkReachability r) { device::Device::of(rt).setReachability(r); }

    // The five lower-case queries, in the order of the keys.
    static std::array<bool, 5> answers(const RemoteAdSwitches& s) {
        return {s.returnBannerRightState(), s.returnBannerLeftState(), s.returnCustomBannerState(),
                s.returnInterstitial(), s.returnOpenApp()};
    }
    static constexpr std::array<bool, 5> kAllOn{true, true, true, true, true};

    Runtime rt;
    analytics::AnalyticsSdk& sdk;
};

TEST_F(RemoteAdSwitchesTest, EverythingIsAllowedUntilValuesArrive) {
    setNetwork(device::NetworkReachability::NotReachable);
    auto* s = rt.create("Remote")->add<RemoteAdSwitches>();
    s->BannerHandlerRight = s->BannerHandlerLeft = s->CustomBannerHandler = s->InterstitialHandler =
        s->OpenAppHandler = "false";  // scene values never count
    for (const char* key : {RemoteAdSwitches::kBannerRightKey, RemoteAdSwitches::kBannerLeftKey,
                            RemoteAdSwitches::kCustomBannerKey, RemoteAdSwitches::kInterstitialKey,
                            RemoteAdSwitches::kOpenAppKey})
        remote(key, "false");
    rt.runFrames(1);
    EXPECT_EQ(s->InterstitialHandler, "true");
    // Long enough for the passes at 2, 19 and 36 s, each of which finds the SDK not started.
    seconds(40);
    EXPECT_FALSE(sdk.isInitialized());
    EXPECT_FALSE(s->connectionBuild);
    EXPECT_EQ(answers(*s), kAllOn);
    EXPECT_TRUE(s->ReturnBannerState() && s->ReturnCustomBannerState() && s->ReturnInterstitialState() &&
                s->ReturnAppOpenState());
}

TEST_F(RemoteAdSwitchesTest, ArrivedValuesTurnPlacementsOffUnlessExactlyTrue) {
    struct Case {
        const char* right;
        const char* left;
        const char* interstitial;
        bool banner;
        bool interstitialOn;
    };
    // Any text other than exactly "true" switches a placement off, including other capitals and
    // surrounding spaces. The banner answer is on when at least one side is: "false" with "true"
    // gives on, "false" with "0" gives off.
    const Case cases[] = {
        {"true", "true", "true", true, true},     {"false", "true", "True", true, false},
        {"true", "no", "TRUE", true, false},      {"false", "0", " true", false, false},
        {"", "False", "true ", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.right) + "/" + c.left + "/" + c.interstitial);
        // A runtime for each case keeps the remote values and the single live instance of one case
        // out of the next.
        Runtime local;
        auto& localSdk = analytics::AnalyticsSdk::install(local, "");
        localSdk.setRemoteValue(RemoteAdSwitches::kBannerRightKey, c.right);
        localSdk.setRemoteValue(RemoteAdSwitches::kBannerLeftKey, c.left);
        localSdk.setRemoteValue(RemoteAdSwitches::kInterstitialKey, c.interstitial);
        auto* s = local.create("Remote")->add<RemoteAdSwitches>();
        // Half a second past the first pass at 2 s, so the values have been registered and read.
        local.runSeconds(2.5, 20);
        ASSERT_TRUE(s->connectionBuild);
        EXPECT_EQ(s->ReturnBannerState(), c.banner);
        EXPECT_EQ(s->returnInterstitial(), c.interstitialOn);
        // Keys that did not arrive read as "true".
        EXPECT_TRUE(s->returnCustomBannerState());
        EXPECT_TRUE(s->returnOpenApp());
    }
}

TEST_F(RemoteAdSwitchesTest, RemoteConfigOffAllowsEverything) {
    remote(RemoteAdSwitches::kBannerRightKey, "false");
    remote(RemoteAdSwitches::kBannerLeftKey, "false");
    remote(RemoteAdSwitches::kInterstitialKey, "false");
    remote(RemoteAdSwitches::kOpenAppKey, "false");
    remote(RemoteAdSwitches::kCustomBannerKey, "false");
    auto* s = rt.create("Remote")->add<RemoteAdSwitches>();
    // The values still arrive and are stored, as the "false" below shows; the flag makes the
    // queries ignore them.
    s->isUsingRemoteConfig = false;
    seconds(2.5);
    EXPECT_TRUE(s->connectionBuild);
    EXPECT_EQ(s->InterstitialHandler, "false");
    EXPECT_EQ(answers(*s), kAllOn);
}

TEST_F(RemoteAdSwitchesTest, SecondInstanceDestroysItsOwnObject) {
    auto* first = makeSwitches("First");
    makeSwitches("Second");
    // Gives the destruction a frame to finish. The lookup below includes inactive objects, so it
    // tells a destroyed object from one that was just switched off.
    rt.runFrames(1);
    EXPECT_EQ(RemoteAdSwitches::instance.get(), first);
    EXPECT_EQ(rt.findIncludingInactive("Second"), nullptr);
    EXPECT_TRUE(first->object()->keepAcrossLoads());
}

TEST_F(RemoteAdSwitchesTest, StartsTheSdkWhenTheNetworkBecomesReachableAndRetriesEvery17Seconds) {
    setNetwork(device::NetworkReachability::NotReachable);
    remote(RemoteAdSwitches::kInterstitialKey, "false");
    auto* s = makeSwitches();
    seconds(5);
    EXPECT_FALSE(sdk.isInitialized());

    setNetwork(device::NetworkReachability::ReachableViaCarrierDataNetwork);
    rt.runFrames(1);
    // A started SDK is not enough: the values stay unread until the next pass, so the interstitial
    // remains allowed although its remote value is already "false".
    EXPECT_TRUE(sdk.isInitialized());  // asked for in the first reachable frame

    // The first pass found no SDK at 2 s; the next pass registers at 19 s.
    seconds(18.9 - rt.time());
    EXPECT_FALSE(s->connectionBuild);
    EXPECT_TRUE(s->returnInterstitial());
    seconds(0.3);
    EXPECT_TRUE(s->connectionBuild);
    EXPECT_FALSE(s->returnInterstitial());
    EXPECT_EQ(rt.sequenceCount(), 0u);  // no more passes

    // A later update refreshes the values.
    remote(RemoteAdSwitches::kInterstitialKey, "true");
    // The registration made by the pass stays in place, so a new delivery reaches the component
    // with no pass running.
    sdk.deliverRemoteConfig();
    rt.runFrames(1);
    EXPECT_TRUE(s->returnInterstitial());
}

}  // namespace
}  // namespace vr::game
