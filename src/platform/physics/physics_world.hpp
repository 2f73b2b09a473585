#pragma once
// The physics world: a runtime service (a System) on Bullet. It steps once
// per physics step of the runtime, after the behaviours' physics-step calls:
// bodies whose objects were moved by transform writes are teleported first
// (velocities kept), wheel colliders act, the world steps, poses are written
// back to the objects, then contact and trigger calls go to the behaviours on
// both objects (and on each side's body object), each inside the call guard.
//
// Contact calls need at least one non-kinematic body; trigger calls need a
// body (kinematic or not) on at least one side.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/collider.hpp"
#include "platform/physics/raycast.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/wheel_collider.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr {

namespace physics::detail {
struct WorldImpl;
}

class PhysicsWorld : public System {
public:
    explicit PhysicsWorld(Runtime& rt);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Runtime& runtime() const { return rt_; }
    Vec3 gravity() const;
    void setGravity(Vec3 g);  // default (0, -9.81, 0)

    // One world step of dt seconds. The runtime calls it; tests may too.
    void physicsWorldStep(float dt) override;
    void objectDeactivated(SceneObject& o) override;
    void behaviourDestroyed(Behaviour& b) override;
    void sceneUnloaded() override;

    // Ray cast against this world (see physics::raycast). ignoreBody skips the
    // colliders of one body (a wheel's own body, for example).
    bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = INFINITY,
                 int layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Collide,
                 const RigidBody* ignoreBody = nullptr);
    // Parallel rays of one length (see physics::raycastParallel).
    void raycastParallel(const Vec3* origins, size_t count, Vec3 direction, RaycastHit* hits, bool* found,
                         float maxDistance = INFINITY, int layerMask = kDefaultRaycastLayers,
                         QueryTriggers triggers = QueryTriggers::Collide);

    // ---- debug access (tests, tools)
    // Every body and collider the world knows, live or waiting to join.
    std::vector<RigidBody*> bodies() const;
    std::vector<Collider*> colliders() const;
    // Pairs touching (or overlapping, for triggers) after the last step.
    struct TouchingPair {
        Collider* a = nullptr;
        Collider* b = nullptr;
        bool trigger = false;
        std::vector<ContactPoint> points;  // seen from a; empty for triggers
    };
    const std::vector<TouchingPair>& lastContacts() const;
    bool touching(const Collider& a, const Collider& b) const;
    uint64_t stepCount() const;
    // Counts every time a collider without a body was placed in the world
    // (joined it, or its object moved), up to date with the objects now:
    // while it stands still, so does every such collider.
    uint64_t fixedPlacements();

    // Brings Bullet up to date with the objects now (new colliders, shape
    // changes, transform writes). Steps and ray casts do it themselves.
    void sync();

    physics::detail::WorldImpl& impl() { return *impl_; }

private:
    friend class RigidBody;
    friend class Collider;
    Runtime& rt_;
    std::unique_ptr<physics::detail::WorldImpl> impl_;
};

namespace physics {

// Installs the physics world on a runtime (once; later calls return the same
// world): registered as the service PhysicsWorld and added as a system.
PhysicsWorld& install(Runtime& rt);
// The current runtime's physics world, or null.
PhysicsWorld* world();

}  // namespace physics
}  // namespace vr
