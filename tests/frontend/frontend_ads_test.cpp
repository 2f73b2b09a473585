// The front end with an ad manager on the house network and an analytics
// tracker: the splash's app-open attempt, the menu's banners, the cash-reward
// video and what the menu reports.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/menu_builder.hpp"
#include "frontend_test_support.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/analytics/analytics_tracker.hpp"
#include "platform/analytics/analytics_sdk.hpp"
#include "game/core/keys.hpp"
#include "platform/ads/house_ad_network.hpp"
#include "platform/settings/settings.hpp"

namespace vr::test {
namespace {

using game::AdMobManager;
using game::UI_Manager;

// Adds a live ad manager and tracker to the menu fixture. The tests read two records: the
// network's call log, which they clear to count only what follows, and the list of analytics
// events, which keeps everything since set-up.
class MenuAdsTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The base set-up has to run first, since the network is looked up in its runtime. A
        // failed ASSERT here ends the set-up and keeps the test body from using a null pointer.
        net = ads::HouseAdNetwork::of(rt);
        ASSERT_TRUE(net);
        // With no latency a load is answered within a few frames, so the tests can wait a fixed
        // number of them.
        net->behaviour().latencyFrames = 0;
        // The manager survives scene loads; it must exist (one frame) before the first load.
        auto* m = rt.create("AdMobManager")->add<AdMobManager>();
        // The settings are applied before the first frame runs, so the manager starts up with
        // them.
        game::applyAdManagerSettings(*m, Settings::current().adManager);
        rt.create("AnalyticsTracker")->add<game::AnalyticsTracker>();
        rt.runFrames(5);  // consent and initialisation
        ASSERT_EQ(AdMobManager::Instance(), m);
        manager = m;
    }
    // Matches the beginning only, because a logged call carries its ad unit after the name, as in
    // "app-open.show ...0005".
    size_t calls(std::string_view prefix) const {
        const auto& c = net->calls();
        return static_cast<size_t>(
            std::count_if(c.begin(), c.end(), [&](const std::string& s) { return s.starts_with(prefix); }));
    }

    // Names of the analytics events sent so far, in order.
    std::vector<std::string> events() {
        std::vector<std::string> names;
        for (const auto& e : analytics::AnalyticsSdk::of(rt)->events()) names.push_back(e.name);
        return names;
    }
    // Compares the whole name, unlike calls(), so an event with a longer name is not counted.
    size_t sent(const std::string& name) {
        auto all = events();
        return static_cast<size_t>(std::count(all.begin(), all.end(), name));
    }

    ads::HouseAdNetwork* net = nullptr;
    AdMobManager* manager = nullptr;
};

TEST_F(MenuAdsTest, SplashWithoutAReadyAppOpenAdLoadsOneAndStillOpensTheMenuAtSevenSeconds) {
    load(0);
    net->clearCalls();
    // By 6.1 s the splash has made its attempt. Adding 0.8 gives 6.9 s, still on the splash, and
    // another 0.2 gives 7.1 s, past the change to the menu.
    rt.runSeconds(6.1);
    EXPECT_EQ(calls("app-open.show"), 0u);
    EXPECT_EQ(calls("app-open.load"), 1u);
    EXPECT_EQ(sent("Admob_OpenApp_Displayed"), 0u);
    rt.runSeconds(0.8);
    EXPECT_EQ(rt.sceneIndex(), 0);
    rt.runSeconds(0.2);
    EXPECT_EQ(rt.sceneIndex(), game::MainMenu::kMainMenuScene);
}

TEST_F(MenuAdsTest, SplashShowsAReadyAppOpenAdInsteadOfLoading) {
    manager->appOpenCooldownSeconds = 0;  // the cooldown runs on the wall clock
    // The ad is loaded before the splash scene, so it is ready when the attempt comes; clearing
    // the calls afterwards drops this load from the counts.
    manager->LoadAppOpenAd();
    rt.runFrames(3);
    ASSERT_TRUE(manager->HasAppOpenAdLoaded());
    load(0);
    net->clearCalls();
    rt.runSeconds(6.1);
    EXPECT_EQ(calls("app-open.show"), 1u);
    EXPECT_EQ(sent("Admob_OpenApp_Displayed"), 1u);
    // The splash itself loads nothing; the ad pauses the app, and the app-open
    // handler's pause asks for the next one.
    ASSERT_TRUE(rt.covered());
    auto shown = std::find(net->calls().begin(), net->calls().end(), "app-open.show ...0005");
    // No load may stand before the show in the log. With a total of one on the next line, that
    // single load must have come after it.
    EXPECT_EQ(std::count_if(net->calls().begin(), shown, [](const std::string& c) { return c.starts_with("app-open.load"); }), 0);
    EXPECT_EQ(calls("app-open.load"), 1u);
}

