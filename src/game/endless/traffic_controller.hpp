#pragma once
// A stop zone: holds one vehicle (top speed 0) while the rider is inside
// its trigger volume and gives it MaxSpeed back when the rider leaves.
#include "platform/physics/physics.hpp"
#include "platform/runtime/object.hpp"

namespace vr::game {

class TrafficCar;

class TrafficController : public Behaviour {
    VR_CLASS(TrafficController)
    VR_CLONABLE(TrafficController)

    Ref<TrafficCar> cars;
    float MaxSpeed = 0;  // restored when the rider leaves
    static Ref<TrafficController> ins;  // the last zone to start

    void onStart() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;
};

}  // namespace vr::game
