#pragma once
// The coin attraction zone. Coins that enter it start flying to the rider;
// the zone and its effect switch off 7 s after the first coin entered (later
// coins do not extend it, and coins already flying keep flying).
#include <string>

#include "platform/physics/collider.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

class CoinsMovement : public Behaviour {
    VR_CLASS(CoinsMovement)
    VR_CLONABLE(CoinsMovement)

    static constexpr float kDuration = 7.0f;

    Ref<SceneObject> target;  // unused
    float speed = 1;          // unused
    Ref<SceneObject> Activatorobject;  // switched off when the magnet ends
    Ref<SceneObject> effect;           // switched off when the magnet ends
    bool ischeck = false;              // the countdown is running
    bool ismove = false;               // cleared before the first frame; unused
    std::string triggerName = "coins";  // unused: the zone tests the tag "coins"
    static Ref<CoinsMovement> ins;      // the last zone started
    float timeLeft = kDuration;         // seconds of the countdown left

    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

    void Activator_off();  // switches off effect and Activatorobject
};

}  // namespace vr::game
