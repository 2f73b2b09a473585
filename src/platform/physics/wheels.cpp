// The wheel colliders' step: suspension rays, then the spring and damper and
// the tyre forces solved as impulses over all grounded wheels of a body (a few
// Gauss-Seidel passes against the velocity the body would have at the end of
// the step). The spring is integrated implicitly and the grip is a clamped
// constraint, so stiff settings stay stable at the physics step. The impulses
// go to Bullet as forces for the coming step.
#include <algorithm>
#include <cmath>

#include "platform/physics/physics_internal.hpp"
#include "platform/runtime/log.hpp"

namespace vr::physics::detail {

namespace {

constexpr int kPasses = 4;
constexpr float kRollingResistance = 0.015f;  // share of the load

struct WheelState {
    WheelCollider* w = nullptr;
    btVector3 point, up, fwd, side, arm;  // arm: from the centre of mass to the force point
    btVector3 groundVelocity{0, 0, 0};
    bool onMovingGround = false;  // on a body: groundVelocity is its point's
    btRigidBody* ground = nullptr;  // a dynamic body under the wheel
    float suspension = 0;           // impulse along up
    float bias = 0, softness = 0;   // spring terms of the implicit suspension impulse
    float normalShare = 1;          // share of the suspension impulse that presses on the ground
    float drive = 0, resist = 0, grip = 0;
    float ku = 0, ks = 0, kf = 0;  // inverse masses along up, side and forward at the force point
    float wanted = 0, forwardGrip = 0, sideGrip = 0, resistForce = 0, rolling = 0;
};

btVector3 pointVelocity(const btVector3& v, const btVector3& w, const btVector3& arm) { return v + w.cross(arm); }

float inverseMassAlong(const btRigidBody& b, const btVector3& arm, const btVector3& dir) {
    btVector3 rn = arm.cross(dir);
    return b.getInvMass() + rn.dot(b.getInvInertiaTensorWorld() * rn);
}

}  // namespace

// Shares of the body's weight each wheel carries: by the lever rule along the
// line of two wheels, evenly otherwise.
void WorldImpl::sprungMasses(BodyRecord& b, float mass) {
    auto& ws = b.wheels;
    size_t n = 0;
    for (ColliderRecord* c : ws) n += c->collider->isActiveAndEnabled();
    if (n == 0) return;
    if (n != 2) {
        for (ColliderRecord* c : ws) static_cast<WheelCollider*>(c->collider)->sprungMass_ = mass / static_cast<float>(n);
        return;
    }
    WheelCollider* pair[2] = {nullptr, nullptr};
    size_t k = 0;
    for (ColliderRecord* c : ws)
        if (c->collider->isActiveAndEnabled()) pair[k++] = static_cast<WheelCollider*>(c->collider);
    SceneObject& bo = *b.rb->object();
    Vec3 p0 = bo.inverseTransformPoint(pair[0]->object()->transformPoint(pair[0]->center));
    Vec3 p1 = bo.inverseTransformPoint(pair[1]->object()->transformPoint(pair[1]->center));
    Vec3 com = toVr(b.frame.getOrigin());
    Vec3 d{p1.x - p0.x, 0, p1.z - p0.z};
    float len2 = d.sqrMagnitude();
    float t = len2 > 1e-8f ? mathf::clamp01(Vec3::dot(Vec3{com.x - p0.x, 0, com.z - p0.z}, d) / len2) : 0.5f;
    pair[0]->sprungMass_ = mass * (1 - t);
    pair[1]->sprungMass_ = mass * t;
}

void WorldImpl::wheels(float dt) {
    static std::vector<WheelState> states;
    float g = gravity.magnitude();
    for (auto& bp : bodies) {
        BodyRecord& b = *bp;
        if (b.wheels.empty() || !b.body) continue;
        btRigidBody& body = *b.body;
        bool dynamic = b.dynamic();
        if (dynamic) sprungMasses(b, b.rb->mass_);
        btVector3 com = body.getCenterOfMassPosition();
        btVector3 v = body.getLinearVelocity();
        btVector3 w = body.getAngularVelocity();
        states.clear();
        for (ColliderRecord* cr : b.wheels) {
            auto& wc = static_cast<WheelCollider&>(*cr->collider);
            wc.grounded_ = false;
            if (!wc.isActiveAndEnabled()) continue;
            if (!std::isfinite(wc.motorTorque) || !std::isfinite(wc.brakeTorque) || !std::isfinite(wc.steerAngle)) {
                if (!wc.badInputReported_)
                    log::warn(whoIs(wc) + ": non-finite motor torque, brake torque or steer angle refused (taken as 0)");
                wc.badInputReported_ = true;
                if (!std::isfinite(wc.motorTorque)) wc.motorTorque = 0;
                if (!std::isfinite(wc.brakeTorque)) wc.brakeTorque = 0;
                if (!std::isfinite(wc.steerAngle)) wc.steerAngle = 0;
            }
            SceneObject& o = *wc.object();
            Quat rot = o.rotation();
            Vec3 up = rot * Vec3::up();
            Quat steered = rot * Quat::euler(0, wc.steerAngle, 0);
            Vec3 centre = o.transformPoint(wc.center);
            float radius = std::max(std::fabs(wc.radius), 1e-3f);
            float travel = std::max(wc.suspensionDistance, 0.0f);
            float reach = travel + radius;
            RaycastHit hit;
            bool grounded = owner.raycast(centre, -up, hit, reach, kDefaultRaycastLayers, QueryTriggers::Ignore, b.rb);
            float inertia = std::max(0.5f * wc.mass * radius * radius, 1e-4f);
            float omega = wc.rpm_ * (2 * kPi / 60);
            if (!grounded) {
                // Free spin: driven, braked and damped.
                wc.compression_ = 0;
                omega += wc.motorTorque / inertia * dt;
                float stop = (std::fabs(wc.brakeTorque) + wc.wheelDampingRate * std::fabs(omega)) / inertia * dt;
                omega = std::fabs(omega) <= stop ? 0 : omega - std::copysign(stop, omega);
                wc.rpm_ = omega * 60 / (2 * kPi);
                wc.spinAngle_ = std::fmod(wc.spinAngle_ + omega * dt * kRad2Deg, 360.0f);
                continue;
            }
            wc.grounded_ = true;
            float compression = reach - hit.distance;
            wc.compression_ = compression;
            btVector3 n = toBt(hit.normal);
            btVector3 u = toBt(up);
            btVector3 f = toBt(steered * Vec3::forward());
            f = f - n * f.dot(n);
            if (f.length2() < 1e-8f) f = n.cross(toBt(rot * Vec3::right()));
            f.normalize();
            btVector3 s = n.cross(f);
            WheelState st;
            st.w = &wc;
            st.up = u;
            st.fwd = f;
            st.side = s;
            st.point = toBt(hit.point) + u * wc.forceAppPointDistance;
            st.arm = st.point - com;
            if (RigidBody* other = hit.rigidbody; other && other->record_ && other->record_->body) {
                btRigidBody* ob = other->record_->body.get();
                st.groundVelocity = ob->getVelocityInLocalPoint(toBt(hit.point) - ob->getCenterOfMassPosition());
                st.onMovingGround = true;
                if (other->record_->dynamic()) st.ground = ob;
            }
            btVector3 rel = pointVelocity(v, w, st.arm) - st.groundVelocity;
            float forward = rel.dot(f);
            float lateral = rel.dot(s);
            const JointSpring& sp = wc.suspensionSpring;
            float target = (1 - mathf::clamp01(sp.targetPosition)) * travel;
            wc.rpm_ = forward / radius * 60 / (2 * kPi);
            wc.spinAngle_ = std::fmod(wc.spinAngle_ + forward / radius * dt * kRad2Deg, 360.0f);
            wc.hit_ = {};
            wc.hit_.point = hit.point;
            wc.hit_.normal = hit.normal;
            wc.hit_.forwardDir = toVr(f);
            wc.hit_.sidewaysDir = toVr(s);
            wc.hit_.collider = hit.collider;
            wc.hit_.sidewaysSlip = lateral / std::max(std::fabs(forward), 1.0f);
            // Spring about the target position, carrying this wheel's share of the weight.
            float k = std::max(0.0f, sp.spring), c = std::max(0.0f, sp.damper);
            st.bias = dt * (wc.sprungMass_ * g + k * (compression - target));
            st.softness = dt * (k * dt + c);
            st.normalShare = std::max(0.0f, u.dot(n));
            if (!dynamic) {
                wc.hit_.force = std::max(0.0f, st.bias / dt);
                continue;
            }
            st.forwardGrip = std::max(0.0f, wc.forwardFriction.extremumValue * wc.forwardFriction.stiffness);
            st.sideGrip = std::max(0.0f, wc.sidewaysFriction.extremumValue * wc.sidewaysFriction.stiffness);
            st.wanted = wc.motorTorque / radius * dt;
            st.resistForce = (std::fabs(wc.brakeTorque) / radius +
                              wc.wheelDampingRate * std::fabs(forward) / (radius * radius)) *
                             dt;
            if (st.wanted != 0) body.activate(true);
            states.push_back(st);
        }
        if (!dynamic || states.empty()) continue;

        btVector3 pv = v;
        if (b.rb->useGravity_) pv += toBt(gravity) * dt;
        btVector3 pw = w;
        // Nothing the passes change is read from the body: taken once. A
        // factor of one or a ground velocity of +0 leaves every product and
        // difference with it exactly as it was, so they are left out then.
        const btScalar invMass = body.getInvMass();
        const btVector3 linearFactor = body.getLinearFactor(), angularFactor = body.getAngularFactor();
        const btMatrix3x3 invInertia = body.getInvInertiaTensorWorld();
        const bool freeLinear = linearFactor == btVector3(1, 1, 1);
        const bool freeAngular = angularFactor == btVector3(1, 1, 1);
        auto push = [&](const WheelState& st, const btVector3& impulse) {
            const btVector3 dv = impulse * invMass;
            pv += freeLinear ? dv : dv * linearFactor;
            const btVector3 dw = invInertia * st.arm.cross(impulse);
            pw += freeAngular ? dw : dw * angularFactor;
        };
        auto relative = [&](const WheelState& st) {
            const btVector3 at = pointVelocity(pv, pw, st.arm);
            return st.onMovingGround ? at - st.groundVelocity : at;
        };
        // The body's inertia and the wheels' arms stand still through the passes.
        for (WheelState& st : states) {
            st.ku = inverseMassAlong(body, st.arm, st.up);
            st.ks = inverseMassAlong(body, st.arm, st.side);
            st.kf = inverseMassAlong(body, st.arm, st.fwd);
        }
        for (int pass = 0; pass < kPasses; ++pass) {
            for (WheelState& st : states) {
                // Suspension: impulse = dt (weight + k e + (k dt + c) * compression speed at the end).
                btVector3 rel = relative(st);
                const float ku = st.ku;
                float next = std::max(0.0f, (st.bias + st.softness * (-rel.dot(st.up) + ku * st.suspension)) /
                                                (1 + st.softness * ku));
                if (!std::isfinite(next)) next = 0;
                push(st, st.up * (next - st.suspension));
                st.suspension = next;
                float load = st.suspension * st.normalShare;  // impulse, N s
                float driveLimit = st.forwardGrip * load;
                float gripLimit = st.sideGrip * load;
                float resistLimit = st.resistForce + kRollingResistance * load;
                // Drive: the motor's push, as far as the grip allows.
                float drive = std::clamp(st.wanted, -driveLimit, driveLimit);
                push(st, st.fwd * (drive - st.drive));
                st.drive = drive;
                // Sideways grip: no slip across the wheel.
                rel = relative(st);
                const float ks = st.ks;
                if (ks > 1e-9f) {
                    float g2 = std::clamp(st.grip - rel.dot(st.side) / ks, -gripLimit, gripLimit);
                    push(st, st.side * (g2 - st.grip));
                    st.grip = g2;
                }
                // Brake, bearing and rolling resistance: hold the rolling speed, up to their limit.
                rel = relative(st);
                const float kf = st.kf;
                if (kf > 1e-9f) {
                    float lo = std::max(-resistLimit, -driveLimit - st.drive);
                    float hi = std::min(resistLimit, driveLimit - st.drive);
                    if (lo > hi) lo = hi = 0;
                    float r2 = std::clamp(st.resist - rel.dot(st.fwd) / kf, lo, hi);
                    push(st, st.fwd * (r2 - st.resist));
                    st.resist = r2;
                }
            }
        }
        for (WheelState& st : states) {
            st.w->hit_.force = st.suspension / dt;
            if (st.wanted != 0) st.w->hit_.forwardSlip = (st.wanted - st.drive) / st.wanted * (st.wanted > 0 ? 1.0f : -1.0f);
        }
        for (WheelState& st : states) {
            btVector3 impulse = st.up * st.suspension + st.fwd * (st.drive + st.resist) + st.side * st.grip;
            btVector3 force = impulse / dt;
            if (!std::isfinite(force.x()) || !std::isfinite(force.y()) || !std::isfinite(force.z())) continue;
            body.applyForce(force, st.arm);
            if (st.ground) {
                st.ground->activate(true);
                st.ground->applyForce(-force, st.point - st.ground->getCenterOfMassPosition());
            }
        }
    }
}

}  // namespace vr::physics::detail
