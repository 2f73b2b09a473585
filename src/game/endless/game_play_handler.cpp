/*
 * Sets up an endless run and saves its result. Creation finds the bicycle, mutes the sound and
 * fixes the mode; start gives the bicycle its velocity, and the frames then raise the volume. A
 * PlayerHandler's death event starts the OnGameOver sequence, which waits and then compares the
 * run's score with the stored best.
 */
#include "game/endless/game_play_handler.hpp"

#include <climits>
#include <cmath>

#include "game/core/keys.hpp"
#include "game/endless/player_handler.hpp"
#include "game/riding/bicycle_code.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::game {

namespace {
constexpr float kFadeInAfter = 0.5f;  // seconds after the scene loads
constexpr float kStartSpeedDivisor = 1.75f;
constexpr float kGameOverDelay = 1.0f;

// Converting a float that doesn't fit an int is undefined in C++, so NaN becomes 0 and the
// extremes are pinned first. Otherwise the fraction is dropped: 250.9 gives 250.
int truncatedScore(float score) {
    if (std::isnan(score)) return 0;
    if (score <= static_cast<float>(INT_MIN)) return INT_MIN;
    if (score >= static_cast<float>(INT_MAX)) return INT_MAX;
    return static_cast<int>(score);
}
}  // namespace

Ref<GamePlayHandler> GamePlayHandler::_instance;
GamePlayHandler* GamePlayHandler::Instance() { return singleInstance(_instance); }

void GamePlayHandler::onCreate() {
    Runtime& rt = runtime();
    if (SceneObject* bike = rt.find("rigid_bike")) player = bike->get<bicycle_code>();
    rt.setTimeScale(1);
    audio::setListenerVolume(0);
    audio::setListenerPaused(false);
    if (selectedModeIndex >= 0 && selectedModeIndex <= 3) mode = static_cast<Mode>(selectedModeIndex);
}

void GamePlayHandler::onEnable() {
    // Owned subscriptions end with this handler, so a later scene never
    // calls into a destroyed one.
    if (subscribed_) return;
    // Without this flag, enabling the handler again would subscribe twice and start OnGameOver
    // twice for one death.
    subscribed_ = true;
    runtime().sceneLoaded.add(this, [this](int index) { onSceneLoaded(index); });
    PlayerHandler::OnPlayerDied.add(this, [this](PlayerHandler& p) { onPlayerDied(p); });
}

void GamePlayHandler::onStart() { SpawnCar(); }

void GamePlayHandler::onFrame() {
    Runtime& rt = runtime();
    const float volume = audio::listenerVolume();
    if (volume < 1 && rt.timeSinceLevelLoad() > kFadeInAfter)
        audio::setListenerVolume(mathf::moveTowards(volume, 1, rt.deltaTime()));
}

void GamePlayHandler::SpawnCar() {
    RigidBody& body = *Ref<RigidBody>(player->object()->get<RigidBody>());
    body.setVelocity({0, 0, minimumSpeed / kStartSpeedDivisor});
}

Sequence GamePlayHandler::OnGameOver(float delayTime) {
    // Real time keeps running at time scale 0, so a paused game doesn't hold back the save.
    co_await WaitRealSeconds{delayTime};
    const int m = static_cast<int>(mode);
    // The mode indexes the key table, so a value outside it ends the sequence with nothing stored.
    if (m < 0 || m >= static_cast<int>(keys::BestScoreByMode.size())) co_return;
    const std::string_view key = keys::BestScoreByMode[static_cast<size_t>(m)];
    PlayerHandler& handler = *Ref<PlayerHandler>(player->object()->get<PlayerHandler>());
    const int runScore = truncatedScore(handler.score);
    // A best score never goes down.
    ProgressStore& store = ProgressStore::instance();
    // The hasKey test lets a first run be stored even with a score of 0; after that an equal score
    // isn't written again.
    if (!store.hasKey(key) || runScore > store.getInt(key)) store.setInt(key, runScore);
}

void GamePlayHandler::onPlayerDied(PlayerHandler&) { startSequence(OnGameOver(kGameOverDelay), "OnGameOver"); }

void GamePlayHandler::onSceneLoaded(int) {
    runtime().setTimeScale(1);
    audio::setListenerPaused(false);
}

VR_OPERATIONS(GamePlayHandler) { ops.add("SpawnCar", &GamePlayHandler::SpawnCar); }

}  // namespace vr::game
