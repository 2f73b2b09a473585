/*
 * Drives the ad countdown in 1/16 s frames against a simulated ad network and checks its
 * thresholds: the notice appears just below 5.5, an interstitial is asked for at 0.5, and a
 * refused request puts the count back to 50. SetUp wires the timer to its notice and text before
 * the first frame runs. The tests then move time with step() and read the timer's fields and the
 * network's recorded calls. An ad on screen holds the count, so net->finish() must come before
 * further frames can move it.
 */
#include "ads_fixture.hpp"
#include "game/ads/time_count.hpp"
#include "game/core/keys.hpp"
#include "platform/audio/audio.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/ui/graphics.hpp"

namespace vr::game {
namespace {

// Frames of 1/16 s: the countdown meets 5.5 and 0.5 exactly.
constexpr double kStep = 1.0 / 16;

class TimeCountTest : public AdsFixture {
protected:
    TimeCount* timer = nullptr;
    SceneObject* notice = nullptr;
    AdMobManager* manager = nullptr;

    void SetUp() override {
        // The store is a process-wide singleton, so a sound setting written by one test would
        // otherwise reach the next.
        ProgressStore::instance().resetForTests();
        manager = readyManager([](AdMobManager& m) { m.autoShowBanner = false; });
        SceneObject* o = rt.create("TimeCount");
        timer = o->add<TimeCount>();
        notice = rt.create("AdTimerTextBG");
        notice->setActive(false);
        SceneObject* text = rt.create("AdTimerText");
        text->add<ui::Text>();
        timer->AdTimerTextBG = notice;
        timer->AdTimerText = text;
        // A frame of zero length runs the start-up code without taking anything off the count, so
        // the frame arithmetic in the tests begins at exactly 50.
        rt.frame(0);  // before the first frame: registers and starts at 50
        net->clearCalls();
    }
    void setNetwork(device::NetworkReachability r) { device::Device::of(rt).setReachability(r); }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) rt.frame(kStep);
    }
    std::string text() const { return timer->AdTimerText->get<ui::Text>()->text; }
};

TEST_F(TimeCountTest, StartsAtFiftyAndStandsStillAtTimeScaleZero) {
    EXPECT_EQ(TimeCount::instance.get(), timer);
    EXPECT_TRUE(timer->timerIsRunning);
    EXPECT_FLOAT_EQ(timer->timeRemaining, 50);
    rt.setTimeScale(0);
    step(10);
    EXPECT_FLOAT_EQ(timer->timeRemaining, 50);
    rt.setTimeScale(1);
    timer->LevelCompleteBool = true;
    step(1);  // skipped once
    EXPECT_FLOAT_EQ(timer->timeRemaining, 50);
    EXPECT_FALSE(timer->LevelCompleteBool);
    step(1);
    EXPECT_FLOAT_EQ(timer->timeRemaining, 50 - kStep);
    // The count is 49.9375 here; the text shows it rounded to whole seconds.
    EXPECT_EQ(text(), "50");
}

TEST_F(TimeCountTest, OfflineTheNoticeNeverShowsAndNothingIsRequested) {
    setNetwork(device::NetworkReachability::NotReachable);
    // 120 s of frames is more than two full counts, so a request at 0.5 would have had time to
    // come up twice.
    for (int i = 0; i < 16 * 120; ++i) {
        step();
        ASSERT_FALSE(notice->activeSelf());
    }
    EXPECT_GT(timer->timeRemaining, 5);
    EXPECT_EQ(TimeCount::TimerAdNO, 0);
    EXPECT_FALSE(called("interstitial."));
}

