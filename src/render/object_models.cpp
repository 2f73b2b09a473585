#include "render/object_models.hpp"

#include <map>
#include <set>
#include <utility>
#include <string>

#include "render/backdrop.hpp"
#include "render/model_maker.hpp"

namespace vr::render {
namespace {

using Profile = std::vector<std::pair<float, float>>;

using Maker = ModelMaker;

// Colours the course's props share.
constexpr Color kSteel{0.55f, 0.57f, 0.6f, 1}, kDark{0.16f, 0.16f, 0.18f, 1}, kPaint{0.95f, 0.95f, 0.92f, 1};
constexpr Color kTimber{0.42f, 0.27f, 0.15f, 1}, kSignal{0.9f, 0.12f, 0.1f, 1};

// A convex polygon in a face's own 2-D coordinates cut to the rectangle lo..hi.
using Flat = std::vector<std::pair<float, float>>;
Flat clipTo(Flat poly, std::pair<float, float> lo, std::pair<float, float> hi) {
    auto cut = [&](int axis, float edge, bool keepAbove) {
        Flat out;
        auto val = [&](const std::pair<float, float>& p) { return axis == 0 ? p.first : p.second; };
        auto inside = [&](const std::pair<float, float>& p) { return keepAbove ? val(p) >= edge : val(p) <= edge; };
        for (size_t i = 0; i < poly.size(); ++i) {
            const auto& a = poly[i];
            const auto& b = poly[(i + 1) % poly.size()];
            if (inside(a)) out.push_back(a);
            if (inside(a) != inside(b)) {
                float t = (edge - val(a)) / (val(b) - val(a));
                out.push_back({a.first + (b.first - a.first) * t, a.second + (b.second - a.second) * t});
            }
        }
        poly = std::move(out);
    };
    cut(0, lo.first, true);
    cut(0, hi.first, false);
    cut(1, lo.second, true);
    cut(1, hi.second, false);
    return poly;
}

// Slanted stripes across the rectangle x0..x1, y0..y1 of the face z = z (facing
// `facing` along z): `width` wide every `period`.
void stripes(Builder& b, float x0, float x1, float y0, float y1, float z, float facing, float width, float period) {
    float slant = (y1 - y0) * 0.8f;
    for (float x = x0 - slant; x < x1; x += period) {
        Flat band = clipTo({{x, y0}, {x + width, y0}, {x + width + slant, y1}, {x + slant, y1}}, {x0, y0}, {x1, y1});
        if (band.size() < 3) continue;
        std::vector<Vec3> pts;
        for (auto [px, py] : band) pts.push_back({px, py, z});
        b.polygon(pts, {0, 0, facing});
    }
}

// Over the body's box (unit cube): the lower body fills it; the cabin rises
// above it as the vehicle's collider does.
std::vector<ModelPart> car() {
    Maker mk;
    mk.parts.reserve(8);
    const Color glass{0.16f, 0.22f, 0.3f, 1}, trim{0.14f, 0.14f, 0.15f, 1};
    mk.part(true).extrude(Profile{{-0.5f, -0.3f}, {-0.5f, 0.32f}, {-0.44f, 0.5f}, {0.36f, 0.5f}, {0.5f, 0.22f}, {0.5f, -0.3f}}, -0.42f, 0.42f);
    mk.part(false, glass).extrude(Profile{{-0.34f, 0.5f}, {-0.24f, 1.2f}, {0.12f, 1.2f}, {0.3f, 0.5f}}, -0.38f, 0.38f);
    mk.part(true).extrude(Profile{{-0.26f, 1.18f}, {-0.25f, 1.3f}, {0.13f, 1.3f}, {0.15f, 1.18f}}, -0.4f, 0.4f);  // roof
    Builder tr = mk.part(false, trim);
    tr.box({0, -0.36f, 0.5f}, {0.44f, 0.08f, 0.03f});
    tr.box({0, -0.36f, -0.5f}, {0.44f, 0.08f, 0.03f});
    tr.box({0, -0.02f, 0.505f}, {0.22f, 0.08f, 0.01f});  // grille
    Builder head = mk.part(false, {1.0f, 0.95f, 0.7f, 1});
    Builder tail = mk.part(false, {0.9f, 0.1f, 0.1f, 1});
    for (float s : {-1.0f, 1.0f}) {
        head.box({0.3f * s, 0.12f, 0.505f}, {0.1f, 0.07f, 0.01f});
        tail.box({0.3f * s, 0.16f, -0.505f}, {0.08f, 0.08f, 0.01f});
    }
    return mk.parts;
}

// Over a unit sphere (1 across).
std::vector<ModelPart> bomb() {
    Maker mk;
    mk.parts.reserve(5);
    mk.part(true).blob({0, 0, 0}, {0.5f, 0.5f, 0.5f}, 16, 10);
    mk.part(false, {0.9f, 0.15f, 0.1f, 1}).ring({0, 0, 0}, 0.49f, 0.05f, 24, 5);  // the danger band
    Builder metal = mk.part(false, {0.6f, 0.62f, 0.66f, 1});
    metal.tube({0, 0.42f, 0}, {0, 0.6f, 0}, 0.13f, 10);
    mk.part(false, {0.85f, 0.7f, 0.4f, 1}).curve({0, 0.58f, 0}, {0.02f, 0.8f, 0}, {0.18f, 0.84f, 0}, 0.03f, 6, 6);
    mk.part(false, {1.0f, 0.85f, 0.2f, 1}).blob({0.2f, 0.85f, 0}, {0.07f, 0.07f, 0.07f}, 8, 4);  // the spark
    return mk.parts;
}

// Over a unit cylinder (1 across, y -1..1: the face's normal), before the
// disc's turn that stands it up.
std::vector<ModelPart> clock() {
    Maker mk;
    mk.parts.reserve(4);
    mk.part(false, {0.98f, 0.98f, 0.96f, 1}).tube({0, -0.8f, 0}, {0, 0.8f, 0}, 0.42f, 20);
    Builder rim = mk.part(true);
    // The rim: a ring about y, built about x then laid over by swapping axes.
    std::vector<Vec3> loop;
    for (int i = 0; i <= 24; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / 24;
        loop.push_back({0.46f * std::cos(a), 0, 0.46f * std::sin(a)});
    }
    rim.path(loop, 0.07f, 6);
    rim.tube({0, 0, -0.5f}, {0, 0, -0.62f}, 0.07f, 8);  // the crown
    rim.tube({0, 0, -0.62f}, {0, 0, -0.66f}, 0.11f, 8);
    Builder hands = mk.part(false, {0.1f, 0.12f, 0.2f, 1});
    for (float y : {-0.9f, 0.9f}) {
        hands.box({0, y, -0.12f}, {0.025f, 0.1f, 0.13f});
        hands.box({0.09f, y, 0}, {0.1f, 0.1f, 0.025f});
    }
    return mk.parts;
}


// The ramp's deck over its tilted slab (4 x 0.4 x 6): planks in the
// material's colour between steel rails, a steel lip at the top and white
// chevrons pointing up the slope.
std::vector<ModelPart> rampDeck() {
    Maker mk;
    mk.parts.reserve(4);
    Builder planks = mk.part(true);
    for (float z = -2.9f; z < 2.9f; z += 0.26f) planks.box({0, 0.17f, z + 0.11f}, {1.9f, 0.03f, 0.11f});
    mk.part(false, kTimber).box({0, -0.03f, 0}, {1.9f, 0.17f, 3.0f});
    Builder steel = mk.part(false, kSteel);
    for (float s : {-1.0f, 1.0f}) steel.box({s * 1.96f, 0.03f, 0}, {0.05f, 0.23f, 3.0f});
    steel.box({0, 0.21f, 2.94f}, {1.92f, 0.03f, 0.07f});
    Builder paint = mk.part(false, kPaint);
    for (int k = 0; k < 3; ++k) {
        float z = -2.3f + static_cast<float>(k) * 1.0f;
        for (float s : {-1.0f, 1.0f})
            paint.polygon({{s * 1.0f, 0.21f, z}, {0, 0.21f, z + 0.55f}, {0, 0.21f, z + 0.85f}, {s * 1.0f, 0.21f, z + 0.3f}}, {0, 1, 0});
    }
    return mk.inUnits({4, 0.4f, 6});
}

// What holds the ramp up, level with the road under its slope (4 wide,
// 1.75 high, 5.74 long at 17 degrees): timber side panels, a back board and
// steel corner posts and feet.
std::vector<ModelPart> rampFrame() {
    Maker mk;
    mk.parts.reserve(2);
    const float h = 0.875f, l = 2.87f;
    Builder timber = mk.part(false, kTimber);
    for (float s : {-1.0f, 1.0f})
        timber.extrude(Profile{{-l, -h}, {l, -h}, {l, h - 0.06f}}, s > 0 ? 1.84f : -1.9f, s > 0 ? 1.9f : -1.84f);
    timber.box({0, -0.02f, l - 0.04f}, {1.86f, h - 0.06f, 0.03f});
    Builder steel = mk.part(false, kSteel);
    for (float s : {-1.0f, 1.0f}) {
        steel.box({s * 1.87f, -0.03f, l - 0.08f}, {0.06f, h - 0.07f, 0.06f});
        steel.box({s * 1.87f, -h + 0.04f, 0}, {0.07f, 0.04f, l});
        steel.box({s * 1.87f, -h * 0.5f - 0.03f, l * 0.5f}, {0.05f, h * 0.5f - 0.04f, 0.05f});
    }
    return mk.inUnits({4, 2 * h, 2 * l});
}

// A hurdle's stand over its white box (1.2 x 0.9 x 0.4, ground at the bottom):
// two posts on feet and a low rail; the striped board is its bar's model.
std::vector<ModelPart> hurdleStand() {
    Maker mk;
    mk.parts.reserve(2);
    Builder dark = mk.part(false, {0.22f, 0.23f, 0.26f, 1});
    for (float s : {-1.0f, 1.0f}) {
        dark.box({s * 0.56f, 0, 0}, {0.04f, 0.45f, 0.04f});
        dark.box({s * 0.56f, -0.42f, 0}, {0.05f, 0.03f, 0.3f});
    }
    mk.part(true).box({0, -0.15f, 0}, {0.52f, 0.03f, 0.02f});
    return mk.inUnits({1.2f, 0.9f, 0.4f});
}

// The hurdle's board over its stripe (1.2 x 0.2 x 0.42, 0.675 up): blocks
// in the stripe's colour and white, edged dark on top.
std::vector<ModelPart> hurdleBar() {
    Maker mk;
    mk.parts.reserve(3);
    Builder own = mk.part(true);
    Builder white = mk.part(false, kPaint);
    const int blocks = 6;
    const float w = 1.04f / blocks;
    for (int i = 0; i < blocks; ++i) (i % 2 ? white : own).box({-0.52f + w * (static_cast<float>(i) + 0.5f), -0.01f, 0}, {w / 2, 0.19f, 0.03f});
    mk.part(false, {0.22f, 0.23f, 0.26f, 1}).box({0, 0.2f, 0}, {0.53f, 0.025f, 0.04f});
    return mk.inUnits({1.2f, 0.2f, 0.42f});
}

// One of a spinner's two crossed arms (3 x 0.2 x 0.2 along x): blades in the
// material's colour banded black, red weights at the tips; the first arm
// carries the hub. `upright` lays the arm along y for the second box.
std::vector<ModelPart> spinnerArm(bool upright) {
    Maker mk;
    mk.parts.reserve(4);
    Builder blade = mk.part(true);
    Builder bands = mk.part(false, kDark);
    Builder tips = mk.part(false, kSignal);
    for (float s : {-1.0f, 1.0f}) {
        blade.box({s * 0.8f, 0, 0}, {0.58f, 0.12f, 0.04f});
        for (float x : {0.5f, 0.85f, 1.2f}) bands.box({s * x, 0, 0}, {0.06f, 0.125f, 0.045f});
        tips.blob({s * 1.42f, 0, 0}, {0.13f, 0.13f, 0.13f}, 10, 5);
    }
    if (!upright) {
        Builder hub = mk.part(false, kSteel);
        hub.tube({0, 0, -0.12f}, {0, 0, 0.12f}, 0.24f, 12);
        tips.blob({0, 0, -0.13f}, {0.12f, 0.12f, 0.08f}, 10, 5);
    }
    if (upright)
        for (ModelPart& p : mk.parts)
            for (Vertex& v : p.mesh.vertices) {
                std::swap(v.px, v.py);
                std::swap(v.nx, v.ny);
                v.px = -v.px, v.nx = -v.nx;  // a quarter turn about z, so the faces keep their winding
            }
    return mk.inUnits(upright ? Vec3{0.2f, 3, 0.2f} : Vec3{3, 0.2f, 0.2f});
}

// What a spinner turns on (1 x 4 x 1, ground at the bottom): a steel mast
// on a footing with the bearing at the hub's height, behind the arms.
std::vector<ModelPart> spinnerStand() {
    Maker mk;
    mk.parts.reserve(2);
    Builder steel = mk.part(false, kSteel);
    steel.tube({0, -2, 0}, {0, 1.9f, 0}, 0.09f, 10);
    steel.box({0, 2, -0.02f}, {0.16f, 0.16f, 0.14f});
    mk.part(false, kDark).box({0, -1.92f, 0}, {0.35f, 0.08f, 0.35f});
    return mk.inUnits({1, 4, 1});
}

// A road barrier over an obstacle's block (`width` x 1.2 x 1): the body in
// the material's colour with white slanted stripes front and back, on a dark
// plinth under a dark coping.
std::vector<ModelPart> barrier(float width) {
    Maker mk;
    mk.parts.reserve(3);
    const float hw = width / 2;
    mk.part(true).box({0, 0.01f, 0}, {hw - 0.02f, 0.51f, 0.48f});
    Builder white = mk.part(false, kPaint);
    for (float f : {-1.0f, 1.0f}) stripes(white, -hw + 0.06f, hw - 0.06f, -0.4f, 0.42f, f * 0.485f, f, 0.22f, 0.55f);
    Builder dark = mk.part(false, kDark);
    dark.box({0, -0.55f, 0}, {hw, 0.05f, 0.5f});
    dark.box({0, 0.56f, 0}, {hw, 0.04f, 0.5f});
    return mk.inUnits({width, 1.2f, 1});
}

// A close-pass post over its cylinder (0.2 across, 1.2 high): a bollard in
// the material's colour with black bands and a red reflector, on a footing.
std::vector<ModelPart> bollard() {
    Maker mk;
    mk.parts.reserve(4);
    Builder body = mk.part(true);
    body.tube({0, -0.55f, 0}, {0, 0.5f, 0}, 0.09f, 12);
    body.blob({0, 0.5f, 0}, {0.09f, 0.06f, 0.09f}, 12, 4);
    Builder black = mk.part(false, kDark);
    for (float y : {0.05f, 0.25f}) black.tube({0, y, 0}, {0, y + 0.08f, 0}, 0.095f, 12);
    black.tube({0, -0.6f, 0}, {0, -0.54f, 0}, 0.14f, 12);
    mk.part(false, kSignal).tube({0, 0.36f, 0}, {0, 0.44f, 0}, 0.096f, 12);
    return mk.inUnits({0.2f, 0.6f, 0.2f});
}

// The finish gate's and checkpoint's posts over their cylinders (0.3 across,
// 4 high): a column in the gate's colour, banded dark, on a dark footing.
std::vector<ModelPart> gatePost() {
    Maker mk;
    mk.parts.reserve(2);
    mk.part(true).tube({0, -1.8f, 0}, {0, 1.95f, 0}, 0.13f, 12);
    Builder dark = mk.part(false, kDark);
    dark.box({0, -1.88f, 0}, {0.26f, 0.12f, 0.26f});
    for (float y : {-1.2f, 0.9f}) dark.tube({0, y, 0}, {0, y + 0.1f, 0}, 0.14f, 12);
    return mk.inUnits({0.3f, 2, 0.3f});
}

// A gate's banner over its board (10.8 x 0.8 x 0.2) in a dark tube frame: the
// finish chequered black on its colour, the checkpoint with white borders.
std::vector<ModelPart> gateBanner(bool finish) {
    Maker mk;
    mk.parts.reserve(3);
    mk.part(true).box({0, 0, 0}, {5.35f, 0.36f, 0.06f});
    Builder dark = mk.part(false, kDark);
    dark.path({{-5.42f, -0.43f, 0}, {-5.42f, 0.43f, 0}, {5.42f, 0.43f, 0}, {5.42f, -0.43f, 0}, {-5.42f, -0.43f, 0}}, 0.06f, 8);
    Builder mark = mk.part(false, finish ? Color{0.08f, 0.08f, 0.09f, 1} : kPaint);
    for (float f : {-1.0f, 1.0f}) {
        if (finish) {
            const float cell = 0.18f;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 59; ++c)
                    if ((r + c) % 2 == 0) {
                        float x = -5.31f + cell * static_cast<float>(c), y = -0.36f + cell * static_cast<float>(r);
                        mark.polygon({{x, y, f * 0.065f}, {x + cell, y, f * 0.065f}, {x + cell, y + cell, f * 0.065f}, {x, y + cell, f * 0.065f}}, {0, 0, f});
                    }
        } else {
            for (float y : {-0.3f, 0.3f}) mark.box({0, y, f * 0.04f}, {5.35f, 0.04f, 0.03f});
        }
    }
    return mk.inUnits({10.8f, 0.8f, 0.2f});
}

// A clearing zone over its box (12 x 3 x 6, 1 up): a yellow cross-hatched
// box painted on the road.
std::vector<ModelPart> clearingZone() {
    Maker mk;
    mk.parts.reserve(1);
    Builder paint = mk.part(false, {0.98f, 0.8f, 0.15f, 1});
    const float y = -0.985f, hx = 4.6f, hz = 2.9f, line = 0.14f;
    auto strip = [&](Flat poly) {
        Flat c = clipTo(std::move(poly), {-hx, -hz}, {hx, hz});
        if (c.size() < 3) return;
        std::vector<Vec3> pts;
        for (auto [x, z] : c) pts.push_back({x, y, z});
        paint.polygon(pts, {0, 1, 0});
    };
    strip({{-hx, -hz}, {hx, -hz}, {hx, -hz + line}, {-hx, -hz + line}});
    strip({{-hx, hz - line}, {hx, hz - line}, {hx, hz}, {-hx, hz}});
    strip({{-hx, -hz}, {-hx + line, -hz}, {-hx + line, hz}, {-hx, hz}});
    strip({{hx - line, -hz}, {hx, -hz}, {hx, hz}, {hx - line, hz}});
    const float w = line * 1.4f;  // across a 45-degree line
    for (float x = -hx - 2 * hz; x < hx + 2 * hz; x += 1.4f)
        for (float s : {-1.0f, 1.0f}) strip({{x, -hz}, {x + w, -hz}, {x + w + s * 2 * hz, hz}, {x + s * 2 * hz, hz}});
    return mk.inUnits({12, 3, 6});
}

// A horseshoe magnet over its torus (radius 0.5 about y, before the turn
// that stands it up): the bend and legs in the material's colour, steel poles.
std::vector<ModelPart> magnet() {
    Maker mk;
    mk.parts.reserve(2);
    std::vector<Vec3> bend;
    for (int i = 0; i <= 12; ++i) {
        float a = kPi * static_cast<float>(i) / 12;
        bend.push_back({0.28f * std::cos(a), 0, -0.28f * std::sin(a)});
    }
    bend.insert(bend.begin(), {0.28f, 0, 0.22f});
    bend.push_back({-0.28f, 0, 0.22f});
    mk.part(true).path(bend, 0.12f, 10);
    Builder poles = mk.part(false, {0.85f, 0.87f, 0.9f, 1});
    for (float s : {-1.0f, 1.0f}) poles.tube({s * 0.28f, 0, 0.22f}, {s * 0.28f, 0, 0.42f}, 0.125f, 10);
    return mk.parts;
}

// ---- the road's own paint and kerbs, in chunks of kRoadChunk metres
// (box of 1 m about the chunk's middle, on the road's top)

constexpr float kChunk = kRoadChunk, kKerbIn = 4.8f, kKerbOut = 5.1f, kKerbHigh = 0.15f, kPaintY = 0.012f;
constexpr float kStripe = 1.5f;  // a kerb's stripes, each this long

// The kerb along both edges in its material's colour: one strip a side.
std::vector<ModelPart> kerbStrip() {
    Maker mk;
    Builder b = mk.part(true);
    for (float s : {-1.0f, 1.0f})
        b.box({s * (kKerbIn + kKerbOut) / 2, kKerbHigh / 2, 0}, {(kKerbOut - kKerbIn) / 2, kKerbHigh / 2, kChunk / 2});
    return std::move(mk.parts);
}

// Every other stripe of a kerb painted over, a centimetre proud of it: the
// top and the face toward the road (the faces seen from it), or with
// `bothSides` the outer face as well.
void kerbPaint(Builder& b, float xIn, float xOut, float y0, float y1, float z0, float z1, bool bothSides) {
    const float e = 0.01f;
    const float lo = std::min(xIn, xOut) - e, hi = std::max(xIn, xOut) + e, face = xIn < xOut ? lo : hi;
    const float toRoad = xIn < xOut ? -1.0f : 1.0f;
    int i = 0;
    for (float z = z0; z < z1 - 0.01f; z += kStripe, ++i) {
        if (i % 2 == 0) continue;
        float za = z, zb = std::min(z + kStripe, z1);
        b.polygon({{lo, y1 + e, za}, {hi, y1 + e, za}, {hi, y1 + e, zb}, {lo, y1 + e, zb}}, {0, 1, 0});
        for (float x : bothSides ? std::vector<float>{lo, hi} : std::vector<float>{face}) {
            float n = bothSides ? (x == lo ? -1.0f : 1.0f) : toRoad;
            b.polygon({{x, y0, za}, {x, y0, zb}, {x, y1 + e, zb}, {x, y1 + e, za}}, {n, 0, 0});
        }
    }
}

// The kerb's other colour over every other stripe of both edges.
std::vector<ModelPart> kerbStripes() {
    Maker mk;
    Builder b = mk.part(true);
    for (float s : {-1.0f, 1.0f}) kerbPaint(b, s * kKerbIn, s * kKerbOut, 0, kKerbHigh, -kChunk / 2, kChunk / 2, false);
    return std::move(mk.parts);
}

// Dashes down the middle: 3 m of paint every 10 m, 0.12 wide.
std::vector<ModelPart> centreDashes() {
    Maker mk;
    Builder b = mk.part(true);
    for (float z = -kChunk / 2 + 1; z < kChunk / 2; z += 10)
        b.polygon({{-0.06f, kPaintY, z}, {0.06f, kPaintY, z}, {0.06f, kPaintY, z + 3}, {-0.06f, kPaintY, z + 3}}, {0, 1, 0});
    return std::move(mk.parts);
}

// A white post-and-rail fence along both verges.
std::vector<ModelPart> fence() {
    Maker mk;
    Builder b = mk.part(false, kPaint);
    for (float s : {-1.0f, 1.0f}) {
        for (float z = -kChunk / 2 + 2.5f; z < kChunk / 2; z += 5) {
            const float x0 = s * 7.6f - 0.05f, x1 = s * 7.6f + 0.05f, z0 = z - 0.05f, z1 = z + 0.05f;
            // A post's four sides: its top and foot are never seen.
            b.polygon({{x0, 0, z0}, {x0, 0, z1}, {x0, 1, z1}, {x0, 1, z0}}, {-1, 0, 0});
            b.polygon({{x1, 0, z0}, {x1, 0, z1}, {x1, 1, z1}, {x1, 1, z0}}, {1, 0, 0});
            b.polygon({{x0, 0, z0}, {x1, 0, z0}, {x1, 1, z0}, {x0, 1, z0}}, {0, 0, -1});
            b.polygon({{x0, 0, z1}, {x1, 0, z1}, {x1, 1, z1}, {x0, 1, z1}}, {0, 0, 1});
        }
        for (float y : {0.45f, 0.85f}) b.box({s * 7.6f, y, 0}, {0.03f, 0.05f, kChunk / 2});
    }
    return std::move(mk.parts);
}

// Lane dashes over a solid lane line's box (0.15 x 0.02 x 59 on a 60 m
// segment): 3 m of paint every 10 m.
std::vector<ModelPart> laneDashes() {
    Maker mk;
    Builder b = mk.part(true);
    const float l = 59;
    for (float z = -l / 2 + 1; z + 3 <= l / 2; z += 10) b.box({0, 0, z + 1.5f}, {0.075f, 0.01f, 1.5f});
    return mk.inUnits({0.15f, 0.02f, l});
}

// A kerb's box (0.5 x 0.3 x 60) with every other stripe in a darker stone.
std::vector<ModelPart> kerbStones() {
    Maker mk;
    Builder own = mk.part(true);
    own.box({0, 0, 0}, {0.25f, 0.15f, 30});
    Builder dark = mk.part(false, {0.4f, 0.4f, 0.42f, 1});
    kerbPaint(dark, -0.25f, 0.25f, -0.15f, 0.15f, -30, 30, true);
    return mk.inUnits({0.5f, 0.3f, 60});
}

// The finish line across the road (box of 1 m on the road's top): two rows
// of black and white squares.
std::vector<ModelPart> finishLine() {
    Maker mk;
    Builder black = mk.part(false, {0.06f, 0.06f, 0.07f, 1});
    Builder white = mk.part(false, kPaint);
    const int cols = 20;
    const float cell = 2 * kKerbIn / cols;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < cols; ++c) {
            float x = -kKerbIn + cell * static_cast<float>(c), z = -cell + cell * static_cast<float>(r);
            ((r + c) % 2 ? white : black).polygon({{x, kPaintY, z}, {x + cell, kPaintY, z}, {x + cell, kPaintY, z + cell}, {x, kPaintY, z + cell}}, {0, 1, 0});
        }
    return std::move(mk.parts);
}

