#pragma once
// A see-through rider on a bicycle, drawn from a pose alone: no objects for
// the wheels, crank or rider, no collider, nothing a scene search finds by
// name or tag. The game writes the pose each frame; the renderer draws the
// same bicycle model and rider figure as the player's, pale and blended,
// after everything opaque.
#include <memory>

#include "platform/runtime/geometry.hpp"
#include "platform/runtime/object.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::visual {

// Where the ghost is: the bicycle's root ("rigid_bike") and its moving parts.
struct GhostPose {
    Vec3 position{};
    Quat rotation = Quat::identity();
    float steer = 0;       // fork and bar about the head tube, degrees
    float lean = 0;        // the rider's lean, -1..1 (right at 1)
    float wheelAngle = 0;  // both wheels about their axles, degrees
    float crankAngle = 0;  // the crank about its axle, degrees
};

// Where the parts sit on the bicycle's root, as the player's bicycle is built.
struct GhostLayout {
    Vec3 frontWheel{0, -0.55f, 0.55f};
    Vec3 rearWheel{0, -0.55f, -0.55f};
    Vec3 crank{0, -0.55f, 0};
};

class GhostFigure : public Behaviour {
    VR_CLASS_NO_OPS(GhostFigure)

    GhostPose pose;
    GhostLayout layout;
    // 0 draws nothing; the game fades it near the player.
    float opacity = 0;
    // How far the part colours go toward `tint` (0: own colours, 1: all tint).
    float paleness = 0.65f;
    Color tint{0.82f, 0.93f, 1.0f, 1};
    // The bicycle's and the rider's looks: the materials the player's wear.
    std::shared_ptr<Material> bicycleMaterial;
    std::shared_ptr<Material> riderMaterial;

    bool drawn() const { return isActiveAndEnabled() && opacity > 0.004f; }
};

}  // namespace vr::visual
