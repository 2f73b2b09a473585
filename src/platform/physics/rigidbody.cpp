/*
 * Keeps a rigid body's settings on the behaviour and passes them to a Bullet body when one exists.
 * onEnable fetches record_, the link to the physics world, so the methods work with or without it:
 * setters check the value, store it, and then update the record if it is ready. Velocity getters
 * prefer Bullet's own value, and the centre and inertia getters sync the world first because
 * automatic values live on the record. Forces are only summed here, by mode, in fields that this
 * code never applies itself.
 */
#include "platform/physics/rigidbody.hpp"

#include <cmath>

#include "platform/physics/physics_internal.hpp"
#include "platform/runtime/log.hpp"

namespace vr {

using namespace physics::detail;

const ClassInfo& RigidBody::classInfo() const {
    static const ClassInfo info{"RigidBody", {}, {}};
    return info;
}

RigidBody::RigidBody() = default;

// Copies settings only. The record, velocities, summed forces and massReported_ are left out, so
// the copy has to get its own record through onEnable and two bodies never share one.
RigidBody::RigidBody(const RigidBody& o)
    : Behaviour(o),
      mass_(o.mass_),
      drag_(o.drag_),
      angularDrag_(o.angularDrag_),
      maxAngularVelocity_(o.maxAngularVelocity_),
      boundsLookAhead_(o.boundsLookAhead_),
      useGravity_(o.useGravity_),
      kinematic_(o.kinematic_),
      constraints_(o.constraints_),
      customCenterOfMass_(o.customCenterOfMass_),
      customInertia_(o.customInertia_),
      centerOfMass_(o.centerOfMass_),
      inertia_(o.inertia_),
      inertiaRotation_(o.inertiaRotation_) {}

// A body destroyed while still registered must leave the world first, or the record would outlive
// the object it belongs to.
RigidBody::~RigidBody() {
    if (record_) record_->world->removeBody(record_);
}

// Does nothing if a record is already held. Without a PhysicsWorld service record_ stays null and
// the setters merely store.
void RigidBody::onEnable() {
    if (record_) return;
    if (PhysicsWorld* w = object()->runtime().service<PhysicsWorld>()) record_ = w->impl().addBody(*this);
}

void RigidBody::onDisable() {
    if (record_) record_->world->removeBody(record_);
}

// Returns true when the value is bad, so callers leave at once and NaN or infinity never reaches
// the stored state.
bool RigidBody::refuse(const char* what, Vec3 v) const {
    if (v.finite()) return false;
    log::warn(whoIs(*this) + ": non-finite " + what + " " + describe(v) + " refused");
    return true;
}

static bool finiteNonNegative(float v) { return std::isfinite(v) && v >= 0; }

void RigidBody::setMass(float kg) {
    if (!std::isfinite(kg) || kg <= 0) {
        // Warns once per body; later bad masses are refused silently, so a caller repeating the
        // mistake does not flood the log.
        if (!massReported_)
            log::warn(whoIs(*this) + ": mass " + std::to_string(kg) + " refused (must be positive); keeping " +
                      std::to_string(mass_));
        massReported_ = true;
        return;
    }
    if (kg == mass_) return;
    mass_ = kg;
    if (record_ && record_->live()) record_->readMassProperties();
}

Vec3 RigidBody::velocity() const {
    return record_ && record_->body ? toVr(record_->body->getLinearVelocity()) : velocity_;
}

// Zeroes the components whose freeze flag is set: (3, -2, 1) with only fy set in c gives (3, 0,
// 1).
static Vec3 withoutFrozen(Vec3 v, RigidbodyConstraints c, RigidbodyConstraints fx, RigidbodyConstraints fy,
                          RigidbodyConstraints fz) {
    if (hasAll(c, fx)) v.x = 0;
    if (hasAll(c, fy)) v.y = 0;
    if (hasAll(c, fz)) v.z = 0;
    return v;
}

void RigidBody::setVelocity(Vec3 v) {
    if (refuse("velocity", v)) return;
    v = withoutFrozen(v, constraints_, RigidbodyConstraints::FreezePositionX, RigidbodyConstraints::FreezePositionY,
                      RigidbodyConstraints::FreezePositionZ);
    velocity_ = v;
    if (record_ && record_->dynamic()) {
        record_->body->setLinearVelocity(toBt(v));
        // Zero does not wake the body, so stopping one that already sleeps leaves it asleep.
        if (v != Vec3{}) record_->body->activate(true);
    }
}

Vec3 RigidBody::angularVelocity() const {
    return record_ && record_->body ? toVr(record_->body->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::setAngularVelocity(Vec3 w) {
    if (refuse("angular velocity", w)) return;
    w = withoutFrozen(w, constraints_, RigidbodyConstraints::FreezeRotationX, RigidbodyConstraints::FreezeRotationY,
                      RigidbodyConstraints::FreezeRotationZ);
    float m = w.magnitude();
    // Shortens the vector but keeps its axis: with a limit of 5, (0, 6, 8) has length 10 and
    // becomes (0, 3, 4).
    if (m > maxAngularVelocity_) w = w * (maxAngularVelocity_ / m);
    angularVelocity_ = w;
    if (record_ && record_->dynamic()) {
        record_->body->setAngularVelocity(toBt(w));
        if (w != Vec3{}) record_->body->activate(true);
    }
}

// Adds the spin's share at p: turning at (0, 2, 0), a point 3 along x from the centre of mass
// gains (0, 0, -6).
Vec3 RigidBody::getPointVelocity(Vec3 p) const {
    return velocity() + Vec3::cross(angularVelocity(), p - worldCenterOfMass());
}

void RigidBody::setDrag(float d) {
    if (!finiteNonNegative(d)) {
        log::warn(whoIs(*this) + ": drag " + std::to_string(d) + " refused");
        return;
    }
    drag_ = d;
}

void RigidBody::setAngularDrag(float d) {
    if (!finiteNonNegative(d)) {
        log::warn(whoIs(*this) + ": angular drag " + std::to_string(d) + " refused");
        return;
    }
    angularDrag_ = d;
}

void RigidBody::setMaxAngularVelocity(float w) {
    if (!finiteNonNegative(w)) {
        log::warn(whoIs(*this) + ": maximum angular velocity " + std::to_string(w) + " refused");
        return;
    }
    // Only stored; a body already spinning faster is not slowed here. setAngularVelocity applies
    // the limit to new values.
    maxAngularVelocity_ = w;
}

void RigidBody::setBoundsLookAhead(float f) {
    if (!finiteNonNegative(f) || f > 4) {
        log::warn(whoIs(*this) + ": bounds look-ahead " + std::to_string(f) + " refused (0 to 4)");
        return;
    }
    boundsLookAhead_ = f;
}

void RigidBody::setUseGravity(bool on) {
    if (useGravity_ == on) return;
    useGravity_ = on;
    if (record_ && record_->live()) record_->readMassProperties();
}

void RigidBody::setIsKinematic(bool on) {
    if (kinematic_ == on) return;
    // Must come before kinematic_ changes: the setters write the zeros to Bullet only while the
    // record still counts as dynamic.
    if (on) {
        setVelocity({});
        setAngularVelocity({});
    }
    kinematic_ = on;
    if (record_) {
        // The Bullet body is not switched here. The first flag marks this body, the second tells
        // the world that it has structural work waiting.
        record_->needsRebuild = true;
        record_->world->structureDirty = true;
    }
}

void RigidBody::setConstraints(RigidbodyConstraints c) {
    constraints_ = c & RigidbodyConstraints::FreezeAll;
    if (record_ && record_->live()) record_->applyConstraints();
}

// Collider changes still waiting would leave the automatic centre and inertia out of date, so the
// getters call this before reading them.
static void syncWorld(physics::detail::BodyRecord* r) {
    if (r) r->world->sync(false);
}

Vec3 RigidBody::centerOfMass() const {
    syncWorld(record_);
    if (customCenterOfMass_) return centerOfMass_;
    return record_ ? record_->autoCenter : Vec3{};
}

void RigidBody::setCenterOfMass(Vec3 local) {
    if (refuse("centre of mass", local)) return;
    // An equal value is skipped only if the centre is already custom; the first call must still
    // set the flag, even for a matching value.
    if (customCenterOfMass_ && local == centerOfMass_) return;
    syncWorld(record_);
    customCenterOfMass_ = true;
    centerOfMass_ = local;
    if (record_ && record_->live()) record_->readMassProperties();
}

void RigidBody::resetCenterOfMass() {
    if (!customCenterOfMass_) return;
    customCenterOfMass_ = false;
    if (record_ && record_->live()) record_->readMassProperties();
}

Vec3 RigidBody::worldCenterOfMass() const { return object()->transformPoint(centerOfMass()); }

Vec3 RigidBody::inertiaTensor() const {
    syncWorld(record_);
    if (customInertia_) return inertia_;
    return record_ ? record_->autoInertia : inertia_;
}

Quat RigidBody::inertiaTensorRotation() const {
    syncWorld(record_);
    if (customInertia_) return inertiaRotation_;
    return record_ ? record_->autoRotation : inertiaRotation_;
}

void RigidBody::setInertiaTensor(Vec3 principal) {
    if (refuse("inertia tensor", principal)) return;
    if (principal.x <= 0 || principal.y <= 0 || principal.z <= 0) {
        log::warn(whoIs(*this) + ": inertia tensor " + describe(principal) + " refused (must be positive)");
        return;
    }
    // Read before customInertia_ is set; afterwards the getter would return the old
    // inertiaRotation_ instead of the automatic rotation.
    Quat rot = inertiaTensorRotation();
    customInertia_ = true;
    inertia_ = principal;
    inertiaRotation_ = rot;
    if (record_ && record_->live()) record_->readMassProperties();
}

void RigidBody::resetInertiaTensor() {
    if (!customInertia_) return;
    customInertia_ = false;
    if (record_ && record_->live()) record_->readMassProperties();
}

// Each mode has its own sum, so calls add up: two Force calls of (0, 10, 0) raise force_ by (0,
// 20, 0). A zero force does not wake a sleeping body.
void RigidBody::addForce(Vec3 f, ForceMode mode) {
    if (refuse("force", f)) return;
    switch (mode) {
        case ForceMode::Force: force_ += f; break;
        case ForceMode::Acceleration: acceleration_ += f; break;
        case ForceMode::Impulse: impulse_ += f; break;
        case ForceMode::VelocityChange: velocityChange_ += f; break;
    }
    if (f != Vec3{}) wakeUp();
}

void RigidBody::addRelativeForce(Vec3 f, ForceMode mode) {
    if (refuse("force", f)) return;
    // Uses the rotation at the time of the call; turning the object later does not redirect what
    // was added.
    addForce(object()->rotation() * f, mode);
}

void RigidBody::addTorque(Vec3 t, ForceMode mode) {
    if (refuse("torque", t)) return;
    switch (mode) {
        case ForceMode::Force: torque_ += t; break;
        case ForceMode::Acceleration: angularAcceleration_ += t; break;
        case ForceMode::Impulse: angularImpulse_ += t; break;
        case ForceMode::VelocityChange: angularVelocityChange_ += t; break;
    }
    if (t != Vec3{}) wakeUp();
}

void RigidBody::addRelativeTorque(Vec3 t, ForceMode mode) {
    if (refuse("torque", t)) return;
    addTorque(object()->rotation() * t, mode);
}

void RigidBody::addForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
    if (refuse("force", f) || refuse("force position", p)) return;
    // Mass-independent modes act as the equivalent force on this body.
    if (mode == ForceMode::Acceleration) f = f * mass_, mode = ForceMode::Force;
    // With mass 2, a change of (0, 3, 0) becomes an impulse of (0, 6, 0). Left unconverted, the
    // cross product below would be added as a change of spin instead of an angular impulse.
    if (mode == ForceMode::VelocityChange) f = f * mass_, mode = ForceMode::Impulse;
    addForce(f, mode);
    // The lever arm starts at the centre of mass: (0, 0, 5) applied 2 along x from it adds a
    // torque of (0, -10, 0).
    addTorque(Vec3::cross(p - worldCenterOfMass(), f), mode);
}

bool RigidBody::isSleeping() const { return record_ && record_->body && !record_->body->isActive(); }

void RigidBody::sleep() {
    if (!record_ || !record_->dynamic()) return;
    // Velocities are cleared first so that the body does not resume its old motion when woken.
    record_->body->setLinearVelocity({0, 0, 0});
    record_->body->setAngularVelocity({0, 0, 0});
    record_->body->setActivationState(ISLAND_SLEEPING);
}

void RigidBody::wakeUp() {
    // Also restarts Bullet's sleep timer, so the body gets a full idle period before it can sleep
    // again.
    if (record_ && record_->dynamic()) record_->body->activate(true);
}

}  // namespace vr