// The checkpoint's line across the road in its colour, edged white.
std::vector<ModelPart> checkLine() {
    Maker mk;
    mk.part(true).polygon({{-kKerbIn, kPaintY, -0.3f}, {kKerbIn, kPaintY, -0.3f}, {kKerbIn, kPaintY, 0.3f}, {-kKerbIn, kPaintY, 0.3f}}, {0, 1, 0});
    Builder white = mk.part(false, kPaint);
    for (float z : {-0.42f, 0.3f}) white.polygon({{-kKerbIn, kPaintY, z}, {kKerbIn, kPaintY, z}, {kKerbIn, kPaintY, z + 0.12f}, {-kKerbIn, kPaintY, z + 0.12f}}, {0, 1, 0});
    return std::move(mk.parts);
}

// A city street lamp (box of 1 m at its foot): a dark mast 6 m high whose arm
// reaches along +x over the road, a warm lamp under its head.
std::vector<ModelPart> streetLamp() {
    Maker mk;
    Builder dark = mk.part(false, {0.24f, 0.26f, 0.3f, 1});
    dark.box({0, 0.2f, 0}, {0.14f, 0.2f, 0.14f});
    dark.tube({0, 0.3f, 0}, {0, 5.7f, 0}, 0.07f, 8);
    dark.curve({0, 5.6f, 0}, {0, 6.3f, 0}, {1.3f, 6.2f, 0}, 0.05f, 6, 6);
    dark.box({1.55f, 6.17f, 0}, {0.34f, 0.07f, 0.13f});
    mk.part(false, {1.7f, 1.5f, 1.05f, 1}).polygon({{1.25f, 6.095f, -0.1f}, {1.85f, 6.095f, -0.1f}, {1.85f, 6.095f, 0.1f}, {1.25f, 6.095f, 0.1f}}, {0, -1, 0});
    return std::move(mk.parts);
}

