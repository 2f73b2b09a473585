#pragma once
// On the object that passes through ramp trigger volumes: a trigger tagged
// "power" launches the bicycle forward, and it is straightened afterwards.
#include "platform/audio/audio.hpp"
#include "platform/physics/collider.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

class CollisionManager : public Behaviour {
    VR_CLASS(CollisionManager)

    bool isjump = false;   // a ramp jump is running
    bool isforce = true;   // the launch force may still be applied
    Ref<audio::AudioSource> au;
    float jumpSpeed = 0;   // launch force magnitude
    Ref<SceneObject> Effect;
    Ref<SceneObject> Coins_Activator;

    // Operations.
    void Active();
    void check_force();
    void checkRoatation();
    void checkJump();

    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

private:
    friend struct RidingProbe;
    const audio::AudioClip* jump = nullptr;
};

}  // namespace vr::game
