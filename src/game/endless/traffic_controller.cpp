/*
 * Holds a vehicle by writing its maximumSpeed, from which TrafficCar computes its desired speed on
 * the next physics step.
 */
#include "game/endless/traffic_controller.hpp"

#include "game/endless/traffic_car.hpp"

namespace vr::game {

namespace {
bool isRider(const Collider& c) { return c.object()->compareTag("Player"); }
}  // namespace

Ref<TrafficController> TrafficController::ins;

void TrafficController::onStart() { ins = this; }

void TrafficController::onTriggerEnter(Collider& other) {
    if (isRider(other)) cars->maximumSpeed = 0;
}

void TrafficController::onTriggerStay(Collider& other) {
    // Written again while the rider stays, so a top speed redrawn by OnReAligned in the meantime
    // does not release the vehicle.
    if (isRider(other)) cars->maximumSpeed = 0;
}

void TrafficController::onTriggerExit(Collider& other) {
    if (isRider(other)) cars->maximumSpeed = MaxSpeed;
}

VR_OPERATIONS(TrafficController) {}

}  // namespace vr::game
