#pragma once
// The gameplay scene's controller, in both play families: sets the scene up
// from the stored family and level, completes and fails the run, and runs
// the timelines of the scene (panel commands, revive and skip after a
// rewarded video, the respawn countdown, the finish count-up and stars, the
// steering choice and its tutorials) as operations by name.
//
// Its data is split by meaning into parts, each in its own file with what
// it can do alone: LevelPanels, LevelHud, LevelSounds, SteeringChoice,
// FinishCountUp, ReviveAndSkip. GameManager derives from them so that the
// scene's field names stay where the scene builders set them.
//
// Lives on the scene object "GameManager", together with the level Timer
// (attach GameManager first: the timer reads CurrentLevel before its first
// frame). Gameplay code reaches it through the level API (runningLevel(),
// game/core/level_api.hpp); the scene builders and tests through Instance().
#include <functional>
#include <string>

#include "game/levels/finish_count_up.hpp"
#include "game/levels/level_hud.hpp"
#include "game/levels/level_panels.hpp"
#include "game/levels/level_sounds.hpp"
#include "game/levels/revive_and_skip.hpp"
#include "game/levels/steering_choice.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

class GameManager : public Behaviour,
                    public LevelPanels,
                    public LevelHud,
                    public LevelSounds,
                    public SteeringChoice,
                    public FinishCountUp,
                    public ReviveAndSkip {
    VR_CLASS(GameManager)

    // Cache of the single instance; Instance() refreshes it.
    static Ref<GameManager> GlobalRefrence;
    // The level controller of the loaded scene, or null (the main menu has none).
    static GameManager* Instance();

    // ---- the run
    List<Ref<SceneObject>> Levels;   // entry n: root of level n; entry 0 unused
    int CurrentLevel = 0;            // set at set-up in Levels mode, else the scene value
    List<int> NextToLoad;            // entry n: scene index to load after level n
    Ref<SceneObject> player;         // the bicycle's root (has the rigid body)
    Ref<SceneObject> trail;          // carries the bicycle's trail renderer
    float score = 0;                 // this run's level score
    float minSpeedForGainScore = 0;  // near misses score only above this speed
    int trafficCarsLayer = 0;        // layer mask of the traffic vehicles
    int TotalCollisionChances = 0;   // vehicle hits allowed before failure
    static int count;                // crashes in this run; reset at set-up
    static int checkInapp;           // first-call flags of Removeads_panal and
    static int checkInapp1;          // Removeads_panal1, until the app restarts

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
    // score) or 241 (coin balance) steps a frame, each step 1 unless the
    // count would outlast 180 frames (FinishCountUp::countStride). A count
    // of 0 or less ends at once.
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
    void setBicycleKinematic(bool on);
    void releasePlayer();  // time scale 1, no constraints on `player`
    void loadNextForCurrentLevel();
    void releaseFromStartPanel(int& firstCallSeen);
    void starStep(int index, const char* next);
    // Opens the tutorial of `c` the first time, holding the bicycle until `close` runs.
    void tutorialOnce(Choice c, const char* close);
    void closeTutorialOf(Choice c);
    // Shows 1, 2, ... count in `shownIn`, then schedules `then` after `delay`.
    Sequence countTo(Ref<ui::Text> shownIn, int count, int stepsPerFrame, const char* then, float delay);
};

}  // namespace vr::game
