#pragma once
// What the scene pass keeps for drawing ghost riders (ghost_pass.cpp): each
// ghost's mesh, built once for its looks and posed by a matrix a part, and
// this frame's poses.
#include <array>
#include <map>
#include <vector>

#include "render/gl.hpp"
#include "render/mat4.hpp"
#include "render/mesh.hpp"

namespace vr::render {

struct GhostPass {
    // The bicycle's pieces (frame, front, two wheels, crank), then the figure's parts.
    static constexpr int kBikeParts = 5;
    static constexpr int kMaxParts = 24;  // what the shaders' matrix arrays hold

    // One part of the figure as the mesh was built for it.
    struct FigurePiece {
        int shape;  // the primitive and how round (ghost_pass.cpp)
        Color color;
        bool operator==(const FigurePiece&) const = default;
    };
    // A ghost's mesh: what it was built for, and its buffers.
    struct Mesh {
        int bikeKind = -1;
        std::vector<FigurePiece> figure;
        uint32_t mirrored = 0;  // the parts built wound the other way round
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei bikeIndices = 0, figureIndices = 0;
    };
    // A ghost this frame: its mesh (in `meshes`), its parts' places and its colouring.
    struct Pose {
        size_t mesh = 0;
        int parts = 0;
        std::array<Mat4, kMaxParts> model;
        std::array<std::array<float, 9>, kMaxParts> normal;
        float alpha = 0, pale = 0;
        Color tint;
    };

    std::vector<Mesh> meshes;  // one per ghost, in the order they are found
    std::vector<Pose> poses;
    size_t posed = 0;          // poses in use this frame
    std::map<int, MeshData> shapes;  // the figure's primitives at the ghost's detail, by that key
    // Scratch for a frame's figure (no allocation once warm).
    std::vector<FigurePiece> figure;
    std::vector<float> vertices;
    std::vector<uint32_t> indices, figureIndices;
    std::array<Mat4, kMaxParts> clip;

    GLuint colourProgram = 0, depthProgram = 0;
    bool programsBuilt = false;
    struct Uniforms {
        GLint clip = -1, normal = -1, lightDir = -1, lightColor = -1, sky = -1, ground = -1, tint = -1, alpha = -1;
    } colour, depth;

    void release();
};

}  // namespace vr::render
