#pragma once
// Gathers a model's parts, one mesh per colour, as the object models and the
// backdrops build them.
#include <utility>
#include <vector>

#include "render/model_builder.hpp"
#include "render/object_models.hpp"

namespace vr::render {

struct ModelMaker {
    std::vector<ModelPart> parts;
    ModelMaker() { parts.reserve(8); }  // builders keep a part's mesh by reference
    Builder part(bool own, Color c = Color::white()) {
        parts.push_back({{}, own, c});
        return Builder{parts.back().mesh};
    }
    // Models drawn in metres at the size their renderer has on the course
    // (`size`: its local size) go back to the primitive's unit space, so an
    // object of another size stretches the model as it would the primitive.
    std::vector<ModelPart> inUnits(Vec3 size) {
        for (ModelPart& p : parts)
            for (Vertex& v : p.mesh.vertices) {
                v.px /= size.x, v.py /= size.y, v.pz /= size.z;
                Vec3 n = Vec3{v.nx * size.x, v.ny * size.y, v.nz * size.z}.normalized();
                v.nx = n.x, v.ny = n.y, v.nz = n.z;
            }
        return std::move(parts);
    }
};

}  // namespace vr::render
