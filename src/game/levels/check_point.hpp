#pragma once
// The checkpoint trigger. Each pass moves it 100 ahead along the road and
// records the spot it stood on as the respawn point (road centre, 1 up).
#include "platform/audio/audio.hpp"
#include "platform/physics/collider.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

class CheckPoint : public Behaviour {
    VR_CLASS(CheckPoint)

    Ref<SceneObject> Check_point;  // the trigger object moved ahead (normally this one)
    static Ref<CheckPoint> ins;    // registered before the first frame; the last to start wins
    Ref<SceneObject> player;       // the bicycle's root (rigid body)
    Vec3 spawnPos{};               // where the rider is put back; scene value until the first pass
    Ref<::vr::audio::AudioSource> au;
    const ::vr::audio::AudioClip* checkpoint = nullptr;

    void onStart() override;
    void onTriggerEnter(Collider& other) override;

    // Puts `player` at spawnPos and holds its z for 0.3 s.
    void SpwanPlayer();
    void no();  // removes the hold again
};

}  // namespace vr::game
