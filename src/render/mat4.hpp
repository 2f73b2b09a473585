#pragma once
// 4x4 matrices for the renderer, column-major as GL expects. World and view
// space follow the runtime: y up, z forward, x right (left-handed).
#include <array>
#include <cmath>

#include "platform/runtime/math.hpp"

namespace vr::render {

struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[col * 4 + row]

    static Mat4 identity() { return {}; }
    float& at(int row, int col) { return m[static_cast<size_t>(col * 4 + row)]; }
    float at(int row, int col) const { return m[static_cast<size_t>(col * 4 + row)]; }
    const float* data() const { return m.data(); }

    // Translation, then rotation, then scale applied to a point: T * R * S.
    static Mat4 trs(Vec3 t, Quat r, Vec3 s) {
        Vec3 x = r * Vec3{s.x, 0, 0}, y = r * Vec3{0, s.y, 0}, z = r * Vec3{0, 0, s.z};
        Mat4 o;
        o.m = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, t.x, t.y, t.z, 1};
        return o;
    }
    // The view matrix of a camera at `eye` turned by `r`: world to camera space.
    static Mat4 view(Vec3 eye, Quat r) {
        Quat inv = r.inverse();
        Vec3 x = inv * Vec3{1, 0, 0}, y = inv * Vec3{0, 1, 0}, z = inv * Vec3{0, 0, 1};
        Vec3 t = inv * (-eye);
        Mat4 o;
        o.m = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, t.x, t.y, t.z, 1};
        return o;
    }
    // Camera space (z forward) to GL clip space; near maps to -1, far to +1.
    static Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
        float f = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
        Mat4 o;
        o.m = {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (farZ + nearZ) / (farZ - nearZ), 1,
               0, 0, -2 * farZ * nearZ / (farZ - nearZ), 0};
        return o;
    }
    // halfHeight: the orthographic size (half the view's height in world units).
    static Mat4 orthographic(float halfHeight, float aspect, float nearZ, float farZ) {
        float hw = halfHeight * aspect;
        Mat4 o;
        o.m = {1 / hw, 0, 0, 0, 0, 1 / halfHeight, 0, 0, 0, 0, 2 / (farZ - nearZ), 0,
               0, 0, -(farZ + nearZ) / (farZ - nearZ), 1};
        return o;
    }
    // Screen pixels (lower-left origin) to clip space.
    static Mat4 pixels(float width, float height) {
        Mat4 o;
        o.m = {2 / width, 0, 0, 0, 0, 2 / height, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
        return o;
    }

    Mat4 operator*(const Mat4& b) const {
        Mat4 o;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += at(r, k) * b.at(k, c);
                o.at(r, c) = s;
            }
        return o;
    }
    Vec3 transformPoint(Vec3 p) const {
        return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
    }
    // x, y, z, w of the product with (p, 1).
    std::array<float, 4> transform4(Vec3 p) const {
        std::array<float, 4> o{};
        for (int r = 0; r < 4; ++r)
            o[static_cast<size_t>(r)] = at(r, 0) * p.x + at(r, 1) * p.y + at(r, 2) * p.z + at(r, 3);
        return o;
    }
    // The inverse transpose of the upper 3x3 (for normals), as 9 floats column-major.
    std::array<float, 9> normalMatrix() const;
    Mat4 inverse() const;
};

}  // namespace vr::render
