#pragma once
// The course's pickups and hazards as the level and endless scenes place
// them: each builder makes the tagged object with its collider, behaviour,
// children and look under `parent`, standing at the world point `at`.
//
// The magnet needs the coin attraction zone, built once per scene around the
// rider with buildMagnetZonePrefab and handed to every magnet.
#include "platform/runtime/geometry.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {
class CoinsMovement;
}

namespace vr::content {

// The layer of the pickups' triggers (coins, magnets, clocks, bombs): their
// handlers look for the rider alone, so the traffic's layers ignore it.
constexpr int kPickupLayer = 11;
constexpr const char* kPickupLayerName = "Pickup";

// Tag "coins": a trigger with CoinsBehaviour and a coinMoveToward (15 units a
// second, disabled until the attraction zone switches it on); its face spins
// on a child.
SceneObject* buildCoinPrefab(Runtime& rt, SceneObject* parent, Vec3 at);

struct MagnetZone {
    SceneObject* zone = nullptr;    // "CoinMagnetZone": inactive until a magnet is taken
    SceneObject* effect = nullptr;  // "MagnetEffect": the ring shown around the rider meanwhile
    game::CoinsMovement* movement = nullptr;
};
// The attraction zone as a child of the rider (it moves with it): a trigger
// sphere of `radius` on its own kinematic body, out of ray casts.
MagnetZone buildMagnetZonePrefab(Runtime& rt, SceneObject* rider, float radius = 10.0f);

// Tag "magnet": taking it switches on `zone`; it is gone afterwards.
SceneObject* buildMagnetPrefab(Runtime& rt, SceneObject* parent, Vec3 at, const MagnetZone& zone);

// Tag "clock": adds 10 s to the level timer; absent on level 1.
SceneObject* buildClockPrefab(Runtime& rt, SceneObject* parent, Vec3 at);

// Tag "bomb": fails the run. Returns the bomb, which sits at the origin of a
// holder "BombSpot" placed at `at` under `parent`, so its blast child lands
// on it. Child 0 "BombBody" is the armed look, child 1 "BombBlast" the blast.
SceneObject* buildBombPrefab(Runtime& rt, SceneObject* parent, Vec3 at);

struct HurdleOptions {
    float width = 2.5f;     // across the road
    bool keep = false;      // tagged "CoinShow": never removed on the early levels
    bool obstacle = true;   // a counted hit against the rider's health (riding's `fail`)
};
// Tag "hurdle" (or "CoinShow"): a solid bar standing on the road at at.y,
// placed at a random x each time it is enabled.
SceneObject* buildHurdlePrefab(Runtime& rt, SceneObject* parent, Vec3 at, const HurdleOptions& options = {});

// A clearing zone of full size `size` centred on `at`: switches off the
// course objects that overlap it. Invisible; its own kinematic body lets it
// meet static pickups.
SceneObject* buildClearingZonePrefab(Runtime& rt, SceneObject* parent, Vec3 at, Vec3 size);

// A turning cross of two blades `width` long, RotateG at `degreesPerSecond`.
SceneObject* buildSpinnerPrefab(Runtime& rt, SceneObject* parent, Vec3 at, Vec3 degreesPerSecond, float width,
                                Color color);

}  // namespace vr::content
