#pragma once
// The sound of riding, on "rigid_bike" next to the bicycle model: each frame
// it reads the ride (speed, wheels on the ground and their slip, the
// accelerator and the crank) and sets the volume and pitch of its looping
// sources: tyres rolling, the freewheel ticking while coasting, chain and
// pedals with the cadence, wind near top speed, a skid while the wheels
// slide; and plays a thud on landing and an impact on a crash.
#include "platform/audio/audio.hpp"
#include "platform/physics/physics.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

class bicycle_code;
class PlayerHandler;

class RideSounds : public Behaviour {
    VR_CLASS(RideSounds)

    Ref<audio::AudioSource> roll, freewheel, chain, wind, skid;  // looping, set up by the scene
    Ref<audio::AudioSource> impacts;                             // one-shots: landing and crash
    const audio::AudioClip* landing = nullptr;
    const audio::AudioClip* crash = nullptr;

    float topSpeed = 14;         // m/s where the wind is loudest
    float ticksPerTurn = 8;      // freewheel ticks per wheel revolution
    float wheelCircumference = 2.1f;  // m
    float crashSpeed = 4;        // m/s of a contact heard as a crash
    float landingAfter = 0.25f;  // s in the air before touching down is heard

    void onStart() override;
    void onFrame() override;
    void onContactEnter(const Contact& contact) override;

    // What the last frame set, for tests.
    struct Mix {
        float roll = 0, freewheel = 0, chain = 0, wind = 0, skid = 0;
    };
    const Mix& levels() const { return levels_; }

private:
    void playImpact(const audio::AudioClip* clip, float volume);
    // Whether the game's own crash sound played just now (the obstacles' rule).
    bool gameCrashJustPlayed() const;
    Ref<bicycle_code> bike_;
    Ref<PlayerHandler> endless_;
    Mix levels_;
    float airborne_ = 0;
    bool wasCrashed_ = false, wasOver_ = false;
    float sinceImpact_ = 10;
};

}  // namespace vr::game
