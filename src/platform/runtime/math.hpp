/*
 * Defines small value types for 2D and 3D vectors and quaternions, with scalar helpers beside
 * them. Short operations are inline, many of them constexpr; the longer ones are only declared
 * here. Rotations are meant to be unit quaternions: the factories return them, and normalized()
 * restores the length after arithmetic has let it drift. Angles go in and come out in degrees, and
 * the conversion to radians happens inside.
 */
#pragma once
// Vector and rotation math with the runtime's conventions: y up, z forward,
// x right (left-handed); Euler angles in degrees applied z, then x, then y.
#include <cmath>

namespace vr {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;
// An absolute length, not a relative tolerance: vectors and quaternions shorter than this count as
// having no direction when normalised.
constexpr float kEpsilon = 1e-5f;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // Division by zero is not caught; it gives infinities or NaN, which finite() reports.
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // Exact comparison of each component, with no tolerance; a NaN component makes a vector
    // unequal even to itself.
    constexpr bool operator==(const Vec3&) const = default;

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vec3 normalized() const;
    bool finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    static constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters, as swapping the arguments flips the sign. With these axes cross(up, forward)
    // is right, which lookRotation uses to build its basis.
    static constexpr Vec3 cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }
    static Vec3 lerp(Vec3 a, Vec3 b, float t);          // t clamped to 0..1
    static Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t);
    static Vec3 slerp(Vec3 a, Vec3 b, float t);         // spherical, t clamped
    static Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);
    static float angle(Vec3 a, Vec3 b);                 // degrees, 0..180
    static Vec3 project(Vec3 v, Vec3 onNormal);
    static Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal);
    static Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                           float maxSpeed = INFINITY);
};
inline constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat identity() { return {0, 0, 0, 1}; }

    // Rotation from Euler angles in degrees: z first, then x, then y.
    static Quat euler(Vec3 degrees);
    static Quat euler(float x, float y, float z) { return euler({x, y, z}); }
    // euler(degrees, 0, 0), the same to the bit, without the general path.
    static Quat eulerX(float degrees) {
        // Grouped as in euler(Vec3) so that both round alike, which the promise of equal bits
        // depends on.
        const float h = degrees * (kDeg2Rad * 0.5f);
        if (h == 0) return identity();
        return {std::sin(h), 0, 0, std::cos(h)};
    }
    static Quat angleAxis(float degrees, Vec3 axis);
    // Rotation whose forward is `forward` and whose up is as close to `up` as possible.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
    static Quat fromToRotation(Vec3 from, Vec3 to);
    static Quat lerp(Quat a, Quat b, float t);   // normalised lerp, t clamped
    static Quat slerp(Quat a, Quat b, float t);  // t clamped
    static Quat rotateTowards(Quat from, Quat to, float maxDegrees);
    static float angle(Quat a, Quat b);          // degrees
    static constexpr float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    // Negating x, y and z is the true inverse only at unit length, so normalise first if the
    // quaternion may have drifted.
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const {
        float m = std::sqrt(dot(*this, *this));
        // A quaternion too short to hold a direction becomes identity, so the result is usable as
        // a rotation even for all-zero input.
        if (m < kEpsilon) return identity();
        return {x / m, y / m, z / m, w / m};
    }
    // Euler angles in degrees, each in 0..360.
    Vec3 eulerAngles() const;
    bool finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }

    // In a * b, b is applied first and a second. A world rotation is therefore parent * local, and
    // the order cannot be swapped.
    constexpr Quat operator*(Quat q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vec3 operator*(Vec3 v) const;
    // Compares components, so q and -q differ here although they are the same rotation; angle()
    // treats them as equal.
    constexpr bool operator==(const Quat&) const = default;
};

// Scalar helpers.
namespace mathf {
// NaN fails both comparisons and passes through unchanged. The caller must keep lo <= hi.
inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// The range may run downwards: a = 10, b = 0, v = 2.5 gives -7.5 / -10 = 0.75. An empty range
// gives 0.
inline float inverseLerp(float a, float b, float v) { return a != b ? clamp01((v - a) / (b - a)) : 0.0f; }
float moveTowards(float current, float target, float maxDelta);
// Floor rather than truncation keeps negative input in range: -30 with length 360 gives -30 + 360
// = 330. The clamp absorbs rounding, so length itself can be returned. length must be positive.
inline float repeat(float t, float length) { return clamp(t - std::floor(t / length) * length, 0.0f, length); }
float deltaAngle(float current, float target);  // shortest difference, -180..180
float lerpAngle(float a, float b, float t);
float moveTowardsAngle(float current, float target, float maxDelta);
// The caller keeps velocity between calls and passes the same variable each step; it is both read
// and written.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);
float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime,
                      float maxSpeed = INFINITY);
// Rounds to the nearest whole number, halves to even.
float round(float v);
int roundToInt(float v);
// Zero counts as positive, so the result is 1 or -1 and not 0.
inline float sign(float v) { return v >= 0 ? 1.0f : -1.0f; }
// The tolerance is relative for large values, about 0.001 at 1000, with a floor near 1e-6 so that
// values close to zero can still match.
inline bool approximately(float a, float b) {
    return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8);
}
}  // namespace mathf

}  // namespace vr
