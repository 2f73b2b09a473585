// The ghost's mesh: the coarse bicycle is the player's bicycle's shape in
// far fewer triangles, none of them slivers; the riding figure fits the
// shaders' matrices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/bicycle_model.hpp"
#include "render/ghost_pass.hpp"
#include "render/rider_figure.hpp"

namespace vr::render {
namespace {

struct Extent {
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    size_t triangles = 0;
    void add(const MeshData& m) {
        for (const Vertex& v : m.vertices) {
            lo = {std::min(lo.x, v.px), std::min(lo.y, v.py), std::min(lo.z, v.pz)};
            hi = {std::max(hi.x, v.px), std::max(hi.y, v.py), std::max(hi.z, v.pz)};
        }
        triangles += m.indices.size() / 3;
    }
};

TEST(CoarseBicycle, KeepsEveryPiecesShapeInFewerTriangles) {
    const char* names[] = {"frame", "front", "wheel", "crank"};
    for (int kind = 0; kind < kBicycleKinds; ++kind)
        for (int piece = 0; piece < 4; ++piece) {
            SCOPED_TRACE(std::string(bicycleKind(kind).name) + " " + names[piece]);
            Extent full, coarse;
            for (int paint = 0; paint < static_cast<int>(BikePaint::Count); ++paint) {
                const MeshData& f = bicyclePiece(kind, static_cast<BikePiece>(piece), static_cast<BikePaint>(paint));
                const MeshData& c = bicyclePiece(kind, static_cast<BikePiece>(piece), static_cast<BikePaint>(paint), true);
                // A colour of the piece is kept: the ghost's tints follow the player's.
                EXPECT_EQ(f.indices.empty(), c.indices.empty()) << "paint " << paint;
                full.add(f);
                coarse.add(c);
                for (size_t i = 0; i + 2 < c.indices.size(); i += 3) {
                    const Vertex &a = c.vertices.at(c.indices[i]), &b = c.vertices.at(c.indices[i + 1]), &d = c.vertices.at(c.indices[i + 2]);
                    ASSERT_GT(Vec3::cross({b.px - a.px, b.py - a.py, b.pz - a.pz}, {d.px - a.px, d.py - a.py, d.pz - a.pz}).magnitude(), 1e-6f)
                        << "a sliver in paint " << paint;
                }
            }
            // The same size to a centimetre and a half (fewer sides round a tube or a ring).
            for (int axis = 0; axis < 3; ++axis) {
                auto at = [axis](Vec3 v) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
                EXPECT_NEAR(at(coarse.lo), at(full.lo), 0.015f) << "axis " << axis;
                EXPECT_NEAR(at(coarse.hi), at(full.hi), 0.015f) << "axis " << axis;
            }
            EXPECT_LT(coarse.triangles * 2, full.triangles);
        }
}

// A part past what the shaders hold would be left out of the ghost.
TEST(GhostMesh, HoldsEveryPartOfTheRidingFigure) {
    std::vector<FigurePart> parts;
    buildFigure(RiderPose{}, parts);
    EXPECT_LE(static_cast<int>(parts.size()) + GhostPass::kBikeParts, GhostPass::kMaxParts);
}

}  // namespace
}  // namespace vr::render