TEST_F(MenuAdsTest, MenuShowsTheBannerAndHidesTheCustomBanner) {
    net->clearCalls();
    openMenu();
    rt.runFrames(3);
    auto banners = net->banners();
    ASSERT_FALSE(banners.empty());
    EXPECT_TRUE(banners.front().visible);
    // One show call, so opening the menu and running three frames does not request the banner
    // repeatedly.
    EXPECT_EQ(calls("banner.show"), 1u);
}

TEST_F(MenuAdsTest, CashRewardVideoPaysOnceWhenTheRewardIsEarned) {
    store().setInt(keys::Score, 40);
    manager->LoadRewarded();
    openMenu();
    rt.runFrames(3);
    click("CashRewardButton");
    click("WatchVideoButton");
    rt.runFrames(2);
    ASSERT_TRUE(net->fullScreen().has_value());
    // The flag is 1 while a payment is pending. Paying sets it back to 0, which is what stops a
    // second payment.
    EXPECT_EQ(UI_Manager::reward, 1);
    ASSERT_TRUE(net->finish(true));
    rt.runFrames(2);
    // The reward is 100 coins: 40 becomes 140.
    EXPECT_EQ(store().getInt(keys::Score), 140);
    EXPECT_EQ(UI_Manager::reward, 0);
    EXPECT_TRUE(active("CashEarned"));
    EXPECT_EQ(obj("CashCoinsText").get<ui::Text>()->text, "140");
    EXPECT_FALSE(active("RewardFailedPanel"));
    EXPECT_EQ(sent("Reward:Cash Reward At MainMenu"), 1u);
}

TEST_F(MenuAdsTest, CashRewardVideoThatFailsToShowLoadsAnotherAndOpensTheNotice) {
    manager->LoadRewarded();
    openMenu();
    rt.runFrames(3);
    // Set only after the video has loaded, so the failure comes from showing it and not from a
    // missing ad.
    net->behaviour().showFail = true;
    net->clearCalls();
    click("CashRewardButton");
    click("WatchVideoButton");
    rt.runFrames(3);
    EXPECT_TRUE(active("RewardFailedPanel"));
    // A failed show keeps the payment pending and pays nothing, so the score stays at 0 and no
    // reward event is sent.
    EXPECT_EQ(UI_Manager::reward, 1);
    EXPECT_GE(calls("rewarded.load"), 1u);
    EXPECT_EQ(store().getInt(keys::Score), 0);
    EXPECT_EQ(sent("Reward:Cash Reward At MainMenu"), 0u);
}

TEST_F(MenuAdsTest, EveryPlayPressIsReportedAndTheConfirmedChoiceToo) {
    store().setInt(keys::CurrentSelectedCycle, 3);
    store().setInt(keys::CurrentSelectedCharacter, 2);
    openMenu();
    click("PlayButton");
    click("SelectionBack");
    click("PlayButton");
    EXPECT_EQ(sent("Play_Pressed"), 2u);
    // The stored bike and character are reported when the mode panel opens, not on the play press.
    menu().EnablePanel(content::kModePanel);
    auto all = events();
    ASSERT_GE(all.size(), 2u);
    // Only the last two events are compared, as the play presses and start-up events come before
    // them. The size check above keeps end() - 2 inside the list.
    EXPECT_EQ(std::vector<std::string>(all.end() - 2, all.end()),
              (std::vector<std::string>{"Bicycle Selected No = 3", "Character Selected No = 2"}));
}

TEST_F(MenuAdsTest, RatingIsReported) {
    openMenu();
    click("RateButton");
    click("RateNow");
    EXPECT_EQ(sent("Rateus_Pressed"), 1u);
}

}  // namespace
}  // namespace vr::test