// The night's lamp post over its cylinder (0.15 across, 4.4 high): a mast on
// a footing with a collar under the lamp.
std::vector<ModelPart> lampPost() {
    Maker mk;
    Builder dark = mk.part(false, {0.26f, 0.27f, 0.32f, 1});
    dark.tube({0, -2.1f, 0}, {0, 2.3f, 0}, 0.065f, 8);
    dark.box({0, -2.08f, 0}, {0.15f, 0.12f, 0.15f});
    dark.tube({0, 2.0f, 0}, {0, 2.2f, 0}, 0.11f, 8);
    return mk.inUnits({0.15f, 2.2f, 0.15f});
}

// A saguaro over its capsule (0.6 across, 2.6 high): a trunk with a domed
// top and two arms turning up, in the material's colour.
std::vector<ModelPart> cactus() {
    Maker mk;
    Builder b = mk.part(true);
    b.tube({0, -1.3f, 0}, {0, 0.95f, 0}, 0.24f, 10);
    b.blob({0, 0.95f, 0}, {0.24f, 0.2f, 0.24f}, 10, 4);
    b.curve({-0.15f, -0.3f, 0}, {-0.75f, -0.35f, 0}, {-0.66f, 0.45f, 0}, 0.14f, 6, 8);
    b.blob({-0.66f, 0.45f, 0}, {0.14f, 0.12f, 0.14f}, 8, 3);
    b.curve({0.15f, 0.0f, 0}, {0.6f, -0.05f, 0}, {0.55f, 0.6f, 0}, 0.12f, 6, 8);
    b.blob({0.55f, 0.6f, 0}, {0.12f, 0.1f, 0.12f}, 8, 3);
    return mk.inUnits({0.6f, 1.3f, 0.6f});
}

