// The finish line, the leap-frogging checkpoint and the level timer.
#include "levels_test_support.hpp"

namespace vr::game::testing {
namespace {

using FinishLine = LevelTest;
using LevelTimer = LevelTest;

// The crossing starts a chain that later steps only wait for: cameras swap and the timer stops at
// once, the reward panel follows after two seconds, then the counts, then the complete panel. An
// early stage that never ends keeps all later ones from appearing.
TEST_F(FinishLine, CrossingRunsTheLevelCompleteSequenceToTheEnd) {
    store().setInt(keys::Score, 300);
    store().setInt(keys::Unlocklevels, 4);
    start("Levels", 5);
    seconds(3);
    gm().score = 60;
    int died = 0;
    fx.finish->OnDie.addListener([&] { ++died; });
    fx.finish->onTriggerEnter(riderCollider());
    EXPECT_EQ(died, 1);
    EXPECT_TRUE(log::contains("<b><color=green> Level Complete </color></b>"));
    EXPECT_FALSE(fx.timer->enabled());
    EXPECT_FALSE(active("Gameplay"));
    EXPECT_FALSE(active("OuterCamera"));
    // Being shown depends on the parents too, so the finish camera has to be detached before it
    // can stay visible on its own. It is switched on only by the following frame.
    EXPECT_EQ(rt.findIncludingInactive("FinishCam1")->parent(), nullptr);
    frame();
    EXPECT_TRUE(active("FinishCam1"));
    EXPECT_FALSE(trailEmitting());

    // Two seconds of real time, even with the time stopped.
    rt.setTimeScale(0);
    // The earlier frame adds 1/60 s, so this looks at about 1.92 s and the next check at about
    // 2.12 s, on either side of the two-second wait.
    seconds(1.9);
    EXPECT_FALSE(active("RewardPanel"));
    seconds(0.2);
    EXPECT_TRUE(active("RewardPanel"));
    EXPECT_EQ(text(gm().winText), ": 60");  // frame by frame, time stopped or not
    rt.setTimeScale(1);

    // Coin image, the bar's call, the balance count and the complete panel.
    seconds(0.6);
    EXPECT_TRUE(active("CoinImg"));
    seconds(0.6);
    // A balance of 300 needs two frames of counting, 241 and then 300, so the text is final well
    // before this check.
    EXPECT_EQ(text(gm().Score_), ": 300");
    seconds(1.6);
    EXPECT_TRUE(active("LevelCompletePanel"));
    // The stored 4 lies below level 5 and rises by one. The level key stays at 5, because
    // completing does not choose the next level.
    EXPECT_EQ(store().getInt(keys::Unlocklevels), 5);
    EXPECT_EQ(store().getInt(keys::Levels), 5);
    EXPECT_EQ(rt.timeScale(), 0.0f);
}

TEST_F(FinishLine, ZeroSecondsLeftCompletesANegativeCountIsIgnored) {
    start("Levels", 5);
    // A count below zero means the time has already run out, so the crossing must leave the run
    // going. Zero itself still completes, which makes the limit x >= 0.
    fx.timer->x = -1;
    fx.finish->onTriggerEnter(riderCollider());
    EXPECT_TRUE(fx.timer->enabled());
    EXPECT_TRUE(active("Gameplay"));
    EXPECT_FALSE(log::contains("Level Complete"));
    fx.timer->x = 0;
    fx.finish->onTriggerEnter(riderCollider());
    EXPECT_FALSE(active("Gameplay"));
    EXPECT_EQ(log::count("Level Complete"), 1u);
}

// Both triggers have to look at the tag of the object that owns the collider. Without that check a
// passing car would end the level or move the checkpoint.
TEST_F(FinishLine, OnlyThePlayerCounts) {
    start("Levels", 5);
    SceneObject* car = rt.create("car");
    car->tag = "UseableCars";
    auto* box = car->add<BoxCollider>();
    fx.finish->onTriggerEnter(*box);
    fx.checkpoint->onTriggerEnter(*box);
    EXPECT_TRUE(active("Gameplay"));
    EXPECT_EQ(rt.find("CheckPoint")->position().z, options.checkpointZ);
}

TEST_F(FinishLine, CheckpointLeapsAheadAndRecordsWhereItStood) {
    start("Levels", 5);
    auto& sounds = audio::AudioSystem::of(rt);
    SceneObject* cp = rt.find("CheckPoint");
    // Before any pass the scene's spawn point is used.
    fx.rider->setPosition({2, 3, 55});
    fx.checkpoint->SpwanPlayer();
    EXPECT_EQ(fx.rider->position(), (Vec3{0, 1, 0}));

    // The spawn point is taken before the leap. Pass 1 stores checkpointZ and moves the checkpoint
    // to checkpointZ + 100; pass 2 stores that value and moves it on to checkpointZ + 200.
    for (int pass = 1; pass <= 2; ++pass) {
        fx.checkpoint->onTriggerEnter(riderCollider());
        const float z = options.checkpointZ + 100.0f * pass;
        EXPECT_EQ(cp->position(), (Vec3{7.6f, 1, z})) << pass;
        EXPECT_EQ(fx.checkpoint->spawnPos, (Vec3{0, 1, z - 100})) << pass;
    }
    EXPECT_EQ(sounds.countPlayed("checkpoint"), 2u);

    fx.checkpoint->SpwanPlayer();
    EXPECT_EQ(fx.rider->position(), (Vec3{0, 1, options.checkpointZ + 100}));
    EXPECT_EQ(riderBody().constraints(), RigidbodyConstraints::FreezePositionZ);
    // The respawn freezes z only for a moment: it still holds at 0.25 s and is released by 0.35 s.
    seconds(0.25);
    EXPECT_EQ(riderBody().constraints(), RigidbodyConstraints::FreezePositionZ);
    seconds(0.1);
    EXPECT_EQ(riderBody().constraints(), RigidbodyConstraints::None);
}

TEST_F(LevelTimer, LevelOneHasNoTimer) {
    start("Levels", 1);
    seconds(3);
    EXPECT_FALSE(shownSelf("TimerBtn"));
    EXPECT_EQ(fx.timer->x, 0);
    EXPECT_EQ(text(fx.timer->TimerText), ":0");
}

TEST_F(LevelTimer, CountsDownAndFailsAtExactlyZero) {
    // The limits are indexed by level minus one, so level 2 reads the 3. The nines on either side
    // would expose an index that is off by one.
    options.totalTime = {9, 3, 9};
    start("Levels", 2);
    EXPECT_TRUE(shownSelf("TimerBtn"));
    EXPECT_EQ(fx.timer->x, 3);
    // Checks fall on half seconds, away from the ticks: 2 is left at 1.5 s, 1 at 2.5 s and 0 at
    // 3.5 s.
    seconds(1.5);
    EXPECT_EQ(text(fx.timer->TimerText), ":2");
    seconds(1.0);
    EXPECT_EQ(fx.timer->x, 1);
    EXPECT_FALSE(active("FailPanel"));
    seconds(1.0);
    EXPECT_EQ(fx.timer->x, 0);
    EXPECT_TRUE(active("FailPanel"));
    EXPECT_TRUE(log::contains("<b><color=green> TimeUp </color></b>"));
    EXPECT_EQ(rt.timeScale(), 0.0f);

    // It stands still while the time is stopped...
    seconds(5);
    EXPECT_EQ(fx.timer->x, 0);
    // ...and runs on below zero after a revive, without failing again.
    gm().ResetPlayer();
    seconds(2.0);
    EXPECT_EQ(fx.timer->x, -2);
    EXPECT_EQ(text(fx.timer->TimerText), ":-2");
    EXPECT_EQ(log::count("TimeUp"), 1u);
    // Clocks can bring it back, and it fails again at 0.
    fx.timer->x += 10;
    // Adding 10 to -2 gives 8, so eight seconds of ticks land on 0 again. The failure belongs to
    // reaching zero and is not limited to once a run.
    seconds(8);
    EXPECT_EQ(log::count("TimeUp"), 2u);
}

TEST_F(LevelTimer, StopEndsTheCountdown) {
    start("Levels", 4);
    const int x0 = fx.timer->x;
    seconds(1.5);
    EXPECT_EQ(fx.timer->x, x0 - 1);
    fx.timer->Stop();
    seconds(3);
    EXPECT_EQ(fx.timer->x, x0 - 1);
}

TEST_F(LevelTimer, EndlessCountsUp) {
    start("Endless", 6);
    seconds(3.5);
    EXPECT_EQ(fx.timer->x, 3);
    EXPECT_EQ(text(fx.timer->TimerText), ":3");
}

// Two limits cover levels 1 and 2 only, so level 3 must be caught before the list is read past its
// end. The button still shows, but the count stays at 0.
TEST_F(LevelTimer, ALevelWithoutATimeLimitStartsNoTimerAndSaysSo) {
    options.totalTime = {10, 10};
    start("Levels", 3);
    EXPECT_EQ(log::count("Timer: no time limit for level 3"), 1u);
    EXPECT_TRUE(shownSelf("TimerBtn"));
    seconds(2);
    EXPECT_EQ(fx.timer->x, 0);
}

}  // namespace
}  // namespace vr::game::testing
