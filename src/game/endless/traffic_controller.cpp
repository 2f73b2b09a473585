#include "game/endless/traffic_controller.hpp"

#include "game/endless/traffic_car.hpp"

namespace vr::game {

Ref<TrafficController> TrafficController::ins;

void TrafficController::onStart() {}
void TrafficController::onTriggerEnter(Collider&) {}
void TrafficController::onTriggerStay(Collider&) {}
void TrafficController::onTriggerExit(Collider&) {}

VR_OPERATIONS(TrafficController) {}

}  // namespace vr::game
