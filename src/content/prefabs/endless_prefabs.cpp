#include "content/prefabs/endless_prefabs.hpp"
#include "content/scene_sound.hpp"

#include "content/prefabs/mesh_helpers.hpp"
#include "content/prefabs/pickups_prefabs.hpp"
#include "game/endless/check_road.hpp"
#include "game/endless/traffic_car.hpp"
#include "platform/physics/physics.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::content {

namespace {

constexpr float kRoadThickness = 0.2f;
// The body box reaches just into the road: the rider's near-miss rays run at
// road level. Its height is held, so the overlap never pushes it up.
// The body box reaches a little into the road, as the rider's near-miss rays
// run at road level; vehicles and road never touch (see trafficLayers).
constexpr float kBodyClearance = -0.05f;
// Of the bounds' half size: a vehicle's bounds reach about a metre ahead,
// its look-ahead volume's about three.
constexpr float kTrafficBoundsLookAhead = 0.5f;

SceneObject* part(Runtime& rt, const char* name, SceneObject* parent, Vec3 localPosition) {
    SceneObject* o = rt.create(name, parent);
    o->setLocalPosition(localPosition);
    return o;
}

void ensureAsphaltLayer() {
    if (layers::layerToName(kAsphaltLayer) != kAsphaltLayerName) layers::define(kAsphaltLayer, kAsphaltLayerName);
}

// Vehicles hold their own height, so the road needs no contact with them;
// their look-ahead volumes look out for the rider only, as pickups do.
// Fewer pairs for the physics to solve, and no vehicle catching on the edge
// of a segment.
void trafficLayers() {
    ensureAsphaltLayer();
    if (layers::layerToName(kPickupLayer) != kPickupLayerName) layers::define(kPickupLayer, kPickupLayerName);
    layers::ignoreCollision(kPickupLayer, kTrafficCarLayer);
    layers::ignoreCollision(kPickupLayer, kTrafficCarVolumeLayer);
    layers::ignoreCollision(kTrafficCarLayer, kAsphaltLayer);
    layers::ignoreCollision(kTrafficCarVolumeLayer, kAsphaltLayer);
    layers::ignoreCollision(kTrafficCarVolumeLayer, kTrafficCarLayer);
    layers::ignoreCollision(kTrafficCarVolumeLayer, kTrafficCarVolumeLayer);
}

// A static slab from z = 0 to length with its top at y = 0.
SceneObject* slab(Runtime& rt, SceneObject* parent, float width, float length, Color color) {
    SceneObject* asphalt = part(rt, "Asphalt", parent, {0, -kRoadThickness / 2, length / 2});
    asphalt->layer = kAsphaltLayer;
    mesh(asphalt, visual::PrimitiveShape::Box, {width, kRoadThickness, length}, color);
    asphalt->add<BoxCollider>()->size = {width, kRoadThickness, length};
    return asphalt;
}

}  // namespace

SceneObject* buildTrafficCar(Runtime& rt, const TrafficCarOptions& options) {
    trafficLayers();
    SceneObject* car = rt.create(options.name);
    car->tag = kTrafficCarTag;
    car->layer = kTrafficCarLayer;
    car->setPositionAndRotation(options.position, Quat::euler(0, options.yaw, 0));

    auto* body = car->add<RigidBody>();
    body->setMass(options.mass);
    body->setUseGravity(false);  // height is held by the vehicle's constraints
    // Vehicles drive on at speed: Bullet re-sorts them every few steps, not every step.
    body->setBoundsLookAhead(kTrafficBoundsLookAhead);

    const Vec3 size = options.bodySize;
    const Vec3 centre{0, kBodyClearance + size.y / 2, 0};
    auto* box = car->add<BoxCollider>();
    box->size = size;
    box->center = centre;
    // The modelled body carries its cabin, lights and bumpers above this box.
    mesh(car, visual::PrimitiveShape::Box, {size.x, size.y * 0.55f, size.z}, options.color,
         centre - Vec3{0, size.y * 0.225f, 0})->model = "car";

    auto* traffic = car->add<game::TrafficCar>();
    traffic->maximumSpeed = options.maximumSpeed;
    traffic->bodyCollider = box;
    addTrafficSounds(rt, *car);

    const float r = options.wheelRadius;
    const float wx = size.x / 2 - 0.15f, wz = size.z / 2 - r * 1.6f;
    const char* names[] = {"Wheel_FL", "Wheel_FR", "Wheel_RL", "Wheel_RR"};
    const Vec3 at[] = {{-wx, r, wz}, {wx, r, wz}, {-wx, r, -wz}, {wx, r, -wz}};
    for (int i = 0; i < 4; ++i) {
        SceneObject* wheel = part(rt, names[i], car, at[i]);
        // Spins about its local x; the tyre inside stands on its side.
        SceneObject* tyre = part(rt, "tyre", wheel, {});
        tyre->setLocalEulerAngles({0, 0, 90});
        mesh(tyre, visual::PrimitiveShape::Cylinder, {r * 2, 0.15f, r * 2}, Color{0.08f, 0.08f, 0.08f});
        traffic->wheelModels.push_back(wheel);
    }

    car->prefab = [options](Runtime& r2, SceneObject* parent) {
        SceneObject* copy = buildTrafficCar(r2, options);
        if (parent) copy->setParent(parent, false);
        return copy;
    };
    if (!options.active) car->setActive(false);
    return car;
}

