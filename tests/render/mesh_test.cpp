/*
 * Checks the geometry and matrix helpers on the CPU, with no picture drawn. The shape tests build
 * each mesh at every level of detail and walk its index list three at a time, taking the cross
 * product of two triangle edges both as a facing direction and as twice the area. One test holds
 * winding and extents to a table of expected sizes, and another compares a mesh before and after
 * its zero-area triangles are dropped. The matrix test projects known points and looks at their
 * signs and ratios after the divide by w.
 */
#include <gtest/gtest.h>

#include "platform/runtime/runtime.hpp"
#include "render/mat4.hpp"
#include "render/mesh.hpp"

namespace vr::render {
namespace {

using visual::PrimitiveShape;

struct ShapeCase {
    PrimitiveShape shape;
    Vec3 size;  // the extent the visual components promise for the unscaled mesh
};

class MeshShapes : public ::testing::TestWithParam<ShapeCase> {};

// Every triangle faces out (the renderer culls by it) and the mesh fills the promised box.
TEST_P(MeshShapes, WindOutwardAndMatchTheComponentsBounds) {
    const ShapeCase& c = GetParam();
    for (int lod = 0; lod < kLodLevels; ++lod) {
        SCOPED_TRACE("level of detail " + std::to_string(lod));
        MeshData m = makeShape(c.shape, 0.15f, lod);
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // The bounds start inside out so that the first vertex replaces both. A mesh with no
        // vertices keeps a hugely negative size and fails the extent checks.
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (const Vertex& v : m.vertices) {
            lo = {std::min(lo.x, v.px), std::min(lo.y, v.py), std::min(lo.z, v.pz)};
            hi = {std::max(hi.x, v.px), std::max(hi.y, v.py), std::max(hi.z, v.pz)};
            EXPECT_NEAR(Vec3(v.nx, v.ny, v.nz).magnitude(), 1.0f, 1e-4f);
        }
        Vec3 size = hi - lo;
        EXPECT_NEAR(size.x, c.size.x, 1e-3f);
        EXPECT_NEAR(size.y, c.size.y, 1e-3f);
        EXPECT_NEAR(size.z, c.size.z, 1e-3f);
        int inward = 0, degenerate = 0;
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            const Vertex &a = m.vertices.at(m.indices[i]), &b = m.vertices.at(m.indices[i + 1]), &d = m.vertices.at(m.indices[i + 2]);
            Vec3 cr = Vec3::cross({b.px - a.px, b.py - a.py, b.pz - a.pz}, {d.px - a.px, d.py - a.py, d.pz - a.pz});
            // The squared length is compared, so 1e-14 means a cross product shorter than 1e-7.
            // Its direction would be rounding noise, so such a triangle is counted and kept out of
            // the facing test.
            if (cr.sqrMagnitude() < 1e-14f) {
                ++degenerate;
                continue;
            }
            // The sum of the corner normals is left unnormalised because only the sign of the dot
            // product matters.
            Vec3 n{a.nx + b.nx + d.nx, a.ny + b.ny + d.ny, a.nz + b.nz + d.nz};
            if (Vec3::dot(cr, n) <= 0) ++inward;
        }
        EXPECT_EQ(inward, 0);
        // At most a quarter of the triangles, rounded down: 300 indices are 100 triangles, so 25
        // may collapse.
        EXPECT_LE(degenerate, static_cast<int>(m.indices.size() / 3 / 4)) << "only the poles may collapse";
    }
}

INSTANTIATE_TEST_SUITE_P(All, MeshShapes,
                         ::testing::Values(ShapeCase{PrimitiveShape::Box, {1, 1, 1}}, ShapeCase{PrimitiveShape::Cylinder, {1, 2, 1}},
                                           ShapeCase{PrimitiveShape::Sphere, {1, 1, 1}}, ShapeCase{PrimitiveShape::Capsule, {1, 2, 1}},
                                           ShapeCase{PrimitiveShape::Torus, {1.3f, 0.3f, 1.3f}},
                                           ShapeCase{PrimitiveShape::Plane, {10, 0, 10}}));

// Dropping the zero-area triangles leaves the same surface, and none of them.
TEST(MeshSlivers, DroppingThemKeepsTheSurface) {
    // Adds to the caller's sliver count without resetting it, so the counter must start at zero;
    // null skips the counting.
    auto area = [](const MeshData& m, int* slivers) {
        float sum = 0;
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            const Vertex &a = m.vertices.at(m.indices[i]), &b = m.vertices.at(m.indices[i + 1]), &c = m.vertices.at(m.indices[i + 2]);
            const float twice = Vec3::cross({b.px - a.px, b.py - a.py, b.pz - a.pz}, {c.px - a.px, c.py - a.py, c.pz - a.pz}).magnitude();
            sum += twice / 2;
            if (slivers && twice < 1e-6f) ++*slivers;
        }
        return sum;
    };
    for (PrimitiveShape shape : {PrimitiveShape::Box, PrimitiveShape::Cylinder, PrimitiveShape::Sphere, PrimitiveShape::Capsule,
                                 PrimitiveShape::Torus}) {
        for (int lod = 0; lod < kLodLevels; ++lod) {
            SCOPED_TRACE("shape " + std::to_string(static_cast<int>(shape)) + ", level of detail " + std::to_string(lod));
            const MeshData full = makeShape(shape, 0.15f, lod);
            int before = 0, after = 0;
            const float fullArea = area(full, &before);
            const MeshData lean = withoutSlivers(full);
            // The tolerance scales with the area, since the shapes differ in size. This call also
            // fills the count checked next.
            EXPECT_NEAR(area(lean, &after), fullArea, fullArea * 1e-5f);
            EXPECT_EQ(after, 0);
            // Each sliver takes three indices with it: 300 indices with 10 slivers leave 270. The
            // vertices all stay, so the remaining indices need no renumbering.
            EXPECT_EQ(lean.indices.size(), full.indices.size() - 3 * static_cast<size_t>(before));
            EXPECT_EQ(lean.vertices.size(), full.vertices.size());
        }
    }
}

