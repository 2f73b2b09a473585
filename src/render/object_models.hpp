#pragma once
// Modelled level objects and vehicles, drawn in place of a primitive whose
// renderer names them (`MeshRenderer::model`): "car" (body, cabin with
// windows, lights and bumpers over the renderer's box), "bomb" (a black shell
// with a red band, cap, fuse and spark over its sphere), "clock" (a stopwatch
// over its disc). Built once in the primitive's unit space and shared; the
// part painted "Own" takes the renderer's material colour.
#include <string_view>
#include <vector>

#include "render/mesh.hpp"

namespace vr::render {

struct ModelPart {
    MeshData mesh;
    bool own;     // painted in the material's colour
    Color color;  // otherwise this one
};

// The parts of a named model, or null when the name is none of these.
const std::vector<ModelPart>* objectModel(std::string_view name);

}  // namespace vr::render
