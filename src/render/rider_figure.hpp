#pragma once
// The rider, drawn from primitives in place of a skinned mesh: seated on the
// bicycle with the feet on the pedals (following the crank), hands on the
// bars, leaning with the steering, and the Animator's stunt clips (hop,
// manual, back-flip tuck, half-turn twist). A rag-doll lies sprawled.
#include <string_view>
#include <vector>

#include "platform/runtime/geometry.hpp"
#include "platform/visual/renderer.hpp"
#include "render/mat4.hpp"

namespace vr::render {

// Where the body is in its stunt and riding motion.
struct RiderPose {
    float crank = 0;     // pedal angle, radians
    float lean = 0;      // -1..1, full lean to the right at 1
    float crouch = 0;    // hips lowered (> 0) or raised (< 0), in body units
    float pitch = 0.7f;  // torso forward lean from upright, radians
    float twist = 0;     // upper-body turn about the spine, radians
    float armReach = 1;  // 1: hands on the bars; less pulls them in
    bool sprawl = false; // the rag-doll: lying on its back, limbs out
};

enum class BodyPaint { Shirt, Skin, Shorts, Shoes, Helmet, Forearm, Shin };

struct FigurePart {
    visual::PrimitiveShape shape;
    Mat4 local;  // in body units: the rider's capsule is 1 across and 2 tall, centred at 0
    BodyPaint paint;
};

// The parts of the figure in a pose.
void buildFigure(const RiderPose& pose, std::vector<FigurePart>& out);

// The pose a stunt clip gives `seconds` after it started; false once it is over.
// Clip names are the rider Animator's triggers ("bunnyHop", "manual",
// "backflip360", "rightflip180").
bool stuntPose(std::string_view clip, float seconds, RiderPose& pose);
// Every trigger the rider's clips answer to.
const std::vector<std::string_view>& riderTriggers();

// Where the figure's crank is, in body units: a seated figure is placed by it.
Vec3 figureCrankCentre();
// Metres a body unit measures on a bicycle (a rider about 1.75 m tall).
constexpr float kSeatedBodyUnit = 0.8f;

// The fixed colours of the body; the shirt takes the rider's material.
Color bodyColor(BodyPaint p);

// The shop's five riders, told apart at a glance: jersey, helmet, skin,
// long or short sleeves and legs, and build.
constexpr int kRiderKinds = 5;
struct RiderLook {
    Color jersey, shorts, helmet, skin, shoes;
    bool longSleeves, longLegs;
    float build;  // across the shoulders and hips, 1 = standard
};
const RiderLook& riderLook(int kind);
// The kind a material texture names ("rider_2" -> 2), or -1.
int riderKindOf(std::string_view texture);
Color lookColor(const RiderLook& look, BodyPaint p);

}  // namespace vr::render
