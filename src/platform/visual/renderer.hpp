#pragma once
// Renderer-facing components: what game code sets for the renderer to draw.
#include <memory>
#include <string>

#include "platform/runtime/geometry.hpp"
#include "platform/runtime/object.hpp"

namespace vr::visual {

// A material; renderers that hold the same one share its changes.
struct Material {
    std::string name;
    Color color = Color::white();
    std::string mainTexture;  // texture name; empty: plain colour
    bool transparent = false;
};
std::shared_ptr<Material> makeMaterial(std::string name, Color color = Color::white(), std::string texture = {});

class Renderer : public Behaviour {
public:
    Renderer() = default;
    // A copy shares the original's shared material, never its own one.
    Renderer(const Renderer& o);

    // Shared: setting its colour or texture changes every renderer that holds it.
    std::shared_ptr<Material> sharedMaterial;
    // This renderer's own material: on first use it becomes a copy of the
    // shared one (so changes stay on this renderer).
    Material& material();

    int lightmapIndex = -1;  // -1: none
    Vec4 lightmapScaleOffset{1, 1, 0, 0};
    bool castShadows = true;
    bool receiveShadows = true;

    // World-space box around what this renderer draws.
    virtual Bounds bounds() const = 0;
    // Enabled, and its object active in the hierarchy.
    bool isVisible() const { return isActiveAndEnabled(); }

private:
    bool ownMaterial_ = false;
};

enum class PrimitiveShape { Box, Cylinder, Sphere, Capsule, Torus, Plane };

// A primitive mesh sized by its object's scale: a unit box; a cylinder and a
// capsule 1 across and 2 tall along y; a unit-diameter sphere; a torus of
// radius 0.5 around y with a tube of `torusTube`; a 10 x 10 plane facing up.
class MeshRenderer : public Renderer {
    VR_CLASS_NO_OPS(MeshRenderer)
    VR_CLONABLE(MeshRenderer)

    PrimitiveShape shape = PrimitiveShape::Box;
    float torusTube = 0.15f;
    Vec3 localCenter{};  // offset of the mesh inside its object
    Vec3 localSize{1, 1, 1};  // mesh scale inside its object
    // A model the renderer builds in place of the primitive ("bicycle",
    // "bicycle_wheel", "bicycle_crank": see render/bicycle_model.hpp); empty: the primitive.
    std::string model;

    Bounds localBounds() const;
    Bounds bounds() const override;
};

// A rider or other animated body: drawn as a primitive, posed by an Animator.
class SkinnedMeshRenderer : public MeshRenderer {
    VR_CLASS_NO_OPS(SkinnedMeshRenderer)
    VR_CLONABLE(SkinnedMeshRenderer)
    SkinnedMeshRenderer() { shape = PrimitiveShape::Capsule; }
};

// A ribbon left behind a moving object while emitting.
class TrailRenderer : public Renderer {
    VR_CLASS_NO_OPS(TrailRenderer)
    VR_CLONABLE(TrailRenderer)

    bool emitting = true;
    float time = 1;  // seconds a point lives
    float startWidth = 0.2f, endWidth = 0;
    Color startColor = Color::white(), endColor = Color::clear();

    void Clear() { cleared_ = true; }
    bool takeClear() { bool c = cleared_; cleared_ = false; return c; }
    Bounds bounds() const override;

private:
    bool cleared_ = false;
};

// The box's eight corners through obj's world transform (position, rotation, scale).
Bounds transformBounds(const SceneObject& obj, const Bounds& local);

}  // namespace vr::visual
