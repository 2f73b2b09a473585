// Steering choice at the start fade, the one-time tutorials, the in-play
// switch, the background reset and the level-1 pointers.
#include "levels_test_support.hpp"

#include "platform/input/controls.hpp"

namespace vr::game::testing {
namespace {

using Steering = LevelTest;

// Finds the rig by object name, inactive objects included, so it works whichever control set is
// switched off. A scene must be started first, as neither lookup is checked for null.
input::TiltRig& rig(Runtime& rt) { return *rt.findIncludingInactive("Controls")->get<input::TiltRig>(); }

// The waits add up from the start of the level: 2.1 s is still inside the fade, 2.6 s is past it.
// The tutorial then holds the bike for five seconds, so it is still up at 7.4 s and gone at 7.6 s.
TEST_F(Steering, FreshInstallStartsWithButtonsAndHoldsTheBikeForTheTutorial) {
    start("Levels", 1);
    seconds(2.1);
    EXPECT_TRUE(active("Fade"));
    EXPECT_FALSE(active("HUD"));
    seconds(0.5);  // 2.6 s: the fade has ended
    EXPECT_FALSE(active("Fade"));
    EXPECT_TRUE(active("HUD"));
    EXPECT_TRUE(trailEmitting());
    EXPECT_TRUE(fx.bicycle->is_speed);
    // The start fade itself writes the choice: with nothing stored it settles on buttons, sets
    // Check to 1 and keeps Tilt and Handle opposite.
    EXPECT_EQ(store().getInt(keys::Check), 1);
    EXPECT_EQ(store().getInt(keys::Tilt), 0);
    EXPECT_EQ(store().getInt(keys::Handle), 1);
    EXPECT_TRUE(active("ButtonTutorial"));
    EXPECT_TRUE(active("TutorialPanel"));
    EXPECT_EQ(text(gm().Tutorial), "PRESS LEFT AND RIGHT BUTTON TO MOVE THE CHARACTER.");
    // Initial1 marks the button tutorial as seen as soon as it opens; Initial2 does the same for
    // tilt. Tests below store these keys beforehand to keep a tutorial away.
    EXPECT_TRUE(store().hasKey(keys::Initial1));
    EXPECT_TRUE(riderBody().isKinematic());
    EXPECT_TRUE(active("LeftButton"));
    EXPECT_TRUE(active("RightButton"));
    EXPECT_TRUE(active("Control1"));
    EXPECT_FALSE(active("Control2"));
    EXPECT_FALSE(rig(rt).rollBindingEnabled());
    // The button for the steering in force cannot be pressed; the one for the other steering can.
    EXPECT_FALSE(gm().HandleBtn->interactable);
    EXPECT_TRUE(gm().tiltBtn->interactable);
    // The reward is not written when the tutorial opens, only by the time it has closed at 7.6 s.
    EXPECT_EQ(store().getInt(keys::TutorialRewardComplete), 0);

    seconds(4.8);  // 7.4 s
    EXPECT_TRUE(active("ButtonTutorial"));
    seconds(0.2);  // 7.6 s: five seconds after the fade
    EXPECT_FALSE(active("ButtonTutorial"));
    EXPECT_FALSE(active("TutorialPanel"));
    EXPECT_FALSE(riderBody().isKinematic());
    EXPECT_EQ(store().getInt(keys::TutorialRewardComplete), 1);
    EXPECT_TRUE(gm().tutorialRewardUnlocked);
}

TEST_F(Steering, TutorialsShowOncePerInstall) {
    start("Levels", 1);
    // Eight seconds runs past the tutorial's close at about 7.5 s, so the reward is already stored
    // when the second level starts.
    seconds(8);
    start("Levels", 2);
    seconds(3);
    EXPECT_FALSE(active("ButtonTutorial"));
    EXPECT_FALSE(riderBody().isKinematic());
    EXPECT_TRUE(gm().tutorialRewardUnlocked);
}

TEST_F(Steering, SeenTutorialWithoutTheRewardKeyWritesItAtTheNextStart) {
    // Only the tilt tutorial's mark is stored, without the reward key. No time runs after the
    // start, so the key has to be written during the start and not by a closing tutorial.
    store().setInt(keys::Initial2, 1);
    start("Levels", 2);
    EXPECT_EQ(store().getInt(keys::TutorialRewardComplete), 1);
    EXPECT_TRUE(gm().tutorialRewardUnlocked);
}

TEST_F(Steering, TiltWithoutAConfirmedChoiceStartsWithButtonsAndRewritesTilt) {
    store().setInt(keys::Tilt, 1);
    // A stored Tilt of 1 counts only when Check is 1 as well. With Check at 0 the fade falls back
    // to buttons and overwrites both steering keys.
    store().setInt(keys::Check, 0);
    start("Levels", 2);
    seconds(2.6);
    EXPECT_EQ(store().getInt(keys::Tilt), 0);
    EXPECT_EQ(store().getInt(keys::Handle), 1);
    EXPECT_TRUE(active("LeftButton"));
    EXPECT_FALSE(rig(rt).rollBindingEnabled());
}

TEST_F(Steering, TiltAfterButtonsStartsWithTiltLiveOneSecondAfterTheFade) {
    // The button tutorial counts as seen and the tilt one does not, so the tilt tutorial is the
    // one that must open.
    store().setInt(keys::Initial1, 1);
    store().setInt(keys::Check, 1);
    store().setInt(keys::Tilt, 1);
    store().setInt(keys::Handle, 0);
    start("Levels", 2);
    // The binding is turned off by hand, so finding it on later proves that the game turned it on.
    // That happens between 3.4 s and 3.6 s, one second after the fade.
    rig(rt).setRollBindingEnabled(false);
    seconds(2.6);
    EXPECT_FALSE(active("LeftButton"));
    EXPECT_FALSE(active("RightButton"));
    EXPECT_FALSE(active("Control1"));
    EXPECT_TRUE(active("Control2"));
    EXPECT_TRUE(active("TiltTutorial"));
    EXPECT_EQ(text(gm().Tutorial), "MOVE THE DEVICE LEFT AND RIGHT TO MOVE THE CHARACTER.");
    EXPECT_TRUE(store().hasKey(keys::Initial2));
    EXPECT_FALSE(gm().tiltBtn->interactable);
    EXPECT_TRUE(gm().HandleBtn->interactable);
    EXPECT_FALSE(rig(rt).rollBindingEnabled());
    seconds(0.8);  // 3.4 s
    EXPECT_FALSE(rig(rt).rollBindingEnabled());
    seconds(0.2);  // 3.6 s
    EXPECT_TRUE(rig(rt).rollBindingEnabled());
    EXPECT_EQ(store().getInt(keys::Tilt), 1);
}

TEST_F(Steering, BackgroundForgetsTheChoiceSoTheNextLevelUsesButtons) {
    store().setInt(keys::Check, 1);
    store().setInt(keys::Tilt, 1);
    start("Levels", 2);
    rt.appPause(true);
    EXPECT_EQ(store().getInt(keys::Check), 0);
    EXPECT_EQ(store().getInt(keys::Tilt), 0);
    // Handle is cleared too, so the store names neither steering until the next level's fade picks
    // buttons. Coming back from the background restores nothing.
    EXPECT_EQ(store().getInt(keys::Handle), 0);
    rt.appPause(false);
    EXPECT_EQ(store().getInt(keys::Check), 0);
    start("Levels", 3);
    seconds(2.6);
    EXPECT_EQ(store().getInt(keys::Handle), 1);
    EXPECT_TRUE(active("LeftButton"));
}

TEST_F(Steering, InPlaySwitchHoldsTheBikeThroughTheCountdown) {
    // With both tutorials seen, nothing else holds the bike, so the kinematic body below comes
    // from the switch alone.
    store().setInt(keys::Initial1, 1);
    store().setInt(keys::Initial2, 1);
    start("Levels", 2);
    seconds(3);
    EXPECT_TRUE(trailEmitting());
    gm().ChangeController();
    EXPECT_TRUE(riderBody().isKinematic());
    EXPECT_FALSE(trailEmitting());
    EXPECT_TRUE(active("ControllerPanel"));
    EXPECT_EQ(text(gm().Controller_Count), "3");
    EXPECT_TRUE(active("Control2"));
    EXPECT_EQ(store().getInt(keys::Tilt), 1);
    EXPECT_EQ(store().getInt(keys::Check), 1);  // from the start of the level
    // The count goes from 3 to 1 by 2.5 s and the panel closes by 2.65 s. The rider is freed then,
    // but the trail stays off a while longer and is back by 4.65 s.
    seconds(2.5);
    EXPECT_TRUE(riderBody().isKinematic());
    EXPECT_EQ(text(gm().Controller_Count), "1");
    seconds(0.15);  // 2.65 s
    EXPECT_FALSE(active("ControllerPanel"));
    EXPECT_FALSE(riderBody().isKinematic());
    EXPECT_FALSE(trailEmitting());
    seconds(2.0);
    EXPECT_TRUE(trailEmitting());

    // And back to buttons.
    gm().ChangeController1();
    EXPECT_EQ(store().getInt(keys::Handle), 1);
    EXPECT_TRUE(active("Control1"));
    EXPECT_FALSE(rig(rt).rollBindingEnabled());
}

TEST_F(Steering, InLevelChoicePanelSwapsTheButtonSets) {
    start("Levels", 2);
    seconds(3);
    gm().controller();
    EXPECT_EQ(rt.timeScale(), 0.0f);
    EXPECT_TRUE(active("ControllerPanel"));
    // Picking a set closes the panel and restarts the time that controller() stopped. It writes
    // ControlMode, 1 for tilt and 0 for buttons, which is a separate key from Tilt and Handle.
    gm().tilt();
    EXPECT_EQ(rt.timeScale(), 1.0f);
    EXPECT_FALSE(active("ControllerPanel"));
    EXPECT_FALSE(active("LeftButton"));
    EXPECT_TRUE(active("SteerSetTilt"));
    EXPECT_FALSE(active("SteerSetButtons"));
    EXPECT_EQ(store().getInt(keys::ControlMode), 1);
    gm().buttons();
    EXPECT_TRUE(active("LeftButton"));
    EXPECT_TRUE(active("RightButton"));
    EXPECT_TRUE(active("SteerSetButtons"));
    EXPECT_FALSE(active("SteerSetTilt"));
    EXPECT_EQ(store().getInt(keys::ControlMode), 0);
    EXPECT_EQ(store().getInt(keys::Handle), 1);  // the stored choice is untouched
}

TEST_F(Steering, LevelOneShowsTheAcceleratorPointer) {
    start("Levels", 1);
    EXPECT_EQ(TutorialManager::ins.get(), fx.tutorial);
    EXPECT_FALSE(active("AcceleratorHand"));
    // The pointer is not up right after the start; it appears within the next 0.2 s.
    seconds(0.2);
    EXPECT_TRUE(active("AcceleratorHand"));
    fx.tutorial->ClickedOnAccelerator();
    EXPECT_FALSE(active("AcceleratorHand"));

    // Time is stopped first so that the return to 1 after the camera click can be seen.
    rt.setTimeScale(0);
    fx.tutorial->CameraPointer();
    EXPECT_TRUE(active("BlackScreen"));
    EXPECT_TRUE(active("CameraHand"));
    EXPECT_TRUE(active("CameraButtonLit"));
    EXPECT_FALSE(active("CameraButtonBlock"));
    fx.tutorial->ClickedOnCamera();
    EXPECT_FALSE(active("BlackScreen"));
    EXPECT_FALSE(active("CameraHand"));
    EXPECT_TRUE(active("CameraButtonBlock"));
    EXPECT_EQ(rt.timeScale(), 1.0f);

    start("Levels", 2);
    // Half a second is longer than the pointer needed on level 1, so its absence here is not just
    // a delay.
    seconds(0.5);
    EXPECT_FALSE(active("AcceleratorHand"));
}

}  // namespace
}  // namespace vr::game::testing
