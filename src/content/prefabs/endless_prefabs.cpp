#include "content/prefabs/endless_prefabs.hpp"

#include "game/endless/check_road.hpp"
#include "game/endless/traffic_car.hpp"
#include "platform/physics/physics.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::content {

SceneObject* buildTrafficCar(Runtime& rt, const TrafficCarOptions& options) {
    SceneObject* car = rt.create(options.name);
    return car;
}

SceneObject* buildRoadSegment(Runtime& rt, const RoadSegmentOptions& options) { return rt.create(options.name); }

SceneObject* buildRoadPiece(Runtime& rt, const RoadPieceOptions& options) { return rt.create(options.name); }

std::vector<SceneObject*> buildLaneMarkers(Runtime&, int, float) { return {}; }

}  // namespace vr::content
