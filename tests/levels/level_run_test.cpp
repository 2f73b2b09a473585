// The level run: set-up, panel commands, completion, unlocking, held starts,
// revive and skip.
#include "levels_test_support.hpp"

namespace vr::game::testing {
namespace {

using LevelRun = LevelTest;

TEST_F(LevelRun, SetUpActivatesTheStoredLevelAndResetsTheRunCounters) {
    // These counters are static and outlive a scene load, so a flag armed in one run would carry
    // into the next unless set-up clears it. They are made dirty here to prove that it does.
    GameManager::count = 4;
    GameManager::ReviveCount = 1;
    GameManager::skipCount = 1;
    store().setInt(keys::Score, 70);
    start("Levels", 7);
    EXPECT_EQ(gm().CurrentLevel, 7);
    EXPECT_TRUE(active("Level7"));
    EXPECT_FALSE(active("Level6"));
    EXPECT_EQ(text(gm().levelno), "LEVEL: 7");
    EXPECT_EQ(text(gm().reviveText), "YOU ARE SO CLOSE TO COMPLETE THE LEVEL");
    EXPECT_EQ(gm().slider->maxValue, options.levelLength);
    EXPECT_EQ(text(gm().Texts[0]), ":70");
    EXPECT_EQ(GameManager::count, 0);
    EXPECT_EQ(GameManager::ReviveCount, 0);
    EXPECT_EQ(GameManager::skipCount, 0);
    EXPECT_EQ(rt.timeScale(), 1.0f);
    EXPECT_TRUE(log::contains("Level Open ,,,,,,,,,,,,, = 7"));
    EXPECT_EQ(GameManager::Instance(), &gm());
    EXPECT_TRUE(gm().nextbutton->activeSelf());

    // The progress bar follows the rider along z.
    fx.rider->setPosition({0, 1, 120});
    // The bar is updated by the manager's frame and not by the move itself. Its maximum is the
    // level length, so the value is the plain z position.
    frame();
    EXPECT_FLOAT_EQ(gm().slider->value(), 120);
}

TEST_F(LevelRun, LevelNumbersWithoutALevelRootActivateNothing) {
    // The numbers lie below, above and under zero. CurrentLevel keeps the stored value unchanged,
    // so code that uses it as an index has to check the range first.
    for (int level : {0, 21, -3}) {
        start("Levels", level);
        for (int n = 1; n <= options.levelCount; ++n) EXPECT_FALSE(active(("Level" + std::to_string(n)).c_str()));
        EXPECT_EQ(gm().CurrentLevel, level);
        EXPECT_EQ(text(gm().levelno), "LEVEL: ");
    }
}

TEST_F(LevelRun, EndlessHidesTheLevelHudAndKeepsTheSceneLevel) {
    start("Endless Two Way", 6);
    // The stored 6 is not taken over in an endless mode: CurrentLevel stays 0 and none of the
    // level roots is switched on.
    EXPECT_EQ(gm().CurrentLevel, 0);
    EXPECT_FALSE(active("HideText"));
    EXPECT_FALSE(active("Slider"));
    EXPECT_EQ(text(gm().reviveText), "WATCH VIDEO AND ENJOY THE BICYCLE ROAD DRIVE");
    for (int n = 1; n <= options.levelCount; ++n) EXPECT_FALSE(active(("Level" + std::to_string(n)).c_str()));
}

TEST_F(LevelRun, LevelTwentyHidesNextAndNextStoresTwentyOneWithoutLoading) {
    start("Levels", 20);
    EXPECT_FALSE(rt.findIncludingInactive("NextButton")->activeSelf());
    gm().GameComplete();
    EXPECT_TRUE(active("Next"));
    // Past the last level "Next" still stores the number and unlocks, but it hides its panel
    // button and requests no scene.
    gm().Buttons("Next");
    EXPECT_EQ(store().getInt(keys::Levels), 21);
    EXPECT_FALSE(active("Next"));
    EXPECT_FALSE(rt.loadPending());
    EXPECT_EQ(store().getInt(keys::Unlocklevels), 2);  // once by completing, once by "Next"
}

TEST_F(LevelRun, NextStoresTheFollowingLevelAndLoadsItsScene) {
    start("Levels", 5);
    gm().Buttons("Next");
    EXPECT_EQ(store().getInt(keys::Levels), 6);
    EXPECT_TRUE(rt.loadPending());
    // A load is only requested by the command and carried out by later frames. The scene is then
    // built anew, so the manager must be fetched again.
    rt.runFrames(3);
    EXPECT_EQ(rt.sceneName(), "Fixture Level");
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_EQ(GameManager::Instance()->CurrentLevel, 6);
}

TEST_F(LevelRun, CompletionStoresNoLevelAndMenuKeepsTheCompletedOne) {
    store().setInt(keys::Score, 250);
    start("Levels", 6);
    gm().GameComplete();
    EXPECT_TRUE(active("LevelCompletePanel"));
    EXPECT_TRUE(active("CompleteLateTip"));  // from level 4 on
    EXPECT_FALSE(active("ScoreBar"));
    EXPECT_EQ(text(gm().ScoreText), "250");
    EXPECT_EQ(rt.timeScale(), 0.0f);
    // Only "Next" moves the stored level on. Leaving through the menu therefore offers the
    // completed level again.
    EXPECT_EQ(store().getInt(keys::Levels), 6);
    gm().Buttons("Menu");
    EXPECT_EQ(rt.timeScale(), 1.0f);
    EXPECT_EQ(store().getInt(keys::Levels), 6);
    rt.runFrames(3);
    EXPECT_EQ(rt.sceneIndex(), 5);
}

// Failing stops time just as completing does, but it must not unlock anything, so the key is still
// 0.
TEST_F(LevelRun, FailureShowsItsPanelAndStopsTime) {
    start("Levels", 3);
    gm().GameFailed();
    EXPECT_TRUE(active("FailPanel"));
    EXPECT_FALSE(active("FailLateTip"));  // only from level 4 on
    EXPECT_EQ(rt.timeScale(), 0.0f);
    EXPECT_EQ(store().getInt(keys::Unlocklevels), 0);
}

TEST_F(LevelRun, UnlockingRaisesByOneOnlyBelowTheLevel) {
    struct Case {
        int unlocked, level, expected;
    };
    // The key rises by one and is not set to the level: 0 at level 5 gives 1, not 5. At 5 or 9 it
    // stays, so replaying an early level neither raises nor lowers it.
    for (const Case c : {Case{0, 5, 1}, Case{4, 5, 5}, Case{5, 5, 5}, Case{9, 5, 9}, Case{0, 1, 1}}) {
        store().setInt(keys::Unlocklevels, c.unlocked);
        start("Levels", c.level);
        gm().SetPlayerPrefForUnlock();
        EXPECT_EQ(store().getInt(keys::Unlocklevels), c.expected) << c.unlocked << " at level " << c.level;
    }
}

TEST_F(LevelRun, LevelsThreeAndNineStartHeldUntilTheStartPanelReleasesThem) {
    // The freeze is put on after the scene is built and before its first frame, so the check below
    // shows that set-up leaves it alone on these levels.
    beforeStart = [this] { riderBody().setConstraints(RigidbodyConstraints::FreezeAll); };
    for (int level : {3, 9}) {
        rt.setTimeScale(0);  // as the panel with "Next" left it
        start("Levels", level);
        EXPECT_EQ(rt.timeScale(), 0.0f) << level;
        EXPECT_EQ(riderBody().constraints(), RigidbodyConstraints::FreezeAll);
        // Closing the start panel has to undo both holds. With time running but the body still
        // frozen, the bicycle could not move.
        gm().closeRemoveads();
        EXPECT_EQ(rt.timeScale(), 1.0f);
        EXPECT_EQ(riderBody().constraints(), RigidbodyConstraints::None);
    }
}

// Each of the two panels has its own static counter: the first call only counts, and a later call
// on the same panel releases. The single Removeads_panal1 call in between does not help the other
// panel along.
TEST_F(LevelRun, RemoveAdsPanelsReleaseFromTheirSecondCallInLevelsMode) {
    rt.setTimeScale(0);
    start("Levels", 3);
    gm().Removeads_panal();
    EXPECT_EQ(GameManager::checkInapp, 1);
    EXPECT_EQ(rt.timeScale(), 0.0f);
    gm().Removeads_panal1();
    EXPECT_EQ(rt.timeScale(), 0.0f);
    gm().Removeads_panal();
    EXPECT_EQ(rt.timeScale(), 1.0f);

    // Endless releases at once; a stored level 3 holds there too.
    rt.setTimeScale(0);
    GameManager::checkInapp1 = 0;
    start("Endless", 3);
    EXPECT_EQ(rt.timeScale(), 0.0f);
    gm().Removeads_panal1();
    EXPECT_EQ(rt.timeScale(), 1.0f);
    // The endless branch releases without counting, so the counter is still 0 and a later run in
    // Levels mode needs its full two calls.
    EXPECT_EQ(GameManager::checkInapp1, 0);
}

TEST_F(LevelRun, PauseAndResumeUnlockTheButtonsBellPressLeavesThemLocked) {
    start("Levels", 2);
    seconds(3);  // the HUD shows when the start fade ends
    ASSERT_TRUE(click("PauseButton"));
    EXPECT_TRUE(active("PausePanel"));
    EXPECT_EQ(rt.timeScale(), 0.0f);
    // A click locks all buttons, which keeps a second press from starting another command. Pause
    // and Resume unlock them again as part of their work.
    EXPECT_TRUE(allButtons(true));
    ASSERT_TRUE(click("ResumeButton"));
    EXPECT_FALSE(active("PausePanel"));
    EXPECT_EQ(rt.timeScale(), 1.0f);
    EXPECT_TRUE(allButtons(true));

    auto& sounds = audio::AudioSystem::of(rt);
    sounds.clearRecord();
    ASSERT_TRUE(click("BellButton"));
    EXPECT_EQ(sounds.countPlayed("bell"), 1u);
    // The bell goes through the same lock but has no step that unlocks, so the next click on Pause
    // is refused.
    EXPECT_TRUE(allButtons(false));
    EXPECT_FALSE(click("PauseButton"));
}

TEST_F(LevelRun, RestartReloadsTheSceneAndBikeSelectionGoesToTheMenu) {
    start("Levels", 2);
    rt.setTimeScale(0);
    gm().Buttons("Restart");
    EXPECT_EQ(rt.timeScale(), 1.0f);
    rt.runFrames(3);
    EXPECT_EQ(rt.sceneName(), "Fixture Level");
    // The restart has replaced the manager, so a reference taken before the load must not be used.
    // Instance() gives the one of the new scene.
    GameManager::Instance()->Buttons("BikeSelection");
    rt.runFrames(3);
    EXPECT_EQ(rt.sceneIndex(), 5);
}

// Despite its name, skipCount is armed by Revive(): the paid revive test sees it go to 1 with no
// call to SkipReward(). Go by which call sets a flag when changing either of them.
TEST_F(LevelRun, ReviveAfterAnArmedSkipSkipsFirstThenRespawns) {
    start("Levels", 4);
    gm().RevivePanal->setActive(true);
    rt.setTimeScale(0);
    gm().SkipReward();
    // No ad manager: the video fails at once and both flags stay armed.
    gm().Revive();
    EXPECT_EQ(GameManager::ReviveCount, 1);
    EXPECT_EQ(GameManager::skipCount, 1);
    EXPECT_TRUE(active("RevivePanel"));
    EXPECT_FALSE(rt.loadPending());

    // The paid video.
    fx.rider->setPosition({3, 1, 80});
    // One reward serves both armed flags. The skip stores level 5, unlocks and requests the load;
    // the respawn then closes the panel, restarts time and moves the rider from z = 80 back to 0.
    // Both flags are cleared, so a second reward cannot repeat either.
    gm().GiveReward();
    EXPECT_EQ(store().getInt(keys::Levels), 5);
    EXPECT_EQ(store().getInt(keys::Unlocklevels), 1);
    EXPECT_TRUE(rt.loadPending());
    EXPECT_EQ(GameManager::ReviveCount, 0);
    EXPECT_EQ(GameManager::skipCount, 0);
    EXPECT_EQ(rt.timeScale(), 1.0f);
    EXPECT_FALSE(active("RevivePanel"));
    EXPECT_EQ(fx.rider->position().z, 0.0f);  // the checkpoint's spawn point
}

TEST_F(LevelRun, RespawnCountdownReleasesTheBicycleAfterTwoPointSixSeconds) {
    start("Levels", 2);
    riderBody().setIsKinematic(true);
    gm().controllerPanal->setActive(true);
    gm().change1();
    EXPECT_EQ(text(gm().Controller_Count), "3");
    EXPECT_TRUE(hasLine("3"));
    // The checks fall at 0.85, 1.75 and 2.65 s, each just inside the next stage, and the last one
    // just after the end at 2.6 s.
    seconds(0.85);
    EXPECT_EQ(text(gm().Controller_Count), "2");
    seconds(0.9);
    EXPECT_EQ(text(gm().Controller_Count), "1");
    // The body stays kinematic through the last digit, so physics cannot move the bicycle until
    // the panel closes.
    EXPECT_TRUE(riderBody().isKinematic());
    seconds(0.9);
    EXPECT_FALSE(active("ControllerPanel"));
    EXPECT_FALSE(riderBody().isKinematic());
    // The end of the countdown also marks the tutorial as done. Later level starts read this key
    // to decide whether to ask for an offer.
    EXPECT_EQ(store().getInt(keys::TutorialRewardComplete), 1);
}

}  // namespace
}  // namespace vr::game::testing
