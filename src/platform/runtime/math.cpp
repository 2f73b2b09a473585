/*
 * Works out the vector, rotation and scalar operations that are too long to sit inline in the
 * header. Both lerp and slerp clamp t, Vec3::smoothDamp runs the scalar version once per axis, and
 * rotateTowards is built from angle and slerp. Degenerate input such as a zero axis ends in a
 * fixed fallback instead of a division by zero. No state is kept here; damping carries its own in
 * the caller's velocity.
 */
#include "platform/runtime/math.hpp"

#include <algorithm>

namespace vr {

// A length of kEpsilon or less gives exact zero, which angleAxis and lookRotation test for to spot
// an unusable axis or direction.
Vec3 Vec3::normalized() const {
    float m = magnitude();
    return m > kEpsilon ? *this / m : Vec3::zero();
}

Vec3 Vec3::lerp(Vec3 a, Vec3 b, float t) { return lerpUnclamped(a, b, mathf::clamp01(t)); }
Vec3 Vec3::lerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

Vec3 Vec3::slerp(Vec3 a, Vec3 b, float t) {
    t = mathf::clamp01(t);
    float la = a.magnitude(), lb = b.magnitude();
    if (la < kEpsilon || lb < kEpsilon) return lerp(a, b, t);
    Vec3 na = a / la, nb = b / lb;
    float d = std::clamp(dot(na, nb), -1.0f, 1.0f);
    float theta = std::acos(d) * t;
    // Removing the part of nb along na leaves the direction in which na swings towards nb. Angle
    // and length blend separately: (1,0,0) to (0,2,0) at t = 0.5 points halfway between them with
    // length 1.5.
    Vec3 rel = nb - na * d;
    if (rel.sqrMagnitude() < 1e-12f) {
        // Parallel or opposite: rotate about any axis perpendicular to a.
        if (d > 0) return lerp(a, b, t);
        Vec3 axis = cross(na, Vec3::right());
        if (axis.sqrMagnitude() < 1e-6f) axis = cross(na, Vec3::up());
        rel = axis.normalized();
    } else {
        rel = rel.normalized();
    }
    Vec3 dir = na * std::cos(theta) + rel * std::sin(theta);
    return dir * (la + (lb - la) * t);
}

Vec3 Vec3::moveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float dist = d.magnitude();
    if (dist <= maxDelta || dist == 0.0f) return target;
    return current + d / dist * maxDelta;
}

float Vec3::angle(Vec3 a, Vec3 b) {
    float denom = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (denom < 1e-15f) return 0.0f;
    return std::acos(std::clamp(dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

// Dividing by the squared length means n need not be a unit vector. A near-zero n projects to
// zero, so projectOnPlane then returns v unchanged.
Vec3 Vec3::project(Vec3 v, Vec3 n) {
    float sq = n.sqrMagnitude();
    if (sq < 1e-15f) return Vec3::zero();
    return n * (dot(v, n) / sq);
}

Vec3 Vec3::projectOnPlane(Vec3 v, Vec3 n) { return v - project(v, n); }

Vec3 Vec3::smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                      float maxSpeed) {
    return {mathf::smoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime, maxSpeed),
            mathf::smoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime, maxSpeed),
            mathf::smoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime, maxSpeed)};
}

Quat Quat::euler(Vec3 deg) {
    // qy * qx * qz (z applied first). Most turns are about one axis, and a
    // zero angle's factor is the identity, so it is left out.
    Vec3 h = deg * (kDeg2Rad * 0.5f);
    Quat q = identity();
    if (h.y != 0) q = Quat{0, std::sin(h.y), 0, std::cos(h.y)};
    if (h.x != 0) q = q * Quat{std::sin(h.x), 0, 0, std::cos(h.x)};
    if (h.z != 0) q = q * Quat{0, 0, std::sin(h.z), std::cos(h.z)};
    return q;
}

Quat Quat::angleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.normalized();
    if (n.sqrMagnitude() == 0) return identity();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Vec3 Quat::operator*(Vec3 v) const {
    // v' = v + 2w(q x v) + 2 q x (q x v)
    Vec3 q{x, y, z};
    // The short form holds for unit quaternions only.
    Vec3 t = Vec3::cross(q, v) * 2.0f;
    return v + t * w + Vec3::cross(q, t);
}