SceneObject* buildRoadSegment(Runtime& rt, const RoadSegmentOptions& options) {
    ensureAsphaltLayer();
    SceneObject* segment = rt.create(options.name);
    segment->setPosition(options.position);
    const float w = options.width, l = options.length;
    slab(rt, segment, w, l, options.color);  // first renderer: it seeds the measured length

    // One line between each two lanes: a segment stays a handful of meshes.
    const Color paint{0.92f, 0.92f, 0.88f};
    for (int lane = 1; lane < options.lanes; ++lane) {
        const float x = -w / 2 + w * static_cast<float>(lane) / static_cast<float>(options.lanes);
        SceneObject* line = part(rt, "LaneLine", segment, {x, 0.01f, l / 2});
        auto* paintMesh = mesh(line, visual::PrimitiveShape::Box, {0.15f, 0.02f, l - 1}, paint);
        // The middle line stays solid; the lines between lanes going the same way are dashed.
        if (2 * lane != options.lanes) paintMesh->model = "lane_dashes";
    }
    if (options.shoulders) {
        for (float side : {-1.0f, 1.0f}) {
            SceneObject* kerb = part(rt, "Kerb", segment, {side * (w / 2 + 0.25f), 0.15f, l / 2});
            kerb->layer = kAsphaltLayer;
            mesh(kerb, visual::PrimitiveShape::Box, {0.5f, 0.3f, l}, Color{0.6f, 0.6f, 0.6f})->model = "kerb_stones";
            kerb->add<BoxCollider>()->size = {0.5f, 0.3f, l};
        }
    }
    segment->prefab = [options](Runtime& r2, SceneObject* parent) {
        SceneObject* copy = buildRoadSegment(r2, options);
        if (parent) copy->setParent(parent, false);
        return copy;
    };
    return segment;
}

SceneObject* buildRoadPiece(Runtime& rt, const RoadPieceOptions& options) {
    ensureAsphaltLayer();
    SceneObject* piece = rt.create(options.name);
    slab(rt, piece, options.width, options.length, options.color);
    SceneObject* zone = part(rt, "CheckTrigger", piece, {0, 1.5f, options.length / 2});
    auto* box = zone->add<BoxCollider>();
    box->isTrigger = true;
    box->size = {options.width, 3, 1};
    zone->add<game::CheckTrigger>();
    piece->prefab = [options](Runtime& r2, SceneObject* parent) {
        SceneObject* copy = buildRoadPiece(r2, options);
        if (parent) copy->setParent(parent, false);
        return copy;
    };
    return piece;
}

std::vector<SceneObject*> buildLaneMarkers(Runtime& rt, const std::vector<float>& xs) {
    std::vector<SceneObject*> out;
    SceneObject* parent = rt.create("Lines");
    for (size_t i = 0; i < xs.size(); ++i)
        out.push_back(part(rt, ("Line" + std::to_string(i)).c_str(), parent, {xs[i], 0, 0}));
    return out;
}

std::vector<SceneObject*> buildLaneMarkers(Runtime& rt, int count, float width) {
    std::vector<float> xs;
    for (int i = 0; i < count; ++i)
        xs.push_back(-width / 2 + width * (static_cast<float>(i) + 0.5f) / static_cast<float>(count));
    return buildLaneMarkers(rt, xs);
}

}  // namespace vr::content
