/*
 * Appends solid parts to a mesh one after another, so a model is a series of calls on one Builder.
 * The grid-like parts push vertices row by row from a remembered start index and then let cells
 * add the triangles; tube caps, extrusion ends and flat polygons add fans themselves. Winding is
 * settled by comparing a cross product with the wanted normal, so callers need not order points by
 * handedness. The calls share just the growing mesh, whose 16-bit indices limit the whole model to
 * 65536 vertices.
 */
#pragma once
// Helpers the modelled objects are built with: tubes along paths, rings about
// the x axis, ellipsoids, boxes and extruded profiles, appended to a mesh with
// every triangle facing out.
#include <cmath>
#include <vector>

#include "render/mesh.hpp"

namespace vr::render {

// Holds no state beyond the reference, so several builders may append to one mesh in turn.
struct Builder {
    // Borrowed, not owned: the mesh must outlive the builder. Parts are added after whatever it
    // already holds.
    MeshData& m;

    void push(Vec3 p, Vec3 n, float u, float v) { m.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, u, v}); }
    // Triangles of a (cols+1) x (rows+1) grid, each cell facing its vertices' normals.
    void cells(uint16_t start, int cols, int rows) {
        // Expects rows of cols + 1 consecutive vertices from start, pushed with the column as the
        // inner loop.
        auto idx = [&](int c, int r) { return static_cast<uint16_t>(start + r * (cols + 1) + c); };
        auto pos = [&](uint16_t i) { return Vec3{m.vertices[i].px, m.vertices[i].py, m.vertices[i].pz}; };
        auto nrm = [&](uint16_t i) { return Vec3{m.vertices[i].nx, m.vertices[i].ny, m.vertices[i].nz}; };
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                uint16_t a = idx(c, r), b = idx(c + 1, r), cc = idx(c + 1, r + 1), d = idx(c, r + 1);
                Vec3 cr = Vec3::cross(pos(b) - pos(a), pos(d) - pos(a));
                // When a and b coincide, as at a blob's lower pole, the first product vanishes and
                // the triangle b, cc, d gives the direction instead. The limit is low enough for
                // fine parts: a 0.001 by 0.0005 cell gives 2.5e-13 and still counts as sound.
                if (cr.sqrMagnitude() < 1e-14f) cr = Vec3::cross(pos(cc) - pos(b), pos(d) - pos(b));
                if (Vec3::dot(cr, nrm(a) + nrm(cc)) >= 0) m.indices.insert(m.indices.end(), {a, b, cc, a, cc, d});
                else m.indices.insert(m.indices.end(), {a, d, cc, a, cc, b});
            }
    }
    // Two unit vectors square to axis, which must be unit length itself for the 0.9 test to mean
    // anything. A near-vertical axis switches the reference to right, because crossing it with up
    // would give almost nothing: for (0, 1, 0), u is (0, 0, -1) and v is (-1, 0, 0).
    static void basis(Vec3 axis, Vec3& u, Vec3& v) {
        Vec3 ref = std::fabs(axis.y) < 0.9f ? Vec3::up() : Vec3::right();
        u = Vec3::cross(axis, ref).normalized();
        v = Vec3::cross(axis, u).normalized();
    }
    // A round tube along a polyline, `r` thick, open ends closed by the joints
    // it meets; `caps` closes its ends as well.
    void path(const std::vector<Vec3>& pts, float r, int sides = 8, bool caps = true) {
        // One point has no direction, so nothing is added. Neighbouring points must differ, and so
        // must the two on either side of an inner point, or a tangent below has zero length.
        if (pts.size() < 2) return;
        auto start = static_cast<uint16_t>(m.vertices.size());
        Vec3 u, v;
        basis((pts[1] - pts[0]).normalized(), u, v);
        for (size_t i = 0; i < pts.size(); ++i) {
            Vec3 t = i + 1 < pts.size() ? pts[i + 1] - pts[i] : pts[i] - pts[i - 1];
            // Inner points use the direction between their neighbours, so a bend's ring sits
            // midway: for (0,0,0), (1,0,0), (1,1,0) the middle tangent is the diagonal of x and y.
            if (i > 0 && i + 1 < pts.size()) t = pts[i + 1] - pts[i - 1];
            t = t.normalized();
            // Carry the frame along (no twist).
            u = (u - t * Vec3::dot(u, t)).normalized();
            // t and u are unit length and at right angles, so v needs no normalizing.
            v = Vec3::cross(t, u);
            for (int s = 0; s <= sides; ++s) {
                float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(sides);
                Vec3 n = u * std::cos(a) + v * std::sin(a);
                // The ring's last vertex repeats its first with u = 1. The v coordinate counts
                // path points, so it grows by 1 per point whatever the spacing.
                push(pts[i] + n * r, n, static_cast<float>(s) / static_cast<float>(sides), static_cast<float>(i));
            }
        }
        cells(start, sides, static_cast<int>(pts.size()) - 1);
        // Caps, so a tube ending in the air is closed.
        for (int end = 0; caps && end < 2; ++end) {
            Vec3 c = end ? pts.back() : pts.front();
            // Points out of the tube at either end, away from the neighbouring point.
            Vec3 d = (end ? pts.back() - pts[pts.size() - 2] : pts.front() - pts[1]).normalized();
            auto centre = static_cast<uint16_t>(m.vertices.size());
            push(c, d, 0.5f, 0.5f);
            // First vertex of the end's ring: the last ring begins (points - 1) * (sides + 1)
            // after start.
            uint16_t ring = static_cast<uint16_t>(start + (end ? (pts.size() - 1) * static_cast<size_t>(sides + 1) : 0));
            for (int s = 0; s < sides; ++s) {
                auto a = static_cast<uint16_t>(ring + s), b = static_cast<uint16_t>(ring + s + 1);
                // Copied out by value, since the pushes below may move the vertex storage.
                Vec3 pa{m.vertices[a].px, m.vertices[a].py, m.vertices[a].pz}, pb{m.vertices[b].px, m.vertices[b].py, m.vertices[b].pz};
                auto ia = static_cast<uint16_t>(m.vertices.size());
                // The rim is duplicated with the cap's flat normal; reusing the tube's vertices
                // would shade the edge as if it were round. Each cap costs 1 + 2 * sides vertices,
                // 17 for 8 sides.
                push(pa, d, 0, 0);
                push(pb, d, 1, 0);
                if (Vec3::dot(Vec3::cross(pa - c, pb - c), d) >= 0) m.indices.insert(m.indices.end(), {centre, ia, static_cast<uint16_t>(ia + 1)});
                else m.indices.insert(m.indices.end(), {centre, static_cast<uint16_t>(ia + 1), ia});
            }
        }
    }
    void tube(Vec3 a, Vec3 b, float r, int sides = 8, bool caps = true) { path({a, b}, r, sides, caps); }
    // A smooth curve through a, b (control) and c.
    void curve(Vec3 a, Vec3 b, Vec3 c, float r, int steps = 8, int sides = 8, bool caps = true) {
        std::vector<Vec3> pts;
        for (int i = 0; i <= steps; ++i) {
            float t = static_cast<float>(i) / static_cast<float>(steps);
            // Quadratic Bezier weights: the curve starts at a, ends at c and is merely pulled
            // toward b. Halfway they are 0.25, 0.5 and 0.25, so a (0,0,0), b (1,2,0), c (2,0,0)
            // gives (1,1,0).
            pts.push_back(a * ((1 - t) * (1 - t)) + b * (2 * (1 - t) * t) + c * (t * t));
        }
        path(pts, r, sides, caps);
    }
    // A ring about the x axis through centre: radius R, tube r, from angle a0 to a1 (radians, 0 = forward).
    void ring(Vec3 centre, float R, float r, int segments, int sides, float a0 = 0, float a1 = 2 * kPi, float squashX = 1) {
        auto start = static_cast<uint16_t>(m.vertices.size());
        for (int i = 0; i <= segments; ++i) {
            float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segments);
            // Angles grow from forward toward up, so a quarter turn from 0 ends at the top. A
            // partial arc is left open at both ends, as no caps are added here.
            Vec3 out{0, std::sin(a), std::cos(a)};
            for (int s = 0; s <= sides; ++s) {
                float b = 2 * kPi * static_cast<float>(s) / static_cast<float>(sides);
                Vec3 n = out * std::cos(b) + Vec3{std::sin(b), 0, 0};
                // squashX scales the tube's width along x alone: with r 0.1 and squashX 2 it
                // reaches 0.2 to each side but still 0.1 outward.
                Vec3 p = centre + out * (R + r * std::cos(b)) + Vec3{r * squashX * std::sin(b), 0, 0};
                push(p, n.normalized(), static_cast<float>(i), static_cast<float>(s));
            }
        }
        cells(start, sides, segments);
    }
    // An ellipsoid.
    void blob(Vec3 c, Vec3 radii, int segments = 12, int rings = 6) {
        auto start = static_cast<uint16_t>(m.vertices.size());
        for (int r = 0; r <= rings; ++r) {
            float phi = kPi * static_cast<float>(r) / static_cast<float>(rings) - kPi / 2;
            for (int s = 0; s <= segments; ++s) {
                float th = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
                Vec3 unit{std::cos(phi) * std::cos(th), std::sin(phi), std::cos(phi) * std::sin(th)};
                // Dividing by the radii keeps normals square to a stretched surface, so no radius
                // may be zero. With radii (2, 1, 1), the unit direction (0.71, 0.71, 0) gives
                // (0.35, 0.71, 0) before normalizing, leaning toward the short axis.
                Vec3 n{unit.x / radii.x, unit.y / radii.y, unit.z / radii.z};
                push(c + Vec3{unit.x * radii.x, unit.y * radii.y, unit.z * radii.z}, n.normalized(), 0, 0);
            }
        }
        cells(start, segments, rings);
    }
    // A convex side profile (points (z, y) in order) extruded across x from x0 to x1.
    void extrude(const std::vector<std::pair<float, float>>& profile, float x0, float x1) {
        size_t n = profile.size();
        float cz = 0, cy = 0;
        // The mean of the points lies inside a convex profile; it tells outward from inward below
        // and serves as the centre of the end fans.
        for (auto [z, y] : profile) cz += z / static_cast<float>(n), cy += y / static_cast<float>(n);
        for (size_t i = 0; i < n; ++i) {
            auto [za, ya] = profile[i];
            auto [zb, yb] = profile[(i + 1) % n];
            // The edge turned a quarter, then flipped if it faces the centre. In a unit square
            // from (0, 0), the edge to (1, 0) gives (0, -1, 0), and its middle lies 0.5 below the
            // centre, so it stays pointing down.
            Vec3 n0{0, -(zb - za), yb - ya};
            Vec3 mid{0, (ya + yb) / 2 - cy, (za + zb) / 2 - cz};
            if (Vec3::dot(n0, mid) < 0) n0 = -n0;
            n0 = n0.normalized();
            auto start = static_cast<uint16_t>(m.vertices.size());
            // Four new vertices per edge keep the corners between sides sharp.
            push({x0, ya, za}, n0, 0, 0);
            push({x1, ya, za}, n0, 1, 0);
            push({x0, yb, zb}, n0, 0, 1);
            push({x1, yb, zb}, n0, 1, 1);
            cells(start, 1, 1);
        }
        for (float x : {x0, x1}) {
            // x0 must be the smaller value, as its face always looks toward -x. The exact
            // comparison works because x is a copy of x0 or x1.
            Vec3 nn{x == x0 ? -1.0f : 1.0f, 0, 0};
            auto centre = static_cast<uint16_t>(m.vertices.size());
            push({x, cy, cz}, nn, 0.5f, 0.5f);
            for (size_t i = 0; i < n; ++i) push({x, profile[i].second, profile[i].first}, nn, 0, 0);
            for (size_t i = 0; i < n; ++i) {
                auto a = static_cast<uint16_t>(centre + 1 + i), b = static_cast<uint16_t>(centre + 1 + (i + 1) % n);
                auto pos = [&](uint16_t k) { return Vec3{m.vertices[k].px, m.vertices[k].py, m.vertices[k].pz}; };
                if (Vec3::dot(Vec3::cross(pos(a) - pos(centre), pos(b) - pos(centre)), nn) >= 0) m.indices.insert(m.indices.end(), {centre, a, b});
                else m.indices.insert(m.indices.end(), {centre, b, a});
            }
        }
    }
    // A flat convex polygon (points in order, either way round) facing `n`.
    void polygon(const std::vector<Vec3>& pts, Vec3 n) {
        if (pts.size() < 3) return;
        auto start = static_cast<uint16_t>(m.vertices.size());
        for (const Vec3& p : pts) push(p, n, 0, 0);
        // One test serves the whole fan because the polygon is convex and flat. The first three
        // points must not lie on one line, or the product is zero and tells nothing about the
        // order.
        bool ccw = Vec3::dot(Vec3::cross(pts[1] - pts[0], pts[2] - pts[0]), n) >= 0;
        for (size_t i = 1; i + 1 < pts.size(); ++i) {
            auto b = static_cast<uint16_t>(start + i), c = static_cast<uint16_t>(start + i + 1);
            if (ccw) m.indices.insert(m.indices.end(), {start, b, c});
            else m.indices.insert(m.indices.end(), {start, c, b});
        }
    }
    // h holds half sizes, so the box spans c - h to c + h. Faces share no vertices, which keeps
    // their normals flat.
    void box(Vec3 c, Vec3 h) {
        const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
        for (int a = 0; a < 3; ++a)
            for (float s : {-1.0f, 1.0f}) {
                // Axes rotate in step with the sizes: for a = 1 the normal is y, u is z and v is
                // x, so hn, hu and hv are h.y, h.z and h.x. The s = -1 face has the opposite
                // handedness, which cells corrects.
                Vec3 n = axes[a] * s, u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
                float hn = a == 0 ? h.x : a == 1 ? h.y : h.z;
                float hu = (a + 1) % 3 == 0 ? h.x : (a + 1) % 3 == 1 ? h.y : h.z;
                float hv = (a + 2) % 3 == 0 ? h.x : (a + 2) % 3 == 1 ? h.y : h.z;
                auto start = static_cast<uint16_t>(m.vertices.size());
                for (int j = 0; j <= 1; ++j)
                    for (int i = 0; i <= 1; ++i)
                        push(c + n * hn + u * (hu * (i ? 1.0f : -1.0f)) + v * (hv * (j ? 1.0f : -1.0f)), n, static_cast<float>(i), static_cast<float>(j));
                cells(start, 1, 1);
            }
    }
};


}  // namespace vr::render
