/*
 * Builds primitive meshes by sampling parametric surfaces into one vertex and index list.
 * makeShape turns a shape and a detail level into segment counts and calls the matching maker;
 * curved makers hand a position-and-normal function to grid, while the box and the cylinder's ends
 * place their own vertices. Helpers append to the mesh they are given, so each takes the current
 * vertex count as its first index before pushing anything. Indices are 16-bit, which limits a mesh
 * to 65536 vertices.
 */
#include "render/mesh.hpp"

#include <algorithm>
#include <cmath>

namespace vr::render {
namespace {

void push(MeshData& m, Vec3 p, Vec3 n, float u, float v) { m.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, u, v}); }

// Index the next pushed vertex will get; call it before pushing. Beyond 65535 the cast wraps and
// triangles would point at earlier vertices.
uint16_t base(const MeshData& m) { return static_cast<uint16_t>(m.vertices.size()); }

// Two triangles over the quad a b c d, given in order around its normal.
void quad(MeshData& m, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    // Both triangles share the diagonal a-c, so passing the corners in reverse order flips the
    // pair together.
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// A grid of (cols + 1) x (rows + 1) vertices laid out by `at`, which gives the
// position and normal of parameter (s, t) in 0..1; triangles face the normal.
template <class F>
void grid(MeshData& m, int cols, int rows, F at) {
    uint16_t start = base(m);
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c) {
            // cols and rows must be at least 1. Column s = 1 repeats the position of s = 0 on a
            // closed surface, so the texture can run to 1 at the seam rather than jump back to 0.
            float s = static_cast<float>(c) / static_cast<float>(cols), t = static_cast<float>(r) / static_cast<float>(rows);
            Vec3 p, n;
            at(s, t, p, n);
            push(m, p, n, s, t);
        }
    auto idx = [&](int c, int r) { return static_cast<uint16_t>(start + r * (cols + 1) + c); };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            uint16_t a = idx(c, r), b = idx(c + 1, r), cc = idx(c + 1, r + 1), d = idx(c, r + 1);
            // Orient each cell by its own geometry, so the grid functions need not care.
            const Vertex &va = m.vertices[a], &vb = m.vertices[b], &vd = m.vertices[d];
            Vec3 e1{vb.px - va.px, vb.py - va.py, vb.pz - va.pz}, e2{vd.px - va.px, vd.py - va.py, vd.pz - va.pz};
            // Summing the normals of opposite corners gives a direction for the middle of the
            // cell, steadier than one corner's on a coarse grid.
            Vec3 n{va.nx + m.vertices[cc].nx, va.ny + m.vertices[cc].ny, va.nz + m.vertices[cc].nz};
            Vec3 cr = Vec3::cross(e1, e2);
            if (cr.sqrMagnitude() < 1e-12f) {  // degenerate at a pole: use the other diagonal's edges
                const Vertex& vc = m.vertices[cc];
                cr = Vec3::cross(Vec3{vc.px - vb.px, vc.py - vb.py, vc.pz - vb.pz},
                                 Vec3{vd.px - vb.px, vd.py - vb.py, vd.pz - vb.pz});
            }
            // makePlane takes the second branch: s runs along +x and t along +z, their cross
            // product points down and the normal up, so the corners are reversed.
            if (Vec3::dot(cr, n) >= 0) quad(m, a, b, cc, d);
            else quad(m, a, d, cc, b);
        }
}

// A fan about a centre vertex. It has its own rim vertices because the cylinder's side needs
// outward normals at the same positions.
void disc(MeshData& m, float y, float radius, int segments, bool up) {
    Vec3 n{0, up ? 1.0f : -1.0f, 0};
    uint16_t centre = base(m);
    push(m, {0, y, 0}, n, 0.5f, 0.5f);
    // The last rim vertex repeats the first, so the fan needs no wrap: with 20 segments the final
    // triangle uses centre + 20 and centre + 21.
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        push(m, {radius * std::cos(a), y, radius * std::sin(a)}, n, 0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
    }
    for (int i = 0; i < segments; ++i) {
        auto a = static_cast<uint16_t>(centre + 1 + i), b = static_cast<uint16_t>(centre + 2 + i);
        // Angle grows from +x toward +z: seen from above (+y) that runs clockwise.
        if (up) m.indices.insert(m.indices.end(), {centre, b, a});
        else m.indices.insert(m.indices.end(), {centre, a, b});
    }
}

}  // namespace

// Each face gets four vertices of its own, 24 in all, since a shared corner could not hold three
// flat normals.
MeshData makeBox() {
    MeshData m;
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vec3 n : normals) {
        // Two axes across the face with cross(u, v) == n.
        Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        // For n = +x, u is y and v becomes x cross y = z, so the corners below run around the face
        // in the order quad expects.
        Vec3 v = Vec3::cross(n, u);
        u = Vec3::cross(v, n);
        uint16_t b = base(m);
        Vec3 c = n * 0.5f;
        push(m, c - u * 0.5f - v * 0.5f, n, 0, 0);
        push(m, c + u * 0.5f - v * 0.5f, n, 1, 0);
        push(m, c + u * 0.5f + v * 0.5f, n, 1, 1);
        push(m, c - u * 0.5f + v * 0.5f, n, 0, 1);
        quad(m, b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3));
    }
    return m;
}