TEST_F(TimeCountTest, NoticeAndRequestTimingWithNoInterstitialReady) {
    net->behaviour().fill = false;
    // 44.5 s is 712 frames. Sixteenths are exact in binary, so the count lands on 5.5 without
    // drift and one more frame gives 5.4375.
    step(static_cast<int>((50 - 5.5) / kStep));
    EXPECT_FLOAT_EQ(timer->timeRemaining, 5.5f);
    EXPECT_FALSE(notice->activeSelf());  // 5.5 rounds to 6
    step();
    EXPECT_TRUE(notice->activeSelf());
    EXPECT_EQ(text(), "05");

    // 80 frames less 3 is 77, which takes 5.4375 down to 0.625. The next two single steps reach
    // 0.5625, still without a request, and then 0.5.
    step(static_cast<int>((5.5 - 0.5) / kStep) - 3);
    EXPECT_FALSE(called("interstitial.load"));
    step();
    EXPECT_FLOAT_EQ(timer->timeRemaining, 0.5f + static_cast<float>(kStep));
    EXPECT_FALSE(called("interstitial.load"));
    step();  // 0.5: the request
    EXPECT_EQ(TimeCount::TimerAdNO, 1);
    EXPECT_EQ(countCalls("interstitial.load"), 2);  // the refused show's load, then the caller's
    EXPECT_FLOAT_EQ(timer->timeRemaining, 50);
    EXPECT_FALSE(notice->activeSelf());
    EXPECT_FALSE(timer->isadshowing);

    // From 50, 791 frames leave 0.5625, one frame short of the next request.
    step(static_cast<int>(49.5 / kStep) - 1);
    EXPECT_EQ(TimeCount::TimerAdNO, 1);
    step();
    EXPECT_EQ(TimeCount::TimerAdNO, 2);  // about 50 s later
}

TEST_F(TimeCountTest, AShownInterstitialIsReportedTheCountHoldsBehindItAndItsCloseRestartsIt) {
    auto& analytics = withAnalytics();
    timer->releaseAfterInterstitialClose = true;
    ProgressStore::instance().setInt(keys::Audio, 1);
    manager->LoadInterstitial(false);
    step(2);
    // With the two frames above this makes 794, two past the 792 at which the count reaches 0.5
    // and the loaded ad is shown.
    step(static_cast<int>(49.5 / kStep));
    ASSERT_TRUE(timer->isadshowing);
    ASSERT_TRUE(net->fullScreen());
    EXPECT_TRUE(analytics.sawEvent("Interstitial:Timer Ad In Gameplay no = 1"));
    const float held = timer->timeRemaining;
    step(60 * 16);  // a minute behind the ad: the game is paused, the count never reaches zero
    EXPECT_TRUE(rt.covered());
    EXPECT_FLOAT_EQ(timer->timeRemaining, held);
    EXPECT_GT(timer->timeRemaining, 0);
    EXPECT_FALSE(audio::AudioSystem::of(rt).listenerPaused());

    net->finish(false);
    step(2);
    EXPECT_FALSE(audio::AudioSystem::of(rt).listenerPaused());
    // Two frames after a restart at 50 the count is 49.875, so the bound leaves no room for a
    // count that merely went on.
    EXPECT_GT(timer->timeRemaining, 49.8f);  // restarted
    EXPECT_FALSE(timer->isadshowing);
}

// Without the scene's close wiring the count runs on once the ad has gone,
// stops below zero and from then on holds the listener paused every frame.
TEST_F(TimeCountTest, WithoutTheCloseWiringTheCountRunsPastZeroAfterTheAdAndHoldsTheListener) {
    manager->LoadInterstitial(false);
    step(2 + static_cast<int>(49.5 / kStep));
    ASSERT_TRUE(net->fullScreen());
    step(16);
    EXPECT_GT(timer->timeRemaining, 0);
    net->finish(false);
    // At most half a second was left when the ad came up, so one second of frames is enough to
    // pass zero.
    step(16);
    EXPECT_LE(timer->timeRemaining, 0);
    EXPECT_TRUE(timer->isadshowing);
    EXPECT_TRUE(audio::AudioSystem::of(rt).listenerPaused());
    // Releasing the listener by hand shows that the pause is applied again by the next frame and
    // is not just left over.
    audio::setListenerPaused(false);
    step();
    EXPECT_TRUE(audio::AudioSystem::of(rt).listenerPaused());
}

TEST_F(TimeCountTest, WithTheSoundOffTheListenerStaysPausedAfterTheClose) {
    timer->releaseAfterInterstitialClose = true;
    // The stored sound setting decides the listener's state after the close: with 1 the same
    // wiring leaves it running, with 0 it stays paused, and the count restarts either way.
    ProgressStore::instance().setInt(keys::Audio, 0);
    manager->LoadInterstitial(false);
    step(2 + static_cast<int>(49.5 / kStep) + 10);
    ASSERT_TRUE(net->fullScreen());
    net->finish(false);
    step(2);
    EXPECT_TRUE(audio::AudioSystem::of(rt).listenerPaused());
    EXPECT_GT(timer->timeRemaining, 49);
}

}  // namespace
}  // namespace vr::game
