#include "ads_fixture.hpp"
#include "game/ads/app_open_ad_handler.hpp"
#include "platform/runtime/utc_clock.hpp"

namespace vr::game {
namespace {

// The wall clock follows the runtime's real time, so the handler's real-time
// retries and the manager's UTC timing rules move together.
class AppOpenAdHandlerTest : public AdsFixture {
protected:
    AdMobManager* manager = nullptr;
    AppOpenAdHandler* handler = nullptr;

    void SetUp() override {
        manager = readyManager([this](AdMobManager& m) {
            m.utcClock = [this] {
                return clock + std::chrono::duration_cast<UtcTime::duration>(std::chrono::duration<double>(rt.realtime()));
            };
        });
    }
    void addHandler(bool loadOnAwake, float interval = 0.5f) {
        handler = rt.create("AppOpen")->add<AppOpenAdHandler>();
        handler->loadOnAwake = loadOnAwake;
        handler->resumeShowRetryInterval = interval;
        frames(1);
    }
    // Runs frames until an app-open ad is on screen; the real seconds it took, or -1.
    double secondsUntilShown(double limit) {
        double start = rt.realtime();
        while (rt.realtime() - start < limit) {
            if (called("app-open.show")) return rt.realtime() - start;
            frames(1);
        }
        return -1;
    }
};

TEST_F(AppOpenAdHandlerTest, AReadyAdIsShownAtOnceOnResumeAndReported) {
    auto& analytics = withAnalytics();
    addHandler(true);
    frames(2);
    advanceClock(10);
    net->clearCalls();
    rt.appFocus(true);
    EXPECT_TRUE(called("app-open.show"));
    EXPECT_TRUE(analytics.sawEvent("Admob_OpenApp_Displayed"));
    EXPECT_FALSE(handler->retrying());
}

TEST_F(AppOpenAdHandlerTest, WithNothingLoadedItLoadsOnceAndShowsWhenTheCooldownHasPassed) {
    addHandler(false);
    net->clearCalls();
    rt.appFocus(true);
    EXPECT_TRUE(handler->retrying());
    double shownAfter = secondsUntilShown(13);
    EXPECT_EQ(countCalls("app-open.load"), 1);
    EXPECT_GE(shownAfter, 5.0);
    EXPECT_LE(shownAfter, 5.6);  // the first half-second tick after the 5 s cooldown
    EXPECT_FALSE(handler->retrying());
}

TEST_F(AppOpenAdHandlerTest, AnInterstitialClosedAfterThreeSecondsIsFollowedByAnAppOpenAdWhenTheWindowEnds) {
    addHandler(true);
    frames(2);
    advanceClock(10);  // the app-open ad is old enough
    manager->LoadInterstitial(true);
    frames(2);
    ASSERT_TRUE(net->fullScreen());
    double shownAt = rt.realtime();
    rt.runSeconds(3);  // behind the ad: the game is paused, real time and the clock go on
    ASSERT_TRUE(rt.covered());
    net->clearCalls();

    net->finish(false);  // the return: the manager skips this resume; the handler keeps trying
    double shownAfter = secondsUntilShown(12);
    EXPECT_GE(rt.realtime() - shownAt, 8.0 - 1e-6);
    EXPECT_GE(shownAfter, 4.9);
    EXPECT_LE(shownAfter, 5.6);
}

// The return from an app-open ad is itself a resume that looks for one; the
// network's cap on the app-open unit keeps one from following the other.
TEST_F(AppOpenAdHandlerTest, TheReturnFromAnAppOpenAdShowsNoOtherUntilTheNetworksGapHasPassed) {
    net->behaviour().appOpenGapSeconds = 30;
    UtcClock::of(rt).followRuntime(clock);  // the network's clock moves with the manager's
    addHandler(true);
    frames(2);
    advanceClock(10);
    rt.appPause(true);
    rt.appPause(false);
    ASSERT_TRUE(called("app-open.show"));
    frames(1);
    ASSERT_TRUE(rt.covered());
    rt.runSeconds(2);
    net->clearCalls();
    net->finish(false);
    EXPECT_LT(secondsUntilShown(25), 0) << "no app-open ad after the app-open ad";
    EXPECT_TRUE(called("app-open.load")) << "one is loaded for the next return";
    rt.runSeconds(6);  // 31 s after the close
    rt.appPause(true);
    rt.appPause(false);
    EXPECT_GE(secondsUntilShown(1), 0) << "the next return from the background has one again";
}

TEST_F(AppOpenAdHandlerTest, PauseAndBlurStopTheRetries) {
    manager->autoReloadAppOpen = false;
    addHandler(false);
    rt.appFocus(true);
    ASSERT_TRUE(handler->retrying());
    rt.appFocus(false);
    EXPECT_FALSE(handler->retrying());
    EXPECT_FALSE(handler->paused());

    rt.appFocus(true);
    frames(3);  // its load has completed
    ASSERT_TRUE(manager->HasAppOpenAdLoaded());
    net->clearCalls();
    rt.appPause(true);
    EXPECT_FALSE(handler->retrying());
    EXPECT_TRUE(handler->paused());
    EXPECT_FALSE(called("app-open.load"));  // one is loaded already
}

TEST_F(AppOpenAdHandlerTest, AnIntervalBelowATenthIsUsedAsATenth) {
    struct Case {
        float interval;
        double tries;  // in three seconds, the try at resume included
    } cases[] = {{0.5f, 7}, {0, 31}};
    manager->autoReloadAppOpen = false;
    manager->appOpenCooldownSeconds = 100;  // every try is refused with a line
    manager->LoadAppOpenAd();
    frames(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        addHandler(false, c.interval);
        log::clear();
        rt.appFocus(true);
        rt.runSeconds(3, 1000);
        EXPECT_NEAR(static_cast<double>(log::count("AdMobManager: App open ad cooling down.")), c.tries, 2);
        rt.destroy(handler->object());
        frames(1);
    }
}

}  // namespace
}  // namespace vr::game