MeshData makeCylinder(int segments) {
    MeshData m;
    grid(m, segments, 1, [](float s, float t, Vec3& p, Vec3& n) {
        float a = 2 * kPi * s;
        n = {std::cos(a), 0, std::sin(a)};
        p = {0.5f * n.x, -1 + 2 * t, 0.5f * n.z};
    });
    disc(m, 1, 0.5f, segments, true);
    disc(m, -1, 0.5f, segments, false);
    return m;
}

MeshData makeSphere(int segments, int rings) {
    MeshData m;
    grid(m, segments, rings, [](float s, float t, Vec3& p, Vec3& n) {
        // Latitude b runs from -90 to 90 degrees, so the first and last rows each collapse to a
        // point and leave one zero-area triangle per cell.
        float a = 2 * kPi * s, b = kPi * (t - 0.5f);
        n = {std::cos(b) * std::cos(a), std::sin(b), std::cos(b) * std::sin(a)};
        p = n * 0.5f;
    });
    return m;
}

MeshData makeCapsule(int segments, int rings) {
    MeshData m;
    // One grid from the bottom pole to the top: each hemisphere takes `rings`
    // rows and one more row spans the straight part.
    int rows = 2 * rings + 1;
    // With rings = 6 there are 13 rows of cells: vertex rows 0 to 6 form the lower half and 7 to
    // 13 the upper, and the cells between 6 and 7 are the straight side.
    grid(m, segments, rows, [rings, rows](float s, float t, Vec3& p, Vec3& n) {
        float a = 2 * kPi * s;
        // Rounding recovers the row number from t; truncating could turn a 6.9999 into 6 and put
        // that row on the wrong hemisphere.
        int row = static_cast<int>(std::lround(t * static_cast<float>(rows)));
        float b;
        float yOff;
        if (row <= rings) {
            b = -kPi / 2 + (kPi / 2) * static_cast<float>(row) / static_cast<float>(rings);
            yOff = -0.5f;
        } else {
            // Starts again at latitude 0, so rows rings and rings + 1 are both equators, at y -0.5
            // and 0.5.
            b = (kPi / 2) * static_cast<float>(row - rings - 1) / static_cast<float>(rings);
            yOff = 0.5f;
        }
        n = {std::cos(b) * std::cos(a), std::sin(b), std::cos(b) * std::sin(a)};
        p = n * 0.5f + Vec3{0, yOff, 0};
    });
    return m;
}

MeshData makeTorus(float tube, int segments, int sides) {
    MeshData m;
    // Written as a negation so that NaN is replaced too, along with zero and negative radii.
    if (!(tube > 0)) tube = 0.01f;
    grid(m, segments, sides, [tube](float s, float t, Vec3& p, Vec3& n) {
        float a = 2 * kPi * s, b = 2 * kPi * t;
        Vec3 ring{std::cos(a), 0, std::sin(a)};
        n = ring * std::cos(b) + Vec3{0, std::sin(b), 0};
        // The tube's centre line has radius 0.5, so the outer edge reaches 0.5 + tube.
        p = ring * 0.5f + n * tube;
    });
    return m;
}

MeshData makePlane() {
    MeshData m;
    grid(m, 1, 1, [](float s, float t, Vec3& p, Vec3& n) {
        n = {0, 1, 0};
        p = {-5 + 10 * s, 0, -5 + 10 * t};
    });
    return m;
}

MeshData makeShape(visual::PrimitiveShape shape, float torusTube, int lod) {
    // Levels outside the table take the nearest end, which keeps the array lookups in range.
    lod = std::clamp(lod, 0, kLodLevels - 1);
    const int round[kLodLevels] = {20, 12, 8};  // segments around
    const int rings[kLodLevels] = {12, 8, 4};
    const int caps[kLodLevels] = {6, 3, 2};
    const int tubeSides[kLodLevels] = {12, 8, 4};
    switch (shape) {
        case visual::PrimitiveShape::Box: return makeBox();
        case visual::PrimitiveShape::Cylinder: return makeCylinder(round[lod]);
        case visual::PrimitiveShape::Sphere: return makeSphere(round[lod], rings[lod]);
        case visual::PrimitiveShape::Capsule: return makeCapsule(round[lod], caps[lod]);
        case visual::PrimitiveShape::Torus: return makeTorus(torusTube, round[lod] + 4, tubeSides[lod]);
        case visual::PrimitiveShape::Plane: return makePlane();
    }
    // Reached when shape holds a value that matches no case.
    return makeBox();
}

// Works on its own copy and filters the indices alone; vertices keep their numbers, even those no
// triangle uses any more. A 20 by 12 sphere goes from 480 triangles to 440, losing 20 at each
// pole.
MeshData withoutSlivers(MeshData m) {
    auto at = [&](uint16_t i) { return Vec3{m.vertices[i].px, m.vertices[i].py, m.vertices[i].pz}; };
    size_t kept = 0;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 a = at(m.indices[i]), b = at(m.indices[i + 1]), c = at(m.indices[i + 2]);
        // The cross product is twice the area, so this drops triangles of about 5e-7 square units
        // or less, including tiny but real ones.
        if (Vec3::cross(b - a, c - a).sqrMagnitude() <= 1e-12f) continue;
        // Compacting in place works because kept never passes i, so no index is overwritten before
        // it is read.
        for (size_t k = 0; k < 3; ++k) m.indices[kept++] = m.indices[i + k];
    }
    m.indices.resize(kept);
    return m;
}

}  // namespace vr::render
