#pragma once
// A rigid body: makes its object (and the colliders on it and its children)
// a simulated body. Units: kilograms, metres, seconds; angular values in
// radians per second, in world axes unless a name says "relative".
//
// Drag and angular drag are per-second damping applied once a step as
// v *= 1 / (1 + drag * dt), so any value is stable and 0 means none.
#include <cstdint>
#include <memory>

#include "platform/runtime/behaviour.hpp"
#include "platform/runtime/math.hpp"

namespace vr {

namespace physics::detail {
struct BodyRecord;
struct WorldImpl;
}

// How addForce / addTorque values act:
//   Force           continuous, in newtons: acts for the next physics step
//   Acceleration    continuous, ignores mass (m/s^2)
//   Impulse         at once, in newton-seconds
//   VelocityChange  at once, ignores mass (m/s)
// All of them are applied at the next physics step and then cleared.
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Freeze position or rotation along world axes.
enum class RigidbodyConstraints : uint8_t {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<uint8_t>(a) & static_cast<uint8_t>(RigidbodyConstraints::FreezeAll));
}
constexpr bool hasAll(RigidbodyConstraints set, RigidbodyConstraints flags) { return (set & flags) == flags; }

class RigidBody : public Behaviour {
public:
    RigidBody();
    RigidBody(const RigidBody& o);  // settings only; the copy starts at rest
    ~RigidBody() override;
    const ClassInfo& classInfo() const override;
    std::unique_ptr<Behaviour> cloneBehaviour() const override { return std::make_unique<RigidBody>(*this); }

    // Mass in kg (default 1). Zero, negative or non-finite values are
    // refused (reported once per body).
    float mass() const { return mass_; }
    void setMass(float kg);

    // Velocity of the centre of mass, m/s, world axes.
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    // Angular velocity, rad/s, world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    // Velocity of a world point moving with the body.
    Vec3 getPointVelocity(Vec3 worldPoint) const;

    float drag() const { return drag_; }
    void setDrag(float perSecond);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float perSecond);
    // Cap on |angular velocity| in rad/s (default 7).
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void setMaxAngularVelocity(float radPerSecond);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    // How far ahead of its motion the broadphase stretches the body's bounds
    // (and those of the triggers riding on it), as a fraction of their half
    // size (default 0: not at all; at most 4). A body that drives on at speed
    // is then re-sorted in Bullet's tree every few steps instead of every
    // step. Its pairs are found a little sooner: touches start on the same
    // step, a trigger's exit comes when the bounds part (a step sooner at
    // most than without).
    float boundsLookAhead() const { return boundsLookAhead_; }
    void setBoundsLookAhead(float fraction);

    // A kinematic body is held still by the simulation (forces, gravity and
    // contacts do not move it) and still follows transform writes; other
    // bodies collide with it. Becoming kinematic clears the velocities.
    bool isKinematic() const { return kinematic_; }
    void setIsKinematic(bool on);

    RigidbodyConstraints constraints() const { return constraints_; }
    void setConstraints(RigidbodyConstraints c);  // RigidbodyConstraints::None removes all

    // Centre of mass in the object's local space. Computed from the
    // colliders until set; setting it keeps it there (resetCenterOfMass
    // goes back to computing it). While the inertia tensor is computed it
    // follows the new centre; once written, it stays as written.
    Vec3 centerOfMass() const;
    void setCenterOfMass(Vec3 local);
    void resetCenterOfMass();
    Vec3 worldCenterOfMass() const;

    // Principal moments of inertia (kg m^2) about the centre of mass, and the
    // rotation of the principal axes relative to the object. Computed from
    // the colliders until written; writing keeps the centre of mass.
    Vec3 inertiaTensor() const;
    void setInertiaTensor(Vec3 principal);
    void resetInertiaTensor();
    Quat inertiaTensorRotation() const;

    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);

    bool isSleeping() const;
    void sleep();
    void wakeUp();

    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    friend struct physics::detail::BodyRecord;
    friend struct physics::detail::WorldImpl;
    bool refuse(const char* what, Vec3 v) const;  // logs a non-finite value; true when refused

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = 7.0f;
    float boundsLookAhead_ = 0.0f;
    bool useGravity_ = true;
    bool kinematic_ = false;
    bool massReported_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    bool customCenterOfMass_ = false;
    bool customInertia_ = false;
    Vec3 centerOfMass_{};
    Vec3 inertia_{1, 1, 1};
    Quat inertiaRotation_{};
    // Until the body is in the world these hold its state.
    Vec3 velocity_{};
    Vec3 angularVelocity_{};
    // Accumulated since the last step.
    Vec3 force_{}, acceleration_{}, impulse_{}, velocityChange_{};
    Vec3 torque_{}, angularAcceleration_{}, angularImpulse_{}, angularVelocityChange_{};
    bool sleepRequested_ = false;
    physics::detail::BodyRecord* record_ = nullptr;  // owned by the world
};

}  // namespace vr
