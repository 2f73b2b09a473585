#include "content/prefabs/pickups_prefabs.hpp"

#include <memory>
#include <string>

#include "content/prefabs/mesh_helpers.hpp"
#include "game/pickups/bomb_behaviour.hpp"
#include "game/pickups/change_hurdles.hpp"
#include "game/pickups/clock_behaviour.hpp"
#include "game/pickups/coin_move_toward.hpp"
#include "game/pickups/coins_attract.hpp"
#include "game/pickups/coins_behaviour.hpp"
#include "game/pickups/coins_movement.hpp"
#include "game/pickups/hurdles_off.hpp"
#include "game/pickups/spinners.hpp"
#include "game/riding/fail.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/layers.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::content {
namespace {

using visual::PrimitiveShape;

constexpr float kPickupRadius = 0.6f;
constexpr float kSpinDegrees = 120.0f;  // pickups turn slowly on the spot
constexpr float kHurdleHeight = 0.9f, kHurdleDepth = 0.4f;
constexpr float kZoneRingTube = 0.05f;
constexpr float kCoinFlightSpeed = 15.0f;  // fast enough to meet a rider riding at them

// One material per kind, shared by every object of it.
std::shared_ptr<visual::Material> material(const char* name, Color c) { return visual::makeMaterial(name, c); }

SceneObject* placed(Runtime& rt, SceneObject* parent, const char* name, const char* tag, Vec3 at) {
    SceneObject* o = rt.create(name, parent);
    o->tag = tag;
    o->setPosition(at);
    return o;
}

void addTrigger(SceneObject* o, float radius) {
    auto* ball = o->add<SphereCollider>();
    ball->isTrigger = true;
    ball->radius = radius;
}

// A pickup's trigger, on the pickups' layer.
void addPickupTrigger(SceneObject* o) {
    o->layer = kPickupLayer;
    addTrigger(o, kPickupRadius);
}

// A child that turns about the pickup's up axis, carrying its look; the
// pickup's own transform stays where the course put it.
SceneObject* spinningLook(Runtime& rt, SceneObject* pickup) {
    SceneObject* spin = rt.create("Spin", pickup);
    spin->add<game::RotateG>()->RotationAmount = {0, kSpinDegrees, 0};
    return spin;
}

// An upright disc facing along the road, `diameter` across.
visual::MeshRenderer* disc(Runtime& rt, SceneObject* under, const char* name, float diameter, float thickness,
                           const std::shared_ptr<visual::Material>& m) {
    SceneObject* d = rt.create(name, under);
    d->setLocalEulerAngles({90, 0, 0});  // the cylinder's axis along z
    return mesh(d, PrimitiveShape::Cylinder, {diameter, thickness / 2, diameter}, m);
}

// Kinematic so its trigger meets static pickups and hurdles, and out of the
// way of every ray cast.
void ownKinematicBody(SceneObject* o) {
    o->layer = kIgnoreRaycastLayer;
    o->add<RigidBody>()->setIsKinematic(true);
}

}  // namespace

SceneObject* buildCoinPrefab(Runtime& rt, SceneObject* parent, Vec3 at) {
    static const auto gold = material("Coin", {1, 0.8f, 0.1f});
    SceneObject* coin = placed(rt, parent, "Coin", "coins", at);
    addPickupTrigger(coin);
    coin->add<game::CoinsBehaviour>();
    auto* flight = coin->add<game::coinMoveToward>();
    flight->speed = kCoinFlightSpeed;
    flight->setEnabled(false);
    disc(rt, spinningLook(rt, coin), "Face", 0.7f, 0.08f, gold);
    return coin;
}

MagnetZone buildMagnetZonePrefab(Runtime& rt, SceneObject* rider, float radius) {
    static const auto glow = material("MagnetEffect", {0.95f, 0.25f, 0.3f, 0.6f});
    MagnetZone z;
    z.effect = rt.create("MagnetEffect", rider);
    z.effect->setLocalPosition({0, 0.2f, 0});
    auto* ring = mesh(z.effect, PrimitiveShape::Torus, {2.4f, 2.4f, 2.4f}, glow);
    ring->torusTube = kZoneRingTube;
    ring->castShadows = false;
    z.effect->setActive(false);

    z.zone = rt.create("CoinMagnetZone", rider);
    ownKinematicBody(z.zone);
    addTrigger(z.zone, radius);
    z.movement = z.zone->add<game::CoinsMovement>();
    z.movement->Activatorobject = z.zone;
    z.movement->effect = z.effect;
    z.zone->setActive(false);
    return z;
}

SceneObject* buildMagnetPrefab(Runtime& rt, SceneObject* parent, Vec3 at, const MagnetZone& zone) {
    static const auto red = material("Magnet", {0.85f, 0.1f, 0.15f});
    SceneObject* magnet = placed(rt, parent, "Magnet", "magnet", at);
    addPickupTrigger(magnet);
    auto* attract = magnet->add<game::CoinsAttract>();
    attract->Effect = zone.effect;
    attract->Coins_Activator = zone.zone;
    SceneObject* look = rt.create("Horseshoe", spinningLook(rt, magnet));
    look->setLocalEulerAngles({90, 0, 0});
    auto* torus = mesh(look, PrimitiveShape::Torus, {0.7f, 0.7f, 0.7f}, red);
    torus->torusTube = 0.12f;
    torus->model = "magnet";  // a horseshoe with steel poles
    return magnet;
}

