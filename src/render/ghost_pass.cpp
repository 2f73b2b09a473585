// The ghost rider: the player's bicycle model and rider figure built from a
// GhostFigure's pose, pale and see-through. Drawn last, in two passes: depth
// only, then colour where the ghost's own nearest surface is, so its far side
// and insides never show through its front.
#include <algorithm>

#include "platform/visual/ghost_figure.hpp"
#include "render/bicycle_model.hpp"
#include "render/scene_pass.hpp"

namespace vr::render {

void ScenePass::addGhosts(Runtime& rt) {
    ghostRenderer_.castShadows = false;
    for (visual::GhostFigure* g : rt.findBehaviours<visual::GhostFigure>()) {
        if (!g->drawn()) continue;
        ghostPaint_ = {true, g->tint, std::clamp(g->paleness, 0.0f, 1.0f), std::clamp(g->opacity, 0.0f, 1.0f)};
        const visual::GhostPose& p = g->pose;
        const visual::GhostLayout& at = g->layout;
        const Mat4 root = Mat4::trs(p.position, p.rotation, {1, 1, 1});
        const int kind = std::max(0, g->bicycleMaterial ? bicycleKindOf(g->bicycleMaterial->mainTexture) : 0);
        addBikePiece(kind, static_cast<int>(BikePiece::Frame), root, ghostRenderer_, -1);
        addBikePiece(kind, static_cast<int>(BikePiece::Front), root * steerTurn(p.steer), ghostRenderer_, -1);
        // The wheels spin about their axles; the front one turns with the bar, as the player's does.
        const Quat spin = Quat::angleAxis(p.wheelAngle, Vec3::right());
        const Quat frontTurn = Quat::angleAxis(p.steer, Vec3::up()) * spin;
        addBikePiece(kind, static_cast<int>(BikePiece::Wheel), root * Mat4::trs(at.frontWheel, frontTurn, {1, 1, 1}),
                     ghostRenderer_, -1);
        addBikePiece(kind, static_cast<int>(BikePiece::Wheel), root * Mat4::trs(at.rearWheel, spin, {1, 1, 1}),
                     ghostRenderer_, -1);
        addBikePiece(kind, static_cast<int>(BikePiece::Crank),
                     root * Mat4::trs(at.crank, Quat::angleAxis(p.crankAngle, Vec3::right()), {1, 1, 1}),
                     ghostRenderer_, -1);
        // Seated as the player's figure is: its crank on the bicycle's.
        RiderPose pose;
        pose.crank = p.crankAngle * kDeg2Rad;
        pose.lean = std::clamp(p.lean, -1.0f, 1.0f);
        const float u = kSeatedBodyUnit;
        const Mat4 body = root * Mat4::trs(at.crank, Quat::identity(), {1, 1, 1}) *
                          Mat4::trs(figureCrankCentre() * -u, Quat::identity(), {u, u, u});
        addFigureParts(pose, body, g->riderMaterial, ghostRenderer_, -1);
        ghostPaint_.on = false;
    }
}

void ScenePass::drawGhosts(std::vector<const Item*>& items, Vec3 eye, bool pointLights) {
    if (items.empty()) return;
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // Depth first: the nearest ghost surface per pixel.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    drawBatches(items, false, eye, pointLights);
    // Then colour on exactly that surface, blended over the scene.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_EQUAL);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    drawBatches(items, false, eye, pointLights);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace vr::render
