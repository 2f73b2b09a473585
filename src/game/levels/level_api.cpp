// The level API, on top of the level controller's fields.
#include "game/core/level_api.hpp"

#include <charconv>
#include <climits>

#include "game/core/coins.hpp"
#include "game/core/pending_reward.hpp"
#include "game/core/required.hpp"
#include "game/levels/game_manager.hpp"
#include "game/levels/timer.hpp"
#include "platform/runtime/error.hpp"
#include "platform/ui/animator.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::game {

namespace {

// A number in the default text form: "30" for 30, "12.5" for 12.5.
std::string numberText(float v) {
    // to_chars writes the shortest text that reads back as the same float, which fits in 32
    // characters. It adds no terminating zero, so the string is built from the end pointer.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

// Does not fail without a controller: the result then tests as false, which GiveReward relies on.
LevelApi runningLevel() { return LevelApi(GameManager::Instance()); }

GameManager& LevelApi::gm() const {
    // Turns a missing controller into a clear error instead of a null dereference. panelShown and
    // crashes do not pass through here and can be asked without one.
    if (!gm_) raise("no level controller in the scene");
    return *gm_;
}

// ---- the run

int LevelApi::currentLevel() const { return gm().CurrentLevel; }
void LevelApi::fail() { gm().GameFailed(); }
void LevelApi::complete() { gm().GameComplete(); }
void LevelApi::showPanel(facts::Panel panel) { gm().PanelEnable(panel); }

bool LevelApi::panelShown(facts::Panel panel) const {
    // A missing controller, a list too short for the index and an unset entry all count as not
    // shown. With 3 panels, index 3 gives false.
    if (!gm_ || gm_->Refrence.count() <= panel) return false;
    const SceneObject* p = gm_->Refrence[panel].get();
    return p && p->activeSelf();
}

// ---- coins and score

void LevelApi::collectCoin(int value) {
    GameManager& g = gm();
    required<ui::Animator>(*g.CoinCollectEffect, "Animator").setTrigger("isCoin");
    // A coin counts twice: in this run's score and in the balance. With a score of 7.5, a coin of
    // 5 shows ":12.5" and adds 5 to the balance.
    g.score += static_cast<float>(value);
    g.coinCollectSound();
    addToBalance(value);
    g.Gameplay_Score->text = ":" + numberText(g.score);
}

// Leaves the displayed score alone; the next collected coin shows the new sum.
void LevelApi::addScore(float points) { gm().score += points; }
Ref<ui::Text> LevelApi::closePassText() const { return gm().ScoreUpdate; }
void LevelApi::reward() { gm().Reward(); }
void LevelApi::countUpBalance() { gm().ScoreBarUpdate(); }

// ---- crashes, chances and health

int LevelApi::countCrash() {
    // Called only for its check: the counter is static and would otherwise go up with no level
    // running.
    gm();
    return ++GameManager::count;
}
int LevelApi::crashes() const { return GameManager::count; }
int LevelApi::collisionChances() const { return gm().TotalCollisionChances; }

void LevelApi::showChancesLeft(int left) {
    GameManager& g = gm();
    g.CoillisionText->text = ":" + std::to_string(left) + " / " + std::to_string(g.TotalCollisionChances);
}

ui::Image& LevelApi::health() const { return *gm().playerHealth; }

// ---- respawn and revive

void LevelApi::startRespawnCountdown() {
    GameManager& g = gm();
    g.controllerPanal->setActive(true);
    g.change1();
}

void LevelApi::respawn() { gm().ResetPlayer(); }
void LevelApi::payPendingReward() {
    GameManager& g = gm();
    // Only the value 1 pays. The work is done by the controller, which also clears its own flags.
    if (pendingReward.skipLevel == 1) g.Skip_level();
    if (pendingReward.revive == 1) g.ResetPlayer();
}

void LevelApi::offerRevive() { gm().RevivePanal->setActive(true); }
void LevelApi::hideStartFade() { gm().fade->setActive(false); }
SceneObject& LevelApi::rider() const { return *gm().player; }

// ---- trail

void LevelApi::setTrailEmitting(bool on) { gm().setTrailEmitting(on); }

visual::TrailRenderer& LevelApi::trailInRig() const {
    return *Ref<visual::TrailRenderer>(gm().trail->getInChildren<visual::TrailRenderer>(true));
}

// ---- the finish cameras

void LevelApi::beginFinish() {
    GameManager& g = gm();
    g.CameraView[1]->object()->setActive(false);
    // A child is inactive while its parent is, so the camera is detached before gameplay is
    // switched off.
    g.cams[1]->setParent(nullptr);
    g.gameplay->setActive(false);
}

SceneObject& LevelApi::finishCamera(int index) const { return *gm().cams[index]; }

// ---- sounds

void LevelApi::playCrashSound() {
    GameManager& g = gm();
    if (g.audio->isPlaying()) g.audio->playOneShot(g.audioClip[GameManager::kCrashSound]);
}

void LevelApi::playJumpSound() {
    GameManager& g = gm();
    g.audio->playOneShot(g.JumpSounds[0], 1);
}

void LevelApi::playClockSound() { gm().ClockSound(); }

// ---- the timer and traffic

void LevelApi::addTimerSeconds(int seconds) {
    // A reference, so the sum below is written into the Timer that shares the controller's object.
    int& x = required<Timer>(*gm().object(), "Timer").x;
    // Stops at INT_MAX instead of wrapping: with x 10 below the limit, adding 30 gives INT_MAX.
    // The test needs seconds to be 0 or more, since subtracting a negative number would itself
    // overflow.
    x = x > INT_MAX - seconds ? INT_MAX : x + seconds;
}

int LevelApi::trafficLayerMask() const { return gm().trafficCarsLayer; }
float LevelApi::minSpeedForGainScore() const { return gm().minSpeedForGainScore; }

}  // namespace vr::game
