#pragma once
// The one way content code gives a scene object a primitive mesh.
#include <memory>

#include "platform/visual/renderer.hpp"

namespace vr::content {

// A primitive of `shape` and `size` (centred at `center`, local units) wearing `material`.
inline visual::MeshRenderer* mesh(SceneObject* o, visual::PrimitiveShape shape, Vec3 size,
                                  std::shared_ptr<visual::Material> material, Vec3 center = {}) {
    auto* r = o->add<visual::MeshRenderer>();
    r->shape = shape;
    r->localSize = size;
    r->localCenter = center;
    r->sharedMaterial = std::move(material);
    return r;
}

// The same with a material of its own in `color`, named after the object.
inline visual::MeshRenderer* mesh(SceneObject* o, visual::PrimitiveShape shape, Vec3 size, Color color,
                                  Vec3 center = {}) {
    return mesh(o, shape, size, visual::makeMaterial(o->name, color), center);
}

}  // namespace vr::content
