/*
 * Ties each collider to its record in the physics world and works out boxes and wheel poses from
 * its fields. Enabling asks the runtime's PhysicsWorld for a record; disabling or destroying hands
 * it back, and attachedRigidbody() has an answer only in between. Each shape gives an unscaled
 * object-space box through localBox(), which bounds() scales, turns and moves into the world.
 */
#include "platform/physics/collider.hpp"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_internal.hpp"
#include "platform/physics/wheel_collider.hpp"
#include "platform/runtime/error.hpp"
#include "platform/runtime/object.hpp"

namespace vr {

using namespace physics::detail;

#define VR_PHYSICS_CLASS_INFO(T)                   \
    const ClassInfo& T::classInfo() const {        \
        static const ClassInfo info{#T, {}, {}};     \
        return info;                               \
    }
VR_PHYSICS_CLASS_INFO(BoxCollider)
VR_PHYSICS_CLASS_INFO(SphereCollider)
VR_PHYSICS_CLASS_INFO(CapsuleCollider)
VR_PHYSICS_CLASS_INFO(WheelCollider)
#undef VR_PHYSICS_CLASS_INFO

Collider::~Collider() {
    if (record_) record_->world->removeCollider(record_);
}

void Collider::onEnable() {
    if (record_) return;
    if (PhysicsWorld* w = object()->runtime().service<PhysicsWorld>()) record_ = w->impl().addCollider(*this);
}

void Collider::onDisable() {
    // record_ is not reset here: removeCollider() has to clear it, or the destructor would hand it
    // over again and onEnable() would return early.
    if (record_) record_->world->removeCollider(record_);
}

Bounds Collider::bounds() const {
    if (!isActiveAndEnabled()) return {};
    Vec3 c, half;
    localBox(c, half);
    const SceneObject& o = *object();
    Vec3 s = o.lossyScale();
    Vec3 h = Vec3::scale(half, {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    if (kind() == Kind::Sphere) {
        // A sphere stays round: radius 0.5 under scale (1, -3, 2) gives 1.5 on each axis.
        float m = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        h = half * m;
    }
    Quat q = o.rotation();
    Vec3 ax = q * Vec3::right(), ay = q * Vec3::up(), az = q * Vec3::forward();
    // Sums what the turned half sizes reach along each world axis: (2, 1, 0.5) turned 90 degrees
    // about up becomes (0.5, 1, 2).
    Vec3 e{std::fabs(ax.x) * h.x + std::fabs(ay.x) * h.y + std::fabs(az.x) * h.z,
           std::fabs(ax.y) * h.x + std::fabs(ay.y) * h.y + std::fabs(az.y) * h.z,
           std::fabs(ax.z) * h.x + std::fabs(ay.z) * h.y + std::fabs(az.z) * h.z};
    return Bounds(o.transformPoint(c), e * 2.0f);
}

RigidBody* Collider::attachedRigidbody() const {
    if (record_) {
        // The body link may be stale after a change of structure or parent, so sync before reading
        // it.
        record_->world->sync(false);
        return record_->body ? record_->body->rb : nullptr;
    }
    return nullptr;
}

void BoxCollider::localBox(Vec3& c, Vec3& half) const {
    c = center;
    const Vec3& s = size;
    half = Vec3{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)} * 0.5f;
}

void SphereCollider::localBox(Vec3& c, Vec3& half) const {
    c = center;
    half = Vec3::one() * std::fabs(radius);
}

void CapsuleCollider::localBox(Vec3& c, Vec3& half) const {
    c = center;
    float r = std::fabs(radius);
    // Height includes the caps, so it cannot fall below the sphere: height 0.6 with radius 0.5
    // gives 0.5, not 0.3.
    float h = std::max(std::fabs(height) * 0.5f, r);
    half = {r, r, r};
    if (direction == 0) half.x = h;
    else if (direction == 2) half.z = h;
    else half.y = h;
}

const std::string& Contact::tag() const {
    static const std::string none;
    return object ? object->tag : none;
}

const ContactPoint& Contact::getContact(int index) const {
    if (index < 0 || index >= contactCount())
        raise("contact index " + std::to_string(index) + " out of range (" + std::to_string(contactCount()) +
              " points)");
    return contacts[static_cast<size_t>(index)];
}

// ---------------------------------------------------------------- wheel

WheelCollider::WheelCollider() = default;

// Copies settings only. Ground hit, compression and spin start afresh, and a new setting must be
// listed here to survive a copy.
WheelCollider::WheelCollider(const WheelCollider& o)
    : Collider(o),
      radius(o.radius),
      suspensionDistance(o.suspensionDistance),
      suspensionSpring(o.suspensionSpring),
      center(o.center),
      forceAppPointDistance(o.forceAppPointDistance),
      mass(o.mass),
      wheelDampingRate(o.wheelDampingRate),
      forwardFriction(o.forwardFriction),
      sidewaysFriction(o.sidewaysFriction),
      motorTorque(o.motorTorque),
      brakeTorque(o.brakeTorque),
      steerAngle(o.steerAngle) {}

void WheelCollider::localBox(Vec3& c, Vec3& half) const {
    // Covers the whole suspension travel: radius 0.4 and distance 0.2 reach from 0.4 above center
    // to 0.6 below.
    c = center - Vec3::up() * (suspensionDistance * 0.5f);
    float r = std::fabs(radius);
    half = {r, r + std::fabs(suspensionDistance) * 0.5f, r};
}

bool WheelCollider::getGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
    const SceneObject& o = *object();
    Vec3 up = o.up();
    // The travel left below center, 0.15 for distance 0.2 compressed by 0.05; never negative, so
    // the wheel cannot rise above center.
    float extension = std::max(0.0f, suspensionDistance - compression_);
    position = o.transformPoint(center) - up * extension;
    // Read right to left: spin about the axle, then steer, then the object's rotation.
    rotation = o.rotation() * Quat::euler(0, steerAngle, 0) * Quat::euler(spinAngle_, 0, 0);
}

}  // namespace vr
