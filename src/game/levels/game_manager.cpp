/*
 * Drives a gameplay scene from set-up to the end of a run. onStart reads the stored play session,
 * prepares the scene for levels or endless play and schedules SetCam, whose chain shows the HUD
 * and applies the steering choice. Later work arrives by name: the strings given to callLater are
 * operations registered in the table that closes the file. At the finish, Reward counts up the
 * level score, ScoreBarUpdate counts up the coin balance, and ShowButton then picks the rate-us
 * stars or GameComplete. Time scale is shared state: Pause, GameFailed and GameComplete leave it
 * at 0, while Restart, Resume, Menu and ResetPlayer put it back to 1.
 */
#include "game/levels/game_manager.hpp"

#include <climits>
#include <cmath>
#include <string_view>

#include "game/core/keys.hpp"
#include "game/core/level_api.hpp"
#include "game/core/play_session.hpp"
#include "game/core/required.hpp"
#include "game/core/scene_facts.hpp"
#include "game/levels/check_point.hpp"
#include "game/levels/links.hpp"
#include "game/riding/bicycle_code.hpp"
#include "platform/device/device.hpp"
#include "platform/input/controls.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/visual/renderer.hpp"
#include "game/replay/recorder.hpp"

namespace vr::game {

Ref<GameManager> GameManager::GlobalRefrence;
int GameManager::checkInapp = 0;
int GameManager::checkInapp1 = 0;
int GameManager::count = 0;

namespace {

using namespace facts;

// Target of home(), which goes to the first endless scene; the Menu command loads kMainMenuScene
// instead.
constexpr int kHomeScene = kFirstEndlessScene;

// Child positions inside the two end panels. They follow the child order of those panels, so
// reordering the children means changing these numbers.
constexpr int kFailureLateChild = 4;   // shown on failure from level 4 on
constexpr int kCompleteLateChild = 5;  // shown on completion from level 4 on

ProgressStore& store() { return ProgressStore::instance(); }

// Level numbers come from the store, which a player can edit: never overflow.
int nextLevel(int level) { return level < INT_MAX ? level + 1 : level; }

// Dereferences obj without a test, so a scene field passed here must be set.
void show(const Ref<SceneObject>& obj, bool on) { obj->setActive(on); }

}  // namespace

GameManager* GameManager::Instance() { return singleInstance(GlobalRefrence); }

// ---------------------------------------------------------------- set-up

void GameManager::onCreate() { links::hideCustomBanner(); }

void GameManager::onStart() {
    // First link of the opening timeline: SetCam raises the fade at 2.0 s and Fade_off drops it at
    // 2.5 s, which is when the HUD, the trail and the steering start.
    callLater("SetCam", 2.0f);

    // Has to run before the two branches below, which test tutorialRewardUnlocked to decide on the
    // level-start offer.
    readTutorialReward();

    device::setSleepTimeout(device::kNeverSleep);
    // The crash counter is static and outlives a scene load, so without this reset a restarted run
    // would begin with the crashes of the last one.
    count = 0;
    clearPending();
    links::showBanner();

    const PlaySession session = PlaySession::read();
    // A held start skips the release here; the rider then stays held until a start panel reaches
    // closeRemoveads.
    if (!heldAtStart(session.level)) releasePlayer();
    log::info("Level Open ,,,,,,,,,,,,, = " + std::to_string(session.level));

    const std::string& mode = session.modeName;
    if (session.levels()) {
        CurrentLevel = session.level;
        // Entry 0 is unused and the stored number may lie outside the list. With 11 entries,
        // levels 1 to 10 are set up; any other number activates no level root and leaves the
        // slider's maximum alone.
        if (CurrentLevel >= 1 && CurrentLevel < Levels.count()) {
            SceneObject& level = *Levels[CurrentLevel];
            level.setActive(true);
            const std::string number = std::to_string(CurrentLevel);
            links::levelStarted(mode, number);
            // The bar runs along z: its maximum is the z of the level's root, and sliderUpdate
            // feeds it the player's z each frame. A root at z 500 with the player at 250 gives a
            // half-full bar if the minimum is 0.
            slider->maxValue = level.position().z;
            describe(true);
            levelno->text = "LEVEL: " + number;
            if (tutorialRewardUnlocked) links::levelStartOffer();
        }
    } else if (session.endless()) {
        // Endless play has no level number, so "1" is reported here and again by GameFailed and
        // GameComplete. CurrentLevel keeps its scene value in this branch.
        links::levelStarted(mode, "1");
        show(hideText, false);
        show(slider_, false);
        describe(false);
        if (tutorialRewardUnlocked) links::levelStartOffer();
    }

    // The level API plays the crash and jump sounds through this source, so it has to be fetched
    // before riding begins.
    audio = get<::vr::audio::AudioSource>();
    ScoreShowOnText();
    if (CurrentLevel == kLastLevel) show(nextbutton, false);
    device::setSleepTimeout(device::kNeverSleep);
}

void GameManager::onFrame() { sliderUpdate(); }

void GameManager::onAppPause(bool paused) {
    if (paused) forget();
}

// ---------------------------------------------------------------- commands

void GameManager::Buttons(std::string BtnName) {
    // Each command first makes the buttons non-interactable, so a second tap cannot start another
    // command while a scene is loading. Resume and Pause stay in the scene and therefore switch
    // them on again.
    Onclick();
    Runtime& rt = runtime();
    if (BtnName == "Restart") {
        // A restart can come from a panel that stopped time, and the time scale is not tied to the
        // scene being reloaded.
        rt.setTimeScale(1);
        clickSound();
        show(RevivePanal, false);
        links::hideCustomBanner();
        required<RigidBody>(*player, "rigid body").setConstraints(RigidbodyConstraints::None);
        rt.loadSceneAsync(rt.sceneName());
        ScoreShowOnText();
    } else if (BtnName == "Resume") {
        rt.setTimeScale(1);
        show(RevivePanal, false);
        links::hideCustomBanner();
        AllPanelDisbale();
        setButtonsInteractable(true);
    } else if (BtnName == "Next") {
        links::hideCustomBanner();
        show(RevivePanal, false);
        SetPlayerPrefForUnlock();
        clickSound();
        // Written before the load is requested, so the new scene can find it. From level 7 this
        // stores 8; at INT_MAX the number stays as it is.
        store().setInt(keys::Levels, nextLevel(CurrentLevel));
        // The last level has no successor: the "Next" object is hidden and the command ends
        // without a load.
        if (CurrentLevel == kLastLevel) {
            Ref<SceneObject>(rt.find("Next"))->setActive(false);
            return;
        }
        loadNextForCurrentLevel();
    } else if (BtnName == "Menu" || BtnName == "BikeSelection") {
        rt.setTimeScale(1);
        show(RevivePanal, false);
        links::hideCustomBanner();
        clickSound();
        ScoreShowOnText();
        if (BtnName == "BikeSelection") links::openMenuOnBikeSelection();
        rt.loadSceneAsync(kMainMenuScene);
    } else if (BtnName == "Pause") {
        PanelEnable(kPausePanel);
        clickSound();
        show(RevivePanal, false);
        links::showCustomBanner();
        ScoreShowOnText();
        rt.setTimeScale(0);
        // Undoes the Onclick above; the pause panel would otherwise open with its buttons dead.
        setButtonsInteractable(true);
    } else if (BtnName == "BellPress") {
        play(kBellSound);
    }
}

void GameManager::Onclick() { setButtonsInteractable(false); }
void GameManager::PanelEnable(int index) { showOnly(index); }
void GameManager::AllPanelDisbale() { hideAll(); }

// ---------------------------------------------------------------- end of a run

void GameManager::GameFailed() {
    // Unlike GameComplete, a failure writes no progress: neither the unlocked level nor the next
    // level is touched.
    PanelEnable(kFailurePanel);
    const std::string mode = PlaySession::read().modeName;
    const bool levels = familyOf(mode) == PlayFamily::Levels;
    if (levels && CurrentLevel > 3) showChildOf(kFailurePanel, kFailureLateChild);
    links::showCustomBanner();
    show(RevivePanal, false);
    ScoreShowOnText();
    links::levelFailed(mode, levels ? std::to_string(CurrentLevel) : "1");
    runtime().setTimeScale(0);
}

void GameManager::GameComplete() {
    links::showCustomBanner();
    show(ScoreBar, false);
    // Shows the stored coin balance, not this run's score, which Reward has already counted up.
    ScoreText->text = std::to_string(store().getInt(keys::Score));
    show(RevivePanal, false);
    // The scene may have no recorder, in which case the completion is simply not passed on.
    if (auto* rec = replay::Recorder::of(runtime())) rec->levelCompleted();
    PanelEnable(kCompletePanel);
    const std::string mode = PlaySession::read().modeName;
    const bool levels = familyOf(mode) == PlayFamily::Levels;
    if (levels && CurrentLevel > 3) showChildOf(kCompletePanel, kCompleteLateChild);
    ScoreShowOnText();
    // The unlock is stored as soon as the level is completed, so it holds even if the player
    // leaves through Menu instead of Next.
    SetPlayerPrefForUnlock();
    links::levelCompleted(mode, levels ? std::to_string(CurrentLevel) : "1");
    // Stop the time before the offer opens: the dialog restores the scale it
    // found, and the level-complete panel must stay paused behind it.
    runtime().setTimeScale(0);
    links::levelCompletionOffer();
}

void GameManager::SetPlayerPrefForUnlock() {
    // Moves the unlocked level up by at most one per call and never down. With 4 stored,
    // completing level 5 stores 5; the second call from Next then finds 5 and writes nothing, and
    // replaying level 3 changes nothing either.
    const int unlocked = store().getInt(keys::Unlocklevels);
    if (unlocked < CurrentLevel) store().setInt(keys::Unlocklevels, unlocked + 1);
}

// ---------------------------------------------------------------- revive and skip

void GameManager::ShowRewardedWithTelemetry(std::string location, std::function<void()> onSuccess,
                                            std::function<void()> onFail) {
    // The callbacks run after this method may have returned, so they hold copies of the location
    // and of the caller's functions. A false result means the video was not requested, and the
    // failure is then reported from here.
    const bool asked = links::showRewarded(
        [location, onSuccess] {
            links::rewardedAdShown(location);
            if (onSuccess) onSuccess();
        },
        [onFail] {
            // Asks for another video before reporting the failure, because the panel can offer the
            // video again.
            links::loadRewarded();
            if (onFail) onFail();
        });
    if (!asked && onFail) onFail();
}

void GameManager::Revive() {
    // The flag names are crossed: skipCount marks a requested revive and is cleared by
    // ResetPlayer, while ReviveCount marks a requested skip, set by SkipReward and cleared by
    // Skip_level.
    skipCount = 1;
    show(controllerPanal, false);
    // The video may end after this scene is gone: call back only while it lives.
    Ref<GameManager> self = this;
    ShowRewardedWithTelemetry(
        "Revive Player Reward",
        [self] {
            if (GameManager* gm = self.get()) guardedCall(gm, "GiveReward", [gm] { gm->GiveReward(); });
        },
        [self] {
            if (GameManager* gm = self.get()) guardedCall(gm, "RewardFail", [gm] { gm->RewardFail(); });
        });
}

void GameManager::SkipReward() { ReviveCount = 1; }

void GameManager::GiveReward() {
    // One video result serves both the menu and the level. The menu's cash is paid first; then the
    // level API reads the pending flags and comes back into this class through Skip_level or
    // ResetPlayer.
    links::payPendingMenuCashReward();
    if (LevelApi level = runningLevel()) level.payPendingReward();
}

void GameManager::RewardFail() {}  // the flags stay set: the panel offers the video again

void GameManager::Skip_level() {
    // Treats the skipped level as completed: it unlocks and stores the next number just as Next
    // does, then loads. The stores come first because the load replaces this scene.
    SetPlayerPrefForUnlock();
    show(RevivePanal, false);
    ReviveCount = 0;
    store().setInt(keys::Levels, nextLevel(CurrentLevel));
    loadNextForCurrentLevel();
}

void GameManager::ResetPlayer() {
    runtime().setTimeScale(1);
    // The bicycle may still be held kinematic from the crash or a countdown; it must answer to
    // physics again once it is placed.
    setBicycleKinematic(false);
    show(RevivePanal, false);
    // Without a checkpoint the bicycle stays where it is, but the panels, time and trail are still
    // restored.
    if (CheckPoint* cp = CheckPoint::ins.get()) cp->SpwanPlayer();
    show(gameplay, true);
    show(Refrence[kCrashPanel], false);
    // The trail returns 2 seconds after the move. A trail that emits during the jump to the
    // checkpoint would draw a streak across the level.
    callLater("Active_Trail", 2.0f);
    skipCount = 0;
}

// ---------------------------------------------------------------- respawn countdown

void GameManager::change1() {
    // Start of the chain change1, change2, change3, off_controller_panal. "3" stays for 0.8 s, "2"
    // and "1" for 0.9 s each, so the bicycle is released after 2.6 s and the trail returns at 4.6
    // s.
    Controller_Count->text = "3";
    log::info("3");
    callLater("change2", 0.8f);
}

void GameManager::change2() {
    Controller_Count->text = "2";
    callLater("change3", 0.9f);
}

void GameManager::change3() {
    Controller_Count->text = "1";
    callLater("off_controller_panal", 0.9f);
}

void GameManager::off_controller_panal() {
    show(controllerPanal, false);
    setBicycleKinematic(false);
    // Runs whichever steering was chosen. Besides closing the tilt tutorial it marks the tutorial
    // reward and makes the level-start offer, so each finished countdown does that too.
    Off_TiltTutorial1();
    callLater("Active_Trail", 2.0f);
}

void GameManager::Active_Trail() { setTrailEmitting(true); }

// ---------------------------------------------------------------- held start

void GameManager::closeRemoveads() { releasePlayer(); }

void GameManager::Removeads_panal() { releaseFromStartPanel(checkInapp); }
void GameManager::Removeads_panal1() { releaseFromStartPanel(checkInapp1); }

// In Levels mode the panel's first use since the app started only marks it.
void GameManager::releaseFromStartPanel(int& firstCallSeen) {
    // The flag comes in by reference, so the two panels count separately: the first
    // Removeads_panal call sets checkInapp to 1 and the second releases the rider, whatever
    // Removeads_panal1 has done. Endless play releases at once; another family does nothing.
    const PlayFamily family = storedFamily();
    if (family == PlayFamily::Levels) {
        if (firstCallSeen == 0) firstCallSeen = 1;
        else closeRemoveads();
    } else if (family == PlayFamily::Endless) {
        closeRemoveads();
    }
}

void GameManager::home() { runtime().loadSceneAsync(kHomeScene); }

// ---------------------------------------------------------------- coins and the tutorial gate

void GameManager::ScoreShowOnText() { showBalance(store().getInt(keys::Score)); }

void GameManager::MarkTutorialRewardComplete() { markTutorialRewardComplete(); }

void GameManager::ShowRewardPostTutorial() {
    // onStart makes the same offer only when tutorialRewardUnlocked is set. Here the offer follows
    // a closed tutorial, and completion is marked before the offer opens.
    MarkTutorialRewardComplete();
    links::levelStartOffer();
}

// ---------------------------------------------------------------- HUD and the level-complete count-up

void GameManager::sliderUpdate() { slider->setValue(player->position().z); }

void GameManager::Reward() {
    PanelEnable(kRewardPanel);
    show(ScoreBar, true);
    // The float score is turned into a whole number once, at the start; points added while the
    // count-up runs are not shown by it.
    startSequence(bodyCounter(wholeScore(score)), "bodyCounter");
}

// The parameter hides the static crash counter of the same name. The count-up ends by showing the
// coin image, not by starting the balance count-up.
Sequence GameManager::bodyCounter(int count) {
    return countTo(winText, count, kLevelScoreStepsPerFrame, "CoinEffectImg", 0.5f);
}

// This is a coroutine that outlives the statement that starts it: shownIn is therefore taken by
// value, and then must point to text that lasts, such as the string literals passed here.
Sequence GameManager::countTo(Ref<ui::Text> shownIn, int count, int stepsPerFrame, const char* then, float delay) {
    // Computed once for the whole count. It must be at least 1, or the loop below would never
    // advance.
    const int stride = countStride(count, stepsPerFrame);
    int shown = 0;
    for (;;) {
        // All steps of this loop fall in one frame, so only the last text is seen. A count of 100
        // with 51 steps and stride 1 shows 51 in the first frame and 100 in the second, where the
        // next step schedules the follow-up.
        for (int step = 0; step < stepsPerFrame; ++step) {
            // A negative count (a hand-edited store) ends like 0 instead of running forever.
            if (shown >= count) {
                callLater(then, delay);
                co_return;
            }
            // Compares the remainder instead of adding first, so the sum cannot overflow and the
            // last step lands exactly on count. With count 10 and stride 4 the values are 4, 8,
            // 10.
            shown = count - shown > stride ? shown + stride : count;
            shownIn->text = ": " + std::to_string(shown);
        }
        co_await NextFrame{};
    }
}

void GameManager::CoinEffectImg() { show(coinImg, true); }

void GameManager::ScoreBarUpdate() { startSequence(UpdateScore(store().getInt(keys::Score)), "UpdateScore"); }

Sequence GameManager::UpdateScore(int count) {
    return countTo(Score_, count, kBalanceStepsPerFrame, "ShowButton", 1.5f);
}

void GameManager::ShowButton() {
    // Time is still running here, so the bicycle is held by its body instead. The rate-us branch
    // does not stop time, which its star timeline depends on being able to continue.
    setBicycleKinematic(true);
    if (rateUsDue(storedLevel())) {
        PanelEnable(kRateUsPanel);
        One();
    } else {
        GameComplete();
    }
}

// The rate-us stars light one by one, go dark together and start again.
void GameManager::One() { starStep(0, "Two"); }
void GameManager::Two() { starStep(1, "Three"); }
void GameManager::Three() { starStep(2, "four"); }
void GameManager::four() { starStep(3, "five"); }
void GameManager::five() {
    // With the first star at 0 s, this one lights at 2.0 s, all go dark at 2.4 s and One starts
    // again at 2.6 s. Nothing in the chain ends it, so it repeats for as long as its delayed calls
    // run.
    lightStar(4);
    callLater("clear", 0.4f);
    callLater("One", 0.6f);
}
void GameManager::starStep(int index, const char* next) {
    lightStar(index);
    callLater(next, 0.5f);
}
void GameManager::clear() { clearStars(); }

// ---------------------------------------------------------------- camera views and sounds

void GameManager::InnerView() { showView(0); }
void GameManager::OuterChange() { showView(1); }

void GameManager::EffectParticalOn() { Camera1EffectsPos(); }

void GameManager::Camera1EffectsPos() {
    showEffectsOf(0);
    play(kCameraEffectSound);
}

void GameManager::Camera2EffectsPos() {
    showEffectsOf(1);
    play(kCameraEffectSound);
}

void GameManager::OnBellSound() { play(kBellSound); }
void GameManager::coinCollectSound() { play(kClickSound); }
void GameManager::ClockSound() { play(kClockSound, 1.0f); }

void GameManager::CustomLink(std::string Link) { device::openUrl(Link); }

// ---------------------------------------------------------------- steering and tutorials

void GameManager::SetCam() {
    show(fade, true);
    callLater("Fade_off", 0.5f);
}

void GameManager::Fade_off() {
    show(fade, false);
    show(HUD, true);
    setTrailEmitting(true);
    if (bicycle_code* bike = bicycle_code::instance()) bike->OnPress();
    // Without a confirmed choice, Buttons becomes the remembered one; both branches end in
    // changeController.
    if (confirmed()) changeController();
    else Select_Handle();
}

void GameManager::changeController() {
    const Choice choice = storedChoice();
    if (choice == Choice::Buttons) {
        // The roll binding is switched off before the buttons appear, so that both inputs do not
        // steer at once.
        tiltRig().setRollBindingEnabled(false);
        showSteeringButtons(true);
        offerOther(Choice::Buttons);
        tutorialOnce(Choice::Buttons, "Off_ButtonTutorial");
        showIndicator(Choice::Buttons);
    } else if (choice == Choice::Tilt) {
        showSteeringButtons(false);
        callLater("tilt_Control", 1.0f);
        offerOther(Choice::Tilt);
        // Check shows the steering buttons, so a call still waiting would bring them back over the
        // tilt layout.
        cancelCall("Check");
        tutorialOnce(Choice::Tilt, "Off_TiltTutorial1");
        showIndicator(Choice::Tilt);
    }
}

void GameManager::tutorialOnce(Choice c, const char* close) {
    if (!openTutorialOnce(c)) return;
    setBicycleKinematic(true);
    // The hold ends only through the named operation. Both names used here lead to
    // closeTutorialOf, which frees the bicycle; another name would have to do the same.
    callLater(close, 5.0f);
}

void GameManager::Select_Handle() {
    remember(Choice::Buttons);
    changeController();
}

void GameManager::Select_tilt() {
    remember(Choice::Tilt);
    changeController();
}

// Differs from changeController only in the capital letter. This one switches to tilt during a
// ride: it holds the bicycle, runs the countdown and then applies the choice. Tilt input comes on
// after 1.0 s, before the countdown frees the bicycle at 2.6 s.
void GameManager::ChangeController() {
    setBicycleKinematic(true);
    setTrailEmitting(false);
    show(controllerPanal, true);
    showIndicator(Choice::Tilt);
    change1();
    Select_tilt();
}

// The same held switch for Buttons, released by the same countdown.
void GameManager::ChangeController1() {
    setBicycleKinematic(true);
    setTrailEmitting(false);
    show(controllerPanal, true);
    showIndicator(Choice::Buttons);
    change1();
    Select_Handle();
}

void GameManager::tilt_Control() { tiltRig().setRollBindingEnabled(true); }

void GameManager::controller() {
    // Time stays stopped until tilt() or buttons() closes the panel. Those two store ControlMode
    // directly, 1 or 0, and do not go through changeController.
    runtime().setTimeScale(0);
    show(controllerPanal, true);
}

void GameManager::tilt() {
    runtime().setTimeScale(1);
    showToggleLayout(Choice::Tilt);
    show(controllerPanal, false);
    store().setInt(keys::ControlMode, 1);
}

void GameManager::buttons() {
    runtime().setTimeScale(1);
    show(controllerPanal, false);
    showToggleLayout(Choice::Buttons);
    store().setInt(keys::ControlMode, 0);
}

void GameManager::Check() { showSteeringButtons(true); }

void GameManager::Off_ButtonTutorial() { closeTutorialOf(Choice::Buttons); }
void GameManager::Off_TiltTutorial1() { closeTutorialOf(Choice::Tilt); }

void GameManager::closeTutorialOf(Choice c) {
    closeTutorial(c);
    // Ends the hold that tutorialOnce began, before the offer is made.
    setBicycleKinematic(false);
    ShowRewardPostTutorial();
}

// ---------------------------------------------------------------- helpers

void GameManager::setTrailEmitting(bool on) {
    required<visual::TrailRenderer>(*trail, "trail renderer").emitting = on;
}

void GameManager::clickSound() { play(kClickSound); }

void GameManager::setBicycleKinematic(bool on) {
    // A kinematic body is not moved by forces, which is what holds the bicycle. In a scene without
    // a bicycle the call does nothing.
    if (bicycle_code* bike = bicycle_code::instance())
        required<RigidBody>(*bike->object(), "rigid body").setIsKinematic(on);
}

void GameManager::releasePlayer() {
    // This hold is separate from the kinematic one: it concerns time and the constraints on
    // player, so a bicycle held by setBicycleKinematic stays held after this call.
    runtime().setTimeScale(1);
    required<RigidBody>(*player, "rigid body").setConstraints(RigidbodyConstraints::None);
}

void GameManager::loadNextForCurrentLevel() {
    // With 12 entries, levels 0 to 11 can load a scene; level 12 only logs a warning and the
    // current scene stays.
    if (CurrentLevel < 0 || CurrentLevel >= NextToLoad.count()) {
        log::warn("GameManager: no next scene for level " + std::to_string(CurrentLevel));
        return;
    }
    runtime().loadSceneAsync(NextToLoad[CurrentLevel]);
}

// The keys are the names used by delayed calls, so renaming a method means changing its key and
// each string that refers to it; the compiler does not check them.
VR_OPERATIONS(GameManager) {
    ops.add("Buttons", &GameManager::Buttons);
    ops.add("Onclick", &GameManager::Onclick);
    ops.add("GameFailed", &GameManager::GameFailed);
    ops.add("GameComplete", &GameManager::GameComplete);
    ops.add("SetPlayerPrefForUnlock", &GameManager::SetPlayerPrefForUnlock);
    ops.add("PanelEnable", &GameManager::PanelEnable);
    ops.add("AllPanelDisbale", &GameManager::AllPanelDisbale);
    ops.add("Revive", &GameManager::Revive);
    ops.add("SkipReward", &GameManager::SkipReward);
    ops.add("Skip_level", &GameManager::Skip_level);
    ops.add("GiveReward", &GameManager::GiveReward);
    ops.add("RewardFail", &GameManager::RewardFail);
    ops.add("ResetPlayer", &GameManager::ResetPlayer);
    ops.add("change1", &GameManager::change1);
    ops.add("change2", &GameManager::change2);
    ops.add("change3", &GameManager::change3);
    ops.add("off_controller_panal", &GameManager::off_controller_panal);
    ops.add("Active_Trail", &GameManager::Active_Trail);
    ops.add("closeRemoveads", &GameManager::closeRemoveads);
    ops.add("Removeads_panal", &GameManager::Removeads_panal);
    ops.add("Removeads_panal1", &GameManager::Removeads_panal1);
    ops.add("home", &GameManager::home);
    ops.add("ScoreShowOnText", &GameManager::ScoreShowOnText);
    ops.add("MarkTutorialRewardComplete", &GameManager::MarkTutorialRewardComplete);
    ops.add("ShowRewardPostTutorial", &GameManager::ShowRewardPostTutorial);
    ops.add("sliderUpdate", &GameManager::sliderUpdate);
    ops.add("Reward", &GameManager::Reward);
    ops.add("ScoreBarUpdate", &GameManager::ScoreBarUpdate);
    ops.add("ShowButton", &GameManager::ShowButton);
    ops.add("One", &GameManager::One);
    ops.add("Two", &GameManager::Two);
    ops.add("Three", &GameManager::Three);
    ops.add("four", &GameManager::four);
    ops.add("five", &GameManager::five);
    ops.add("clear", &GameManager::clear);
    ops.add("InnerView", &GameManager::InnerView);
    ops.add("OuterChange", &GameManager::OuterChange);
    ops.add("OnBellSound", &GameManager::OnBellSound);
    ops.add("EffectParticalOn", &GameManager::EffectParticalOn);
    ops.add("Camera1EffectsPos", &GameManager::Camera1EffectsPos);
    ops.add("Camera2EffectsPos", &GameManager::Camera2EffectsPos);
    ops.add("coinCollectSound", &GameManager::coinCollectSound);
    ops.add("ClockSound", &GameManager::ClockSound);
    ops.add("CustomLink", &GameManager::CustomLink);
    ops.add("CoinEffectImg", &GameManager::CoinEffectImg);
    ops.add("SetCam", &GameManager::SetCam);
    ops.add("Fade_off", &GameManager::Fade_off);
    ops.add("changeController", &GameManager::changeController);
    ops.add("Select_Handle", &GameManager::Select_Handle);
    ops.add("Select_tilt", &GameManager::Select_tilt);
    ops.add("ChangeController", &GameManager::ChangeController);
    ops.add("ChangeController1", &GameManager::ChangeController1);
    ops.add("tilt_Control", &GameManager::tilt_Control);
    ops.add("controller", &GameManager::controller);
    ops.add("tilt", &GameManager::tilt);
    ops.add("buttons", &GameManager::buttons);
    ops.add("Check", &GameManager::Check);
    ops.add("Off_ButtonTutorial", &GameManager::Off_ButtonTutorial);
    ops.add("Off_TiltTutorial1", &GameManager::Off_TiltTutorial1);
    ops.field("score", &GameManager::score);
    ops.field("CurrentLevel", &GameManager::CurrentLevel);
    ops.field("TotalCollisionChances", &GameManager::TotalCollisionChances);
    // count is static, so this passes a plain int pointer, unlike the member pointers above.
    ops.field("count", &GameManager::count);
}

}  // namespace vr::game
