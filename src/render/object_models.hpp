#pragma once
// Modelled level objects and vehicles, drawn in place of a primitive whose
// renderer names them (`MeshRenderer::model`): "car" (body, cabin with
// windows, lights and bumpers over the renderer's box), "bomb" (a black shell
// with a red band, cap, fuse and spark over its sphere), "clock" (a stopwatch
// over its disc), and the course's props: "ramp" (deck) and "ramp_frame"
// (what holds it up), "hurdle" (stand) and "hurdle_bar" (striped board),
// "spinner_arm", "spinner_arm_cross" and "spinner_stand", "obstacle" and
// "obstacle_wide" (striped barriers), "post" (bollard), "gate_post",
// "finish_banner", "checkpoint_banner", "clearing_zone" (a hatched box on
// the road), "magnet", the road's paint and kerbs (below), "lane_dashes" and
// "kerb_stones" (over an endless segment's lane line and kerb boxes),
// "finish_line", "check_line", "street_lamp", "lamp_post", "cactus", "bunting" (the
// bonus road's flags), and
// each place's backdrop (below). Each is drawn in
// metres at the size its renderer has on the course and kept in the
// primitive's unit space, built once and shared; the part painted "own"
// takes the renderer's material colour.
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
std::vector<std::string_view> objectModelNames();  // every name objectModel knows
// Whether a model's primitive, in its first own part's colour, may stand in
// for it far away (the props, which the primitive outlines), its other parts
// left out there.
bool modelHasStandIn(std::string_view name);

// Where a model is drawn: over its object; upright at its object's place
// however the object turns ("spinner_stand": the mast a spinner turns on);
// repeating along the road at the eye ("backdrop_*", src/render/backdrop.hpp:
// every kBackdropRepeat metres, drawn after the opaque meshes so hidden
// pixels cost nothing); or about the eye behind everything, unfogged
// ("sky_*").
// The road's paint and kerbs come in chunks this long: "kerb" (along both
// edges) and "kerb_stripes" (every other 1.5 m of it, each in its own
// material's colour), "centre_dashes", "fence" (the meadow's white rails).
inline constexpr float kRoadChunk = 60;

enum class ModelAnchor { Object, Upright, Repeating, Sky };
ModelAnchor modelAnchor(std::string_view name);

}  // namespace vr::render
