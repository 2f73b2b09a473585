/*
 * Gives a renderer its own material on demand and works out the world-space boxes of meshes and
 * trails. A mesh's box starts as a local size chosen by shape, and its corners are then carried
 * through the object's transform.
 */
#include "platform/visual/renderer.hpp"

#include <array>

namespace vr::visual {

std::shared_ptr<Material> makeMaterial(std::string name, Color color, std::string texture) {
    auto m = std::make_shared<Material>();
    m->name = std::move(name);
    m->color = color;
    m->mainTexture = std::move(texture);
    return m;
}

// ownMaterial_ is left out and starts false, so the copy's first material() call clones again.
Renderer::Renderer(const Renderer& o)
    : Behaviour(o),
      sharedMaterial(o.sharedMaterial),
      lightmapIndex(o.lightmapIndex),
      lightmapScaleOffset(o.lightmapScaleOffset),
      castShadows(o.castShadows),
      receiveShadows(o.receiveShadows) {}

// The clone replaces sharedMaterial itself, so both ways in reach the same object afterwards.
// Without a shared material it starts from a default one.
Material& Renderer::material() {
    if (!ownMaterial_) {
        sharedMaterial = std::make_shared<Material>(sharedMaterial ? *sharedMaterial : Material{});
        if (!sharedMaterial->name.empty()) sharedMaterial->name += " (Instance)";
        ownMaterial_ = true;
    }
    return *sharedMaterial;
}

Bounds transformBounds(const SceneObject& obj, const Bounds& local) {
    Vec3 lo = local.min(), hi = local.max();
    Bounds out(obj.transformPoint(lo), Vec3::zero());
    // Bits 0, 1 and 2 of i pick the high x, y and z: i = 5 is (hi.x, lo.y, hi.z). Corner 0 has
    // already seeded the box.
    for (int i = 1; i < 8; ++i)
        out.encapsulate(obj.transformPoint({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z}));
    return out;
}

Bounds MeshRenderer::localBounds() const {
    Vec3 size{1, 1, 1};
    switch (shape) {
        case PrimitiveShape::Box:
        case PrimitiveShape::Sphere: break;
        case PrimitiveShape::Cylinder:
        case PrimitiveShape::Capsule: size = {1, 2, 1}; break;
        // The tube adds its radius on both sides of the ring: at 0.15 the size is 1.3 x 0.3 x 1.3.
        case PrimitiveShape::Torus: size = {1 + 2 * torusTube, 2 * torusTube, 1 + 2 * torusTube}; break;
        case PrimitiveShape::Plane: size = {10, 0, 10}; break;
    }
    return Bounds(localCenter, Vec3::scale(size, localSize));
}

Bounds MeshRenderer::bounds() const { return transformBounds(*object(), localBounds()); }

Bounds TrailRenderer::bounds() const {
    float w = startWidth > endWidth ? startWidth : endWidth;
    return Bounds(object()->position(), {w, w, w});
}

}  // namespace vr::visual