SceneObject* buildClockPrefab(Runtime& rt, SceneObject* parent, Vec3 at) {
    static const auto rim = material("ClockRim", {0.3f, 0.7f, 1});
    SceneObject* clock = placed(rt, parent, "Clock", "clock", at);
    addPickupTrigger(clock);
    clock->add<game::ClockBehaviour>();
    SceneObject* spin = spinningLook(rt, clock);
    disc(rt, spin, "Rim", 0.75f, 0.14f, rim)->model = "clock";  // a stopwatch: face, hands and crown
    return clock;
}

SceneObject* buildBombPrefab(Runtime& rt, SceneObject* parent, Vec3 at) {
    static const auto shell = material("Bomb", {0.12f, 0.12f, 0.14f});
    static const auto fire = material("BombBlast", {1, 0.5f, 0.1f, 0.8f});
    SceneObject* spot = placed(rt, parent, "BombSpot", "Untagged", at);
    SceneObject* bomb = placed(rt, spot, "Bomb", "bomb", at);
    addPickupTrigger(bomb);
    bomb->add<game::BombBehaviour>();
    SceneObject* body = rt.create("BombBody", bomb);
    mesh(body, PrimitiveShape::Sphere, {0.8f, 0.8f, 0.8f}, shell)->model = "bomb";  // with its band, cap and lit fuse
    SceneObject* blast = rt.create("BombBlast", bomb);
    auto* ball = mesh(blast, PrimitiveShape::Sphere, {2.4f, 2.4f, 2.4f}, fire);
    ball->castShadows = false;
    blast->setActive(false);
    return bomb;
}

SceneObject* buildHurdlePrefab(Runtime& rt, SceneObject* parent, Vec3 at, const HurdleOptions& options) {
    static const auto white = material("Hurdle", {0.95f, 0.95f, 0.95f});
    static const auto stripe = material("HurdleStripe", {0.9f, 0.15f, 0.1f});
    // Tag first: the placement reads it as soon as the hurdle is enabled.
    SceneObject* hurdle = placed(rt, parent, "Hurdle", options.keep ? "CoinShow" : "hurdle", at);
    const Vec3 size{options.width, kHurdleHeight, kHurdleDepth};
    const Vec3 middle{0, kHurdleHeight / 2, 0};
    auto* box = hurdle->add<BoxCollider>();
    box->size = size;
    box->center = middle;
    mesh(hurdle, PrimitiveShape::Box, size, white, middle)->model = "hurdle";  // posts on feet
    mesh(hurdle, PrimitiveShape::Box, {options.width * 1.01f, 0.2f, kHurdleDepth * 1.05f}, stripe,
          {0, kHurdleHeight * 0.75f, 0})->model = "hurdle_bar";  // the striped board
    if (options.obstacle) hurdle->add<game::fail>();
    hurdle->add<game::changeHurdles>();
    return hurdle;
}

SceneObject* buildClearingZonePrefab(Runtime& rt, SceneObject* parent, Vec3 at, Vec3 size) {
    SceneObject* zone = placed(rt, parent, "ClearingZone", "Untagged", at);
    ownKinematicBody(zone);
    auto* box = zone->add<BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    zone->add<game::HurdlesOff>();
    // Painted on the road as a hatched box.
    static const auto paint = material("ClearingZone", {0.98f, 0.8f, 0.15f});
    auto* hatch = mesh(zone, PrimitiveShape::Box, size, paint);
    hatch->model = "clearing_zone";
    hatch->castShadows = false;
    return zone;
}

SceneObject* buildSpinnerPrefab(Runtime& rt, SceneObject* parent, Vec3 at, Vec3 degreesPerSecond, float width,
                                Color color) {
    auto m = visual::makeMaterial("Spinner", color);
    SceneObject* spinner = placed(rt, parent, "Spinner", "Untagged", at);
    spinner->add<game::RotateG>()->RotationAmount = degreesPerSecond;
    mesh(spinner, PrimitiveShape::Box, {width, 0.2f, 0.2f}, m)->model = "spinner_arm";  // with the hub
    mesh(spinner, PrimitiveShape::Box, {0.2f, width, 0.2f}, m)->model = "spinner_arm_cross";
    // The mast it turns on, from the ground up behind it: its model stands
    // upright whatever the spinner's turn.
    if (at.y > 0.5f) {
        static const auto steel = material("SpinnerStand", {0.55f, 0.57f, 0.6f});
        auto* mast = mesh(spinner, PrimitiveShape::Box, {1, at.y, 1}, steel, {0, -at.y / 2, 0.25f});
        mast->model = "spinner_stand";
    }
    return spinner;
}

}  // namespace vr::content
