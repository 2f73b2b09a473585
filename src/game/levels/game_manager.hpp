#pragma once
// The gameplay scene's controller, in both play families: sets the scene up
// from the stored family and level, owns the full-screen panels and their
// button commands, completes and fails the run, revives or skips after a
// rewarded video, counts the score up at the finish, and applies the
// steering choice and its one-time tutorials.
//
// Lives on the scene object "GameManager", together with the level Timer
// (attach GameManager first: the timer reads CurrentLevel before its first
// frame). Every other class reaches it through GameManager::Instance().
//
// Panels (Refrence): 0 pause, 1 failure, 2 level complete, 3 unused,
// 4 crash notice, 5 rate-us, 6 reward count.
// Sounds (audioClip): 0 bell, 1 camera effect, 2 click and coin, 3 crash,
// 4 clock pick-up.
#include <functional>
#include <string>

#include "game/core/pending_reward.hpp"
#include "platform/audio/audio.hpp"
#include "platform/runtime/object.hpp"
#include "platform/ui/controls.hpp"
#include "platform/ui/graphics.hpp"
#include "platform/visual/camera.hpp"

namespace vr::input {
class TiltRig;
}

namespace vr::game {

class GameManager : public Behaviour {
    VR_CLASS(GameManager)

    // Cache of the single instance; Instance() refreshes it.
    static Ref<GameManager> GlobalRefrence;
    // The level controller of the loaded scene, or null (the main menu has none).
    static GameManager* Instance();

    static constexpr int kCrashSound = 3;  // audioClip entry

    List<Ref<SceneObject>> Refrence;  // full-screen panels, by the index above
    Ref<SceneObject> gameplay;        // in-play HUD root: hidden at the finish, shown on respawn
    Ref<SceneObject> MainMeunu;       // carries the on-screen controls' tilt rig
    List<Ref<SceneObject>> Levels;    // entry n: root of level n; entry 0 unused
    Ref<ui::Text> levelno;            // "LEVEL: n"
    Ref<SceneObject> hideText;        // hidden in Endless mode
    int CurrentLevel = 0;             // set at set-up in Levels mode, else the scene value
    List<Ref<visual::Camera>> CameraView;  // [0] inner view, [1] outer view
    List<Ref<SceneObject>> CameraButtons;  // [0], [1]: the two view-switch buttons
    Ref<ui::Text> ScoreText;       // coin balance on the level-complete panel
    Ref<ui::Text> winText;         // counted-up level score on the reward panel
    Ref<ui::Text> Score_;          // counted-up coin balance on the reward panel
    Ref<ui::Text> Gameplay_Score;  // level score in the HUD
    float minSpeedForGainScore = 0;  // near misses score only above this speed
    float score = 0;                 // this run's level score
    Ref<ui::Text> ScoreUpdate;       // HUD pop-up for the close-pass score
    List<Ref<ui::Text>> Texts;       // every text that shows the coin balance
    Ref<::vr::audio::AudioSource> audio;             // own source, fetched at set-up
    List<const ::vr::audio::AudioClip*> audioClip;   // sounds, by the index above
    List<const ::vr::audio::AudioClip*> JumpSounds;  // entry 0: the ramp sound
    Ref<SceneObject> CoinCollectEffect;  // its Animator takes the trigger "isCoin"
    List<Ref<SceneObject>> effectsPartical;  // [0], [1]: effects of the two views
    int trafficCarsLayer = 0;        // layer mask of the traffic vehicles
    int TotalCollisionChances = 0;   // vehicle hits allowed before failure
    Ref<ui::Text> CoillisionText;    // remaining chances
    List<int> NextToLoad;            // entry n: scene index to load after level n
    static int checkInapp;           // first-call flags of Removeads_panal and
    static int checkInapp1;          // Removeads_panal1, until the app restarts
    Ref<SceneObject> ScoreBar;       // the reward panel's score bar
    Ref<SceneObject> coinImg;        // shown when the level score has been counted
    List<Ref<SceneObject>> cams;     // [0], [1], [2]: finish-line camera rigs
    Ref<SceneObject> controllerPanal;  // countdown panel before riding resumes
    Ref<SceneObject> Control1;       // button-steering indicator
    Ref<SceneObject> control2;       // tilt-steering indicator
    Ref<ui::Text> Controller_Count;  // countdown digits "3", "2", "1"
    Ref<ui::Button> HandleBtn;       // in-level choice: button steering
    Ref<ui::Button> tiltBtn;         // in-level choice: tilt steering
    List<Ref<SceneObject>> left_right;  // [0], [1] steering buttons; [2] shown by tilt(); [3] by buttons()
    List<Ref<SceneObject>> stars;    // the rate-us panel's five stars
    Ref<SceneObject> player;         // the bicycle's root (has the rigid body)
    Ref<ui::Image> playerHealth;     // fill amount 0..1 is the rider's health
    Ref<ui::Slider> slider;          // level progress bar
    Ref<SceneObject> slider_;        // its object, hidden in Endless mode
    Ref<SceneObject> fade;           // full-screen fade at level start
    Ref<SceneObject> trail;          // carries the bicycle's trail renderer
    Ref<SceneObject> HUD;            // shown when the start fade ends
    Ref<SceneObject> buttonTutorial;
    Ref<SceneObject> tiltTutorial;
    Ref<SceneObject> TutorialPanal;
    Ref<ui::Text> Tutorial;          // tutorial instruction
    static int count;                // crashes in this run; reset at set-up
    Ref<ui::Text> reviveText;        // line on the revive panel
    Ref<SceneObject> RevivePanal;    // the revive offer
    // Crossed on purpose: ReviveCount marks a skip waiting for a rewarded
    // video, skipCount a revive (both in the app's PendingReward). Both
    // reset at set-up.
    static inline int& ReviveCount = pendingReward.skipLevel;
    static inline int& skipCount = pendingReward.revive;
    Ref<SceneObject> nextbutton;     // level-complete panel's next-level button
    bool tutorialRewardUnlocked = false;  // "TutorialRewardComplete" is 1
    static constexpr const char* TutorialRewardKey = "TutorialRewardComplete";
    List<Ref<ui::Button>> Button;    // panel buttons locked while a command runs