// The bonus road's bunting over a 60 m segment (box of 1 m about its
// middle, on the road's top): white poles either side, and strings of
// pennants in four colours across the road between them.
std::vector<ModelPart> bunting() {
    Maker mk;
    Builder poles = mk.part(true);
    Builder flags[4] = {mk.part(false, {0.95f, 0.2f, 0.25f, 1}), mk.part(false, {1.0f, 0.82f, 0.1f, 1}),
                        mk.part(false, {0.15f, 0.55f, 0.95f, 1}), mk.part(false, {0.2f, 0.8f, 0.35f, 1})};
    const float half = 7.4f, top = 5.2f, sag = 0.7f;
    int k = 0;
    for (float z = -20; z <= 20; z += 20) {
        for (float s : {-1.0f, 1.0f}) poles.tube({s * half, 0, z}, {s * half, top + 0.2f, z}, 0.07f, 8);
        const int n = 18;
        for (int i = 0; i < n; ++i, ++k) {
            float t0 = static_cast<float>(i) / n, t1 = (static_cast<float>(i) + 0.75f) / n;
            auto at = [&](float t) { return Vec3{-half + 2 * half * t, top - sag * 4 * t * (1 - t), z}; };
            Vec3 a = at(t0), b = at(t1), tip = (a + b) * 0.5f + Vec3{0, -0.6f, 0};
            for (float f : {-1.0f, 1.0f}) flags[k % 4].polygon({a, b, tip}, {0, 0, f});
        }
    }
    return std::move(mk.parts);
}

