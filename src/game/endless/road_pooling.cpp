#include "game/endless/road_pooling.hpp"

#include "game/endless/set_lightmaps_manually.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

Ref<RoadPooling> RoadPooling::ins;

float RoadPooling::GetRoadLength(int) { return 0; }
void RoadPooling::CreateRoads() {}
void RoadPooling::AnimateRoads() {}
void RoadPooling::active() {}
void RoadPooling::onCreate() {}
void RoadPooling::onFrame() {}
float RoadPooling::lengthOfKind(int) const { return 0; }

VR_OPERATIONS(RoadPooling) {
    ops.add("CreateRoads", &RoadPooling::CreateRoads);
    ops.add("AnimateRoads", &RoadPooling::AnimateRoads);
    ops.add("active", &RoadPooling::active);
}

}  // namespace vr::game
