#pragma once
// Prefabs of the endless road: a traffic vehicle (tagged "UseableCars", on
// the "TrafficCar" layer, with spinning wheel models), a road segment kind
// for the road pool and a road piece (with its trigger zone) for the
// three-piece leapfrog. Each builder returns a template: an object that the
// pools clone, cloning rebuilding it through the same builder.
#include <string>
#include <vector>

#include "platform/runtime/geometry.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {
class TrafficCar;
}

namespace vr::content {

// The layer of the road meshes that count for a segment's measured length.
constexpr int kAsphaltLayer = 10;
constexpr const char* kAsphaltLayerName = "Asphalt";
constexpr const char* kTrafficCarTag = "UseableCars";

struct TrafficCarOptions {
    std::string name = "TrafficCar";
    Vec3 position{};
    float yaw = 0;                  // degrees; 0 drives along +z
    Vec3 bodySize{2, 1.5f, 4};      // the body box; its centre is at half its height
    float maximumSpeed = 10;        // base top speed, units per second
    float mass = 1200;
    float wheelRadius = 0.4f;
    Color color{0.2f, 0.35f, 0.8f};
    bool active = false;            // templates wait inactive; clones are activated by the pool
};

// A vehicle template: body box, TrafficCar and four wheel models. Also sets
// the layer matrix: vehicles and their look-ahead volumes do not touch the
// asphalt layer, and the volumes touch no vehicle or other volume.
SceneObject* buildTrafficCar(Runtime& rt, const TrafficCarOptions& options = {});

struct RoadSegmentOptions {
    std::string name = "RoadSegment";
    Vec3 position{};     // where the segment starts (its near end at z, centred on x)
    float length = 50;   // along z
    float width = 13.5f;
    int lanes = 4;       // painted lane lines (not counted in the measured length)
    Color color{0.22f, 0.22f, 0.24f};
    bool shoulders = true;  // kerbs either side, off the asphalt layer
};

// A road segment kind: an asphalt slab (collider on top at y = 0) with lane
// lines and kerbs (slab and kerbs on the asphalt layer). Its measured length
// is `length`.
SceneObject* buildRoadSegment(Runtime& rt, const RoadSegmentOptions& options = {});

struct RoadPieceOptions {
    std::string name = "RoadPiece";
    float length = 100;  // the leapfrog spaces pieces 100 apart
    float width = 13.5f;
    Color color{0.25f, 0.25f, 0.27f};
};

// A road piece for CheckRoad: a slab from z = 0 to `length` with a
// CheckTrigger zone across the road at its middle.
SceneObject* buildRoadPiece(Runtime& rt, const RoadPieceOptions& options = {});

// Lane marker transforms for TrafficPooling.lines: `count` markers spread
// evenly across `width`, by increasing x, under one parent "Lines".
std::vector<SceneObject*> buildLaneMarkers(Runtime& rt, int count = 4, float width = 13.5f);
// The same at the given x positions (in increasing order).
std::vector<SceneObject*> buildLaneMarkers(Runtime& rt, const std::vector<float>& xs);

}  // namespace vr::content