static float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative angle plus 360 rounds to exactly 360 in float; this brings it back to 0.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vec3 Quat::eulerAngles() const {
    Quat q = normalized();
    // For R = Ry * Rx * Rz: m12 = -sin(x).
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    float ex, ey, ez;
    // Within about a quarter degree of straight up or down, the y and z turns share one axis and
    // cannot be told apart, so y takes the whole turn and z is 0.
    if (std::fabs(sinX) >= 0.99999f) {
        ex = std::copysign(kPi / 2, sinX);
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        ez = 0;
    } else {
        ex = std::asin(std::clamp(sinX, -1.0f, 1.0f));
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    }
    return {wrap360(ex * kRad2Deg), wrap360(ey * kRad2Deg), wrap360(ez * kRad2Deg)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.sqrMagnitude() == 0) return identity();
    Vec3 r = Vec3::cross(up, f);
    if (r.sqrMagnitude() < 1e-12f) {
        // Forward parallel to up: pick any right.
        r = Vec3::cross(std::fabs(f.y) < 0.9f ? Vec3::up() : Vec3::forward(), f);
    }
    r = r.normalized();
    Vec3 u = Vec3::cross(f, r);
    // Columns r, u, f form the rotation matrix.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // The branches pick a component of q well away from zero, because s is four times that
    // component and divides the others. For the identity matrix tr = 3, so s = 4 and w = 1.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.normalized(), b = to.normalized();
    float d = Vec3::dot(a, b);
    if (d > 0.999999f) return identity();
    if (d < -0.999999f) {
        Vec3 axis = Vec3::cross(Vec3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vec3::cross(Vec3::up(), a);
        return angleAxis(180.0f, axis);
    }
    Vec3 c = Vec3::cross(a, b);
    // The sine and 1 + cosine of an angle are in the same ratio as the sine and cosine of its
    // half, which a quaternion holds. A zero input vector gives c = 0 and d = 0, hence identity.
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quat Quat::lerp(Quat a, Quat b, float t) {
    t = mathf::clamp01(t);
    if (dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
}

Quat Quat::slerp(Quat a, Quat b, float t) {
    t = mathf::clamp01(t);
    float d = dot(a, b);
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Near 1 the sine below approaches zero and the weights lose precision, while a normalised
    // lerp is accurate over so short an arc.
    if (d > 0.9995f) return lerp(a, b, t);
    float theta = std::acos(std::clamp(d, -1.0f, 1.0f));
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

float Quat::angle(Quat a, Quat b) {
    float d = std::fmin(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
    // The dot product is the cosine of half the turn, hence the doubling. Turns under about 0.16
    // degrees read as exactly 0, and rotateTowards then returns its target.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat Quat::rotateTowards(Quat from, Quat to, float maxDegrees) {
    float a = angle(from, to);
    if (a == 0.0f) return to;
    return slerp(from, to, std::fmin(1.0f, maxDegrees / a));
}

namespace mathf {

float moveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + sign(target - current) * maxDelta;
}

float deltaAngle(float current, float target) {
    // From 350 to 10 the raw -340 repeats to 20; from 10 to 350 it is 340, which becomes -20. A
    // half turn stays +180.
    float d = repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }

float moveTowardsAngle(float current, float target, float maxDelta) {
    float d = deltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // Aiming at current + d takes the short way without wrapping: 350 towards 10 by 5 gives 355.
    // Once within reach, the target is returned as passed, so the value can jump by a full turn.
    return moveTowards(current, current + d, maxDelta);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    // Critically damped spring (Game Programming Gems 4, 1.10).
    smoothTime = std::fmax(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates exp(-x): at x = 1 it gives 1 / 2.715, about 0.368.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    change = clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Catches a step that passed the real target from either side: the result is pinned to it and
    // the velocity becomes 0.
    if ((original - current > 0.0f) == (out > original)) {
        out = original;
        velocity = deltaTime > 0 ? (out - original) / deltaTime : 0.0f;
    }
    return out;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed) {
    target = current + deltaAngle(current, target);
    return smoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

float round(float v) { return std::nearbyint(v); }  // default rounding mode: halves to even
// 2.5 gives 2 and 3.5 gives 4. The rounded value must fit an int, as the cast is undefined beyond
// that.
int roundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

}  // namespace mathf
}  // namespace vr
