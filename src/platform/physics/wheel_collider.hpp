#pragma once
// A wheel collider: a suspension ray from the wheel centre along the
// object's down, a spring and damper that carry the body, and tyre forces at
// the contact (drive, brake, rolling resistance and sideways grip, limited by
// the load times the friction). It needs a rigid body on its object or a
// parent. Settings are plain fields, read every physics step.
#include "platform/physics/collider.hpp"

namespace vr {

struct JointSpring {
    float spring = 35000.0f;       // N per metre of compression beyond the target
    float damper = 4500.0f;        // N per m/s of compression speed
    float targetPosition = 0.5f;   // rest point along the travel: 1 fully extended, 0 fully compressed
};

// Tyre friction. The grip coefficient is extremumValue x stiffness; the slip
// values describe how the tyre lets go and are kept for the settings' sake.
struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1.0f;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1.0f;
};

struct WheelHit {
    Vec3 point{};
    Vec3 normal{};
    Vec3 forwardDir{};
    Vec3 sidewaysDir{};
    float force = 0;         // suspension force, N
    float forwardSlip = 0;   // 0 rolling; toward +-1 when drive or brake exceeds the grip
    float sidewaysSlip = 0;  // lateral speed over forward speed at the contact, before the grip acted
    Collider* collider = nullptr;
};

class WheelCollider : public Collider {
public:
    WheelCollider();
    WheelCollider(const WheelCollider& o);  // settings only; the copy starts in the air
    const ClassInfo& classInfo() const override;
    std::unique_ptr<Behaviour> cloneBehaviour() const override { return std::make_unique<WheelCollider>(*this); }

    float radius = 0.5f;
    float suspensionDistance = 0.3f;
    JointSpring suspensionSpring;
    Vec3 center{};  // wheel centre with the suspension at its anchor, object space
    // Height above the contact at which the wheel's forces act; at the axle
    // (the radius) they keep a body with a low centre of mass from rolling over.
    float forceAppPointDistance = 0.0f;
    float mass = 20.0f;
    float wheelDampingRate = 0.25f;
    WheelFrictionCurve forwardFriction;
    WheelFrictionCurve sidewaysFriction;
    float motorTorque = 0.0f;  // N m, positive drives forward
    float brakeTorque = 0.0f;  // N m, >= 0
    float steerAngle = 0.0f;   // degrees about the object's up

    // Revolutions per minute: from the contact's forward speed while on the
    // ground, from the driven spin while in the air.
    float rpm() const { return rpm_; }
    bool isGrounded() const { return grounded_; }
    bool getGroundHit(WheelHit& hit) const;
    // Where the visible wheel should be: centre on the suspension and its spin.
    void getWorldPose(Vec3& position, Quat& rotation) const;
    float sprungMass() const { return sprungMass_; }
    // Compression of the suspension, 0 fully extended (metres).
    float compression() const { return compression_; }

protected:
    Kind kind() const override { return Kind::Wheel; }
    void localBox(Vec3& c, Vec3& half) const override;

private:
    friend class PhysicsWorld;
    friend struct physics::detail::WorldImpl;
    float rpm_ = 0;
    float spinAngle_ = 0;  // degrees, for the visible wheel
    float compression_ = 0;
    float sprungMass_ = 0;
    bool grounded_ = false;
    bool noBodyReported_ = false;
    bool badInputReported_ = false;
    WheelHit hit_;
};

}  // namespace vr
