#pragma once
// A vehicle's sound, next to its TrafficCar: the engine's hum grows and
// fades with its distance from the rider, sits to the side it passes on and
// rises with its speed; a horn sounds when it changes lanes near the rider.
#include "platform/audio/audio.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

class TrafficCar;

class TrafficSounds : public Behaviour {
    VR_CLASS(TrafficSounds)

    Ref<audio::AudioSource> horn;  // one-shots
    Ref<SceneObject> listener;     // heard from here; empty: the ridden bicycle
    const audio::AudioClip* hornClip = nullptr;
    float hearing = 70;     // m at which the hum is gone
    float hornWithin = 25;  // m: lane changes closer than this sound the horn
    float hornEvery = 4;    // s at least between two horns of one vehicle
    float loudest = 0.3f;  // the hum's volume right beside the rider

    void onStart() override;
    void onFrame() override;

private:
    Ref<TrafficCar> car_;
    int lastLane_ = 0;
    float sinceHorn_ = 100;
};

}  // namespace vr::game
