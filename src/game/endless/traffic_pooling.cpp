#include "game/endless/traffic_pooling.hpp"

#include "game/endless/traffic_car.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

Ref<TrafficPooling> TrafficPooling::GlobalRefrence;
TrafficPooling* TrafficPooling::Instance() { return singleInstance(GlobalRefrence); }

void TrafficPooling::CreateTraffic() {}
void TrafficPooling::AnimateTraffic() {}
void TrafficPooling::ReAlignTraffic(TrafficCar&) {}
void TrafficPooling::onStart() {}
void TrafficPooling::onFrame() {}

VR_OPERATIONS(TrafficPooling) {
    ops.add("CreateTraffic", &TrafficPooling::CreateTraffic);
    ops.add("AnimateTraffic", &TrafficPooling::AnimateTraffic);
}

}  // namespace vr::game