TEST(Mat4, ViewAndProjectionFollowTheRuntimesAxes) {
    // A camera at the origin looking along +z sees a point ahead in the middle of the picture, in depth range.
    Mat4 vp = Mat4::perspective(60, 16.0f / 9, 0.3f, 1000) * Mat4::view({0, 0, 0}, Quat::identity());
    auto c = vp.transform4({0, 0, 10});
    EXPECT_NEAR(c[0] / c[3], 0, 1e-5f);
    EXPECT_GT(c[2] / c[3], -1);
    EXPECT_LT(c[2] / c[3], 1);
    // x right is right on screen, y up is up.
    auto r = vp.transform4({1, 1, 10});
    EXPECT_GT(r[0] / r[3], 0);
    EXPECT_GT(r[1] / r[3], 0);
    // A camera turned 90 degrees about y looks along +x.
    Mat4 turned = Mat4::perspective(60, 1, 0.3f, 1000) * Mat4::view({0, 0, 0}, Quat::euler(0, 90, 0));
    auto t = turned.transform4({10, 0, 0});
    // A positive w puts the point in front of the camera. Without this check a point straight
    // behind would pass too, as its x over w is also zero.
    EXPECT_GT(t[3], 0);
    EXPECT_NEAR(t[0] / t[3], 0, 1e-4f);
    // trs and inverse agree.
    Mat4 m = Mat4::trs({1, 2, 3}, Quat::euler(10, 20, 30), {2, 3, 4});
    // Uneven scale with a turn about all three axes means that merely transposing the rotation
    // part would not bring the point back.
    Vec3 back = m.inverse().transformPoint(m.transformPoint({0.5f, -1, 2}));
    EXPECT_NEAR(back.x, 0.5f, 1e-4f);
    EXPECT_NEAR(back.y, -1, 1e-4f);
    EXPECT_NEAR(back.z, 2, 1e-4f);
}

}  // namespace
}  // namespace vr::render
