#pragma once
// Primitive meshes generated on the CPU, sized as the visual components
// describe them (platform/visual/renderer.hpp). Every triangle winds so that
// cross(b - a, c - a) points out of the surface.
#include <cstdint>
#include <vector>

#include "platform/runtime/math.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::render {

struct Vertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
};

MeshData makeBox();                               // unit cube about the origin
MeshData makeCylinder(int segments = 20);         // 1 across, y -1..1, capped
MeshData makeSphere(int segments = 20, int rings = 12);  // 1 across
MeshData makeCapsule(int segments = 20, int rings = 6);  // 1 across, y -1..1
MeshData makeTorus(float tube, int segments = 24, int sides = 12);  // radius 0.5 about y
MeshData makePlane();                             // 10 x 10 at y 0, facing up
// Levels of detail: 0 full, 1 about half the segments, 2 the fewest that still read as the shape.
constexpr int kLodLevels = 3;
MeshData makeShape(visual::PrimitiveShape shape, float torusTube, int lod = 0);
// The mesh without its zero-area triangles (a grid's rows at a pole): they
// draw nothing but software GL still sets each one up.
MeshData withoutSlivers(MeshData m);

}  // namespace vr::render