    // ---- lifecycle
    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onAppPause(bool paused) override;

    // ---- run level
    void Buttons(std::string BtnName);
    void Onclick();
    void GameFailed();
    void GameComplete();
    void SetPlayerPrefForUnlock();
    void PanelEnable(int index);
    void AllPanelDisbale();
    void Revive();
    void SkipReward();
    void Skip_level();
    void GiveReward();
    void RewardFail();
    void ResetPlayer();
    void change1();
    void change2();
    void change3();
    void off_controller_panal();
    void Active_Trail();
    void closeRemoveads();
    void Removeads_panal();
    void Removeads_panal1();
    void home();
    void ScoreShowOnText();
    void MarkTutorialRewardComplete();
    void ShowRewardPostTutorial();
    void ShowRewardedWithTelemetry(std::string location, std::function<void()> onSuccess,
                                   std::function<void()> onFail);

    // ---- HUD, counters, sounds, camera views
    void sliderUpdate();
    void Reward();
    void ScoreBarUpdate();
    void ShowButton();
    void One();
    void Two();
    void Three();
    void four();
    void five();
    void clear();
    void InnerView();
    void OuterChange();
    void OnBellSound();
    void EffectParticalOn();
    void Camera1EffectsPos();
    void Camera2EffectsPos();
    void coinCollectSound();
    void ClockSound();
    void CustomLink(std::string Link);
    void CoinEffectImg();
    // The two count-ups: shown value from 0 to count, at most 51 (level
    // score) or 241 (coin balance) steps a frame. A count of 0 or less ends
    // at once.
    Sequence bodyCounter(int count);
    Sequence UpdateScore(int count);

    // ---- steering and tutorials
    void SetCam();
    void Fade_off();
    void changeController();
    void Select_Handle();
    void Select_tilt();
    void ChangeController();
    void ChangeController1();
    void tilt_Control();
    void controller();
    void tilt();
    void buttons();
    void Check();
    void Off_ButtonTutorial();
    void Off_TiltTutorial1();

    // Switches the trail renderer on `trail` on or off (riding and pickups use it too).
    void setTrailEmitting(bool on);

private:
    void clickSound();
    void playSound(int index, float volume = 1.0f);
    void setBicycleKinematic(bool on);
    void releasePlayer();  // time scale 1, no constraints on `player`
    input::TiltRig& tiltRig() const;  // the rig on MainMeunu
    void loadNextForCurrentLevel();
    void releaseFromStartPanel(int& firstCallSeen);
    void lightStar(int index, const char* next);
    // Shows 1, 2, ... count in `shownIn`, then schedules `then` after `delay`.
    Sequence countTo(Ref<ui::Text> shownIn, int count, int stepsPerFrame, const char* then, float delay);
};

}  // namespace vr::game