using ModelTable = std::map<std::string, std::vector<ModelPart>, std::less<>>;

const ModelTable& models() {
    static const ModelTable table = {
        {"car", car()},
        {"bomb", bomb()},
        {"clock", clock()},
        {"ramp", rampDeck()},
        {"ramp_frame", rampFrame()},
        {"hurdle", hurdleStand()},
        {"hurdle_bar", hurdleBar()},
        {"spinner_arm", spinnerArm(false)},
        {"spinner_arm_cross", spinnerArm(true)},
        {"spinner_stand", spinnerStand()},
        {"obstacle", barrier(1.5f)},
        {"obstacle_wide", barrier(5)},
        {"post", bollard()},
        {"gate_post", gatePost()},
        {"finish_banner", gateBanner(true)},
        {"checkpoint_banner", gateBanner(false)},
        {"clearing_zone", clearingZone()},
        {"magnet", magnet()},
        {"kerb", kerbStrip()},
        {"kerb_stripes", kerbStripes()},
        {"centre_dashes", centreDashes()},
        {"fence", fence()},
        {"lane_dashes", laneDashes()},
        {"kerb_stones", kerbStones()},
        {"finish_line", finishLine()},
        {"check_line", checkLine()},
        {"street_lamp", streetLamp()},
        {"lamp_post", lampPost()},
        {"cactus", cactus()},
        {"bunting", bunting()},
        {"backdrop_meadow", backdropModel("backdrop_meadow")},
        {"backdrop_city", backdropModel("backdrop_city")},
        {"backdrop_desert", backdropModel("backdrop_desert")},
        {"backdrop_night", backdropModel("backdrop_night")},
        {"sky_night", backdropModel("sky_night")},
    };
    return table;
}

}  // namespace

const std::vector<ModelPart>* objectModel(std::string_view name) {
    auto it = models().find(name);
    return it == models().end() ? nullptr : &it->second;
}

std::vector<std::string_view> objectModelNames() {
    std::vector<std::string_view> names;
    for (const auto& [name, parts] : models()) names.push_back(name);
    return names;
}

bool modelHasStandIn(std::string_view name) {
    static const std::set<std::string_view> props = {"car", "bomb", "clock", "ramp", "hurdle", "hurdle_bar", "spinner_arm",
                                                     "spinner_arm_cross", "obstacle", "obstacle_wide", "post", "gate_post",
                                                     "finish_banner", "checkpoint_banner", "magnet", "cactus", "lamp_post"};
    return props.count(name) > 0;
}

ModelAnchor modelAnchor(std::string_view name) {
    if (name == "spinner_stand") return ModelAnchor::Upright;
    if (name.starts_with("backdrop_")) return ModelAnchor::Repeating;
    if (name.starts_with("sky_")) return ModelAnchor::Sky;
    return ModelAnchor::Object;
}

}  // namespace vr::render
