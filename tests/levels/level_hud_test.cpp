// The level-complete count-up, the rate-us branch and its stars, camera
// views and requested sounds.
#include <climits>

#include "levels_test_support.hpp"

namespace vr::game::testing {
namespace {

using LevelHud = LevelTest;

// The first step is taken inside Reward() itself, so the text already reads 51 before a frame
// runs. The last step is cut to the total: 102 + 51 would pass 120.
TEST_F(LevelHud, LevelScoreCountsUpAtMostFiftyOneAFrame) {
    start("Levels", 2);
    gm().score = 120.9f;  // truncated to 120
    gm().Reward();
    EXPECT_TRUE(active("RewardPanel"));
    EXPECT_TRUE(active("ScoreBar"));
    EXPECT_EQ(text(gm().winText), ": 51");
    frame();
    EXPECT_EQ(text(gm().winText), ": 102");
    frame();
    EXPECT_EQ(text(gm().winText), ": 120");
    // The end of the count schedules the next stage by name, so a pending call is the sign that
    // counting is over. The coin image follows about half a second later.
    EXPECT_TRUE(gm().isCallPending("CoinEffectImg"));
    EXPECT_FALSE(active("CoinImg"));
    seconds(0.55);
    EXPECT_TRUE(active("CoinImg"));
}

TEST_F(LevelHud, CoinBalanceCountsUpAtMostTwoHundredFortyOneAFrame) {
    start("Levels", 2);
    store().setInt(keys::Score, 500);
    gm().ScoreBarUpdate();
    EXPECT_EQ(text(gm().Score_), ": 241");
    frame();
    EXPECT_EQ(text(gm().Score_), ": 482");
    frame();
    EXPECT_EQ(text(gm().Score_), ": 500");
    EXPECT_TRUE(gm().isCallPending("ShowButton"));
}

// Balances past what play reaches end within 3 s at 60 fps (180 frames of
// counting, and the frame that sees the end) instead of 69 s (a million) or
// 41 hours (the largest); those up to 43,380 still count one a step.
TEST_F(LevelHud, AnyBalanceEndsWithinThreeSecondsOfFrames) {
    // The step is the balance divided by 43,380 (180 frames of 241 steps), rounded up. For a
    // million that is 23.05, so 24 a step and 24 * 241 = 5784 after one frame.
    struct Case {
        int balance, frames;
        const char* afterOneFrame;
    };
    const Case cases[] = {
        {43380, 181, ": 241"},           // the largest that counts one a step
        {43381, 91, ": 482"},            // two a step from here
        {1000000, 173, ": 5784"},        // 24 a step
        {INT_MAX, 181, ": 11930705"},    // 49,505 a step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        start("Levels", 2);
        store().setInt(keys::Score, c.balance);
        gm().ScoreBarUpdate();
        EXPECT_EQ(text(gm().Score_), c.afterOneFrame);
        // The call above has already counted once, so it is the first frame. An extra frame is
        // needed only when the last step is the 241st of its frame: 43,380 fills 180 frames
        // exactly and ends in the 181st, while 43,381 ends in its 91st with one step.
        int frames = 1;
        // The cap of 10,000 frames turns a count that never ends into a failed check instead of a
        // test that hangs.
        while (!gm().isCallPending("ShowButton") && frames < 10000) {
            frame();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(text(gm().Score_), ": " + std::to_string(c.balance));
    }
}

// An empty count must still schedule the next stage. If it merely returned, the reward sequence
// would stop here and the complete panel would never come.
TEST_F(LevelHud, ZeroOrNegativeCountsEndAtOnceWithoutTouchingTheText) {
    for (float s : {0.0f, -40.0f}) {
        start("Levels", 2);
        gm().score = s;
        gm().Reward();
        EXPECT_EQ(text(gm().winText), ": 0") << s;
        EXPECT_TRUE(gm().isCallPending("CoinEffectImg"));
    }
    // A hand-edited negative balance: the count ends, the sequence goes on.
    store().setInt(keys::Score, -300);
    gm().ScoreBarUpdate();
    EXPECT_EQ(text(gm().Score_), ": 0");
    EXPECT_TRUE(gm().isCallPending("ShowButton"));
}

TEST_F(LevelHud, RateUsOnLevelsFourEightTwelveWhileNotRated) {
    struct Case {
        int level, rate;
        bool rateUs;
    };
    // Level 16 shows that this is a fixed list and not every fourth level. Level 8 appears twice
    // to show that a stored rating alone switches the branch.
    for (const Case c : {Case{4, 0, true}, Case{8, 0, true}, Case{12, 0, true}, Case{8, 1, false}, Case{5, 0, false},
                         Case{16, 0, false}}) {
        store().setInt(keys::Rate, c.rate);
        start("Levels", c.level);
        gm().ShowButton();
        EXPECT_TRUE(riderBody().isKinematic());
        EXPECT_EQ(active("RateUsPanel"), c.rateUs) << c.level << " rate " << c.rate;
        EXPECT_EQ(active("LevelCompletePanel"), !c.rateUs) << c.level << " rate " << c.rate;
        // Time keeps running behind the rate-us panel, while the complete panel stops it. The
        // first star is lit in the same call that opens the rate-us panel.
        EXPECT_EQ(rt.timeScale(), c.rateUs ? 1.0f : 0.0f);
        EXPECT_EQ(active("Star0"), c.rateUs);
    }
}

TEST_F(LevelHud, StarCycleLightsOneByOneAndRestartsEveryTwoPointSixSeconds) {
    store().setInt(keys::Rate, 0);
    start("Levels", 8);
    gm().ShowButton();
    auto lit = [this] {
        int n = 0;
        for (const auto& s : gm().stars) n += s->activeSelf() ? 1 : 0;
        return n;
    };
    EXPECT_EQ(lit(), 1);
    // At 100 fps a frame is 0.01 s, small against the 0.05 s margins around each change. The
    // default 20 fps would put a whole frame into that margin.
    seconds(0.55, 100);
    EXPECT_EQ(lit(), 2);
    seconds(1.5, 100);  // 2.05: all five lit
    EXPECT_EQ(lit(), 5);
    seconds(0.4, 100);  // 2.45: dark
    EXPECT_EQ(lit(), 0);
    seconds(0.2, 100);  // 2.65: the next cycle
    EXPECT_EQ(lit(), 1);
    // Three cycles take 7.8 s, so 8.05 s is 0.25 s into the next one and only the first star is
    // lit. A cycle that drifted or left stars on would show another number.
    seconds(5.4, 100);  // 8.05: a quarter into the fourth cycle
    EXPECT_EQ(lit(), 1);
}

TEST_F(LevelHud, CameraViewsSwapCamerasAndTheirButtons) {
    start("Levels", 2);
    gm().InnerView();
    EXPECT_TRUE(active("InnerCamera"));
    EXPECT_FALSE(active("OuterCamera"));
    // The button on offer is the one for the other view. Its own flag is read because the HUD
    // around it is still hidden one frame after the start.
    EXPECT_TRUE(rt.findIncludingInactive("OuterViewButton")->activeSelf());
    EXPECT_FALSE(rt.findIncludingInactive("InnerViewButton")->activeSelf());
    gm().OuterChange();
    EXPECT_FALSE(active("InnerCamera"));
    EXPECT_TRUE(active("OuterCamera"));
    EXPECT_TRUE(rt.findIncludingInactive("InnerViewButton")->activeSelf());
    EXPECT_FALSE(rt.findIncludingInactive("OuterViewButton")->activeSelf());

    auto& sounds = audio::AudioSystem::of(rt);
    sounds.clearRecord();
    gm().Camera2EffectsPos();
    EXPECT_TRUE(active("CameraEffect1"));
    EXPECT_FALSE(active("CameraEffect0"));
    gm().EffectParticalOn();
    EXPECT_TRUE(active("CameraEffect0"));
    EXPECT_FALSE(active("CameraEffect1"));
    EXPECT_EQ(sounds.countPlayed("camera"), 2u);
}

TEST_F(LevelHud, RequestedSoundsPlayOnlyWithAnAudioSource) {
    start("Levels", 2);
    auto& sounds = audio::AudioSystem::of(rt);
    sounds.clearRecord();
    gm().OnBellSound();
    gm().coinCollectSound();
    gm().ClockSound();
    EXPECT_EQ(sounds.countPlayed("bell"), 1u);
    // Collecting a coin plays the clip named "click", the same one the panel buttons use.
    EXPECT_EQ(sounds.countPlayed("click"), 1u);
    EXPECT_EQ(sounds.countPlayed("clock"), 1u);
    gm().audio.reset();
    gm().OnBellSound();
    gm().Buttons("Menu");  // the click is skipped, the command goes on
    EXPECT_EQ(sounds.countPlayed("bell"), 1u);
    EXPECT_TRUE(rt.loadPending());
}

TEST_F(LevelHud, CoinTextsShowTheStoredBalance) {
    start("Levels", 2);
    // The balance is stored after set-up has filled the texts, so this passes only if the call
    // reads the store again.
    store().setInt(keys::Score, 1234);
    gm().ScoreShowOnText();
    EXPECT_EQ(text(gm().Texts[0]), ":1234");
}

}  // namespace
}  // namespace vr::game::testing
