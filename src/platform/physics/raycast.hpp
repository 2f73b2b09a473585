#pragma once
// Ray casts against the physics world of the current runtime. They see the
// world as the transforms stand (also between physics steps).
#include <cmath>
#include <cstddef>

#include "platform/physics/layers.hpp"
#include "platform/runtime/math.hpp"

namespace vr {

class Collider;
class RigidBody;
class SceneObject;

struct RaycastHit {
    Vec3 point{};
    Vec3 normal{};
    float distance = 0;
    Collider* collider = nullptr;        // check collider->isTrigger for trigger volumes
    SceneObject* object = nullptr;       // the collider's object
    RigidBody* rigidbody = nullptr;      // the body the collider moves with, or null
    SceneObject* rigidbodyObject = nullptr;  // that body's object, or null
};

enum class QueryTriggers { Collide, Ignore };

namespace physics {

// The closest hit along direction (need not be unit length) within
// maxDistance, on the layers in layerMask. False, and hit untouched, when
// nothing is hit, there is no physics world or the ray is not finite.
bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = INFINITY,
             int layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Collide);
bool raycast(Vec3 origin, Vec3 direction, float maxDistance = INFINITY, int layerMask = kDefaultRaycastLayers,
             QueryTriggers triggers = QueryTriggers::Collide);
// count rays of one direction and length, from origins[i]: hits[i] and
// found[i] are what raycast(origins[i], ...) would give, called one after
// another, but the world is walked once for all of them.
void raycastParallel(const Vec3* origins, size_t count, Vec3 direction, RaycastHit* hits, bool* found,
                     float maxDistance = INFINITY, int layerMask = kDefaultRaycastLayers,
                     QueryTriggers triggers = QueryTriggers::Collide);

}  // namespace physics
}  // namespace vr
