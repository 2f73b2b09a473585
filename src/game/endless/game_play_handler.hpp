#pragma once
// The endless scene's run: fixes which of the four traffic modes the scene
// plays, finds the ridden bicycle, starts the run (time scale, a one-second
// audio fade-in after half a second, the start velocity) and, when the
// rider dies, stores the run's near-miss score as the mode's best score.
#include <cstdint>

#include "platform/audio/audio.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

class bicycle_code;
class PlayerHandler;

class GamePlayHandler : public Behaviour {
    VR_CLASS(GamePlayHandler)

    enum class Mode : int32_t { OneWay = 0, TwoWay = 1, TimeAttack = 2, Bomb = 3 };

    static Ref<GamePlayHandler> _instance;
    // The handler of the loaded scene, or null.
    static GamePlayHandler* Instance();

    Mode mode = Mode::OneWay;      // fixed when created from selectedModeIndex
    Ref<bicycle_code> player;      // the bicycle on "rigid_bike", found when created
    int32_t selectedModeIndex = 0;  // scene value; 0..3, anything else plays OneWay
    Ref<audio::AudioSource> gameplaySoundtrack;  // not played by the handler
    float minimumSpeed = 0;        // start velocity x 1.75; nothing sets it

    // Gives the bicycle its start velocity (0, 0, minimumSpeed / 1.75).
    void SpawnCar();
    // Waits delayTime real seconds, then keeps the run's score under the
    // mode's best-score key when it beats the stored one.
    Sequence OnGameOver(float delayTime);

    void onCreate() override;
    void onEnable() override;
    void onStart() override;
    void onFrame() override;

private:
    void onPlayerDied(PlayerHandler& player);
    void onSceneLoaded(int sceneIndex);
    bool subscribed_ = false;
};

}  // namespace vr::game
