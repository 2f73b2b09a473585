#include "game/endless/traffic_car.hpp"

#include "game/endless/game_play_handler.hpp"
#include "game/endless/traffic_pooling.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

void TrafficCar::ChangeLines() {}
void TrafficCar::SpeedUp() { distance = 60; }
void TrafficCar::OnReAligned() {}
void TrafficCar::Wheels() {}
void TrafficCar::onCreate() {}
void TrafficCar::onStart() {}
void TrafficCar::onFrame() {}
void TrafficCar::onPhysicsStep() {}
void TrafficCar::buildTriggerVolume() {}
void TrafficCar::laneChangeStep() {}

VR_OPERATIONS(TrafficCar) {
    ops.add("ChangeLines", &TrafficCar::ChangeLines);
    ops.add("SpeedUp", &TrafficCar::SpeedUp);
    ops.add("OnReAligned", &TrafficCar::OnReAligned);
    ops.add("Wheels", &TrafficCar::Wheels);
}

}  // namespace vr::game
