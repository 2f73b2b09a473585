#pragma once
// What gameplay code (pickups, riding, endless, the finish, the timer and the
// front end) may ask of the level being played, so none of it needs the
// level controller's own fields. Reach it through runningLevel(); a handle
// is one pointer, valid until the scene changes.
//
// In a scene without a level controller (the main menu, a bare fixture) the
// handle is empty: test it where that is expected; otherwise every call
// raises the runtime's error "no level controller in the scene", which ends
// the calling behaviour's call as any missing reference would.
#include "game/core/scene_facts.hpp"
#include "platform/runtime/handle.hpp"

namespace vr {
class SceneObject;
namespace ui {
class Image;
class Text;
}  // namespace ui
namespace visual {
class TrailRenderer;
}  // namespace visual
}  // namespace vr

namespace vr::game {

class GameManager;

class LevelApi {
public:
    explicit LevelApi(GameManager* gm) : gm_(gm) {}
    explicit operator bool() const { return gm_ != nullptr; }

    // ---- the run
    int currentLevel() const;  // the level played (Levels family), else the scene's value
    void fail();               // the failure panel; the time stops
    void complete();           // the level-complete panel; the time stops
    void showPanel(facts::Panel panel);  // that full-screen panel alone
    bool panelShown(facts::Panel panel) const;  // false when the scene has no such panel

    // ---- coins and score
    // A coin picked up: its effect and sound, the level score and the coin
    // balance both gain `value`, the HUD shows the level score.
    void collectCoin(int value);
    void addScore(float points);  // a close pass; the HUD follows at the next coin
    Ref<ui::Text> closePassText() const;  // the HUD pop-up for a close pass
    void reward();                // the finish: the reward panel counts the level score up
    void countUpBalance();        // the reward panel counts the coin balance up

    // ---- crashes, chances and health
    int countCrash();             // one more crash this run; returns the count
    int crashes() const;          // crashes this run
    int collisionChances() const;  // vehicle hits allowed before failure
    void showChancesLeft(int left);
    ui::Image& health() const;    // fill 0..1

    // ---- respawn and revive
    void startRespawnCountdown();  // the "3, 2, 1" panel before riding resumes
    void respawn();                // back to the last checkpoint, riding
    void offerRevive();            // the revive panel
    // A skip or revive waiting for its rewarded video (PendingReward): the
    // video was watched, so skip to the next level and/or respawn.
    void payPendingReward();
    void hideStartFade();
    SceneObject& rider() const;    // the bicycle's root

    // ---- trail
    void setTrailEmitting(bool on);              // the trail renderer on the trail object
    visual::TrailRenderer& trailInRig() const;   // the first one at or below it

    // ---- the finish cameras
    void beginFinish();                      // the outer view's rig left behind, HUD hidden
    SceneObject& finishCamera(int index) const;  // rigs 0..2

    // ---- sounds
    void playCrashSound();  // only while the level's source is playing
    void playJumpSound();
    void playClockSound();

    // ---- the timer and traffic
    void addTimerSeconds(int seconds);  // saturates
    int trafficLayerMask() const;
    float minSpeedForGainScore() const;

private:
    GameManager& gm() const;
    GameManager* gm_;
};

// The level of the loaded scene (an empty handle when there is none).
LevelApi runningLevel();

}  // namespace vr::game
