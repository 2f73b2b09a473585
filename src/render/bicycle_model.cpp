#include "render/bicycle_model.hpp"
#include "render/model_builder.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace vr::render {
namespace {

// ---------------------------------------------------------------- the kinds

const std::array<BicycleKind, kBicycleKinds> kKinds = {{
    {"road", 0.35f, 0.022f, 0.018f, {0.86f, 0.14f, 0.14f, 1}, {0.95f, 0.95f, 0.95f, 1}},
    {"mountain", 0.35f, 0.048f, 0.024f, {0.98f, 0.52f, 0.1f, 1}, {0.15f, 0.15f, 0.17f, 1}},
    {"bmx", 0.27f, 0.04f, 0.022f, {0.16f, 0.46f, 0.95f, 1}, {0.95f, 0.85f, 0.15f, 1}},
    {"city", 0.35f, 0.032f, 0.02f, {0.93f, 0.88f, 0.7f, 1}, {0.5f, 0.3f, 0.15f, 1}},
    {"racer", 0.35f, 0.02f, 0.02f, {0.12f, 0.12f, 0.14f, 1}, {1.0f, 0.82f, 0.1f, 1}},
}};

// Fixed points of every frame, bicycle space (origin at the body, y up, z
// forward): where the rider sits, holds and pedals, and the axles of the
// standard wheel as the body carries them.
constexpr Vec3 kBB{0, -0.55f, 0};
constexpr Vec3 kRearAxle{0, -0.65f, -0.55f};
constexpr Vec3 kFrontAxle{0, -0.75f, 0.54f};
constexpr Vec3 kHeadTop{0, -0.05f, 0.4f};
constexpr Vec3 kHeadBottom{0, -0.22f, 0.45f};
constexpr Vec3 kSaddle{0, -0.08f, -0.22f};
constexpr Vec3 kBar{0, 0.05f, 0.47f};

Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
Vec3 side(Vec3 p, float x) { return {p.x + x, p.y, p.z}; }

using Pieces = std::array<MeshData, static_cast<size_t>(BikePaint::Count)>;

// Builds a piece in full (the player's bicycle) or coarse (the ghost's):
// about half the segments, tubes left open at the ends, no spokes and no
// slivers, which nobody sees in a see-through bicycle but software GL pays for.
struct Shaper {
    Builder b;
    bool coarse;
    int fewer(int n, int least) const { return coarse ? std::max(least, (n + 1) / 2) : n; }
    void tube(Vec3 a, Vec3 c, float r, int sides = 8) { b.tube(a, c, r, fewer(sides, 4), !coarse); }
    void curve(Vec3 a, Vec3 m, Vec3 c, float r, int steps = 8, int sides = 8) {
        b.curve(a, m, c, r, fewer(steps, 3), fewer(sides, 4), !coarse);
    }
    void path(const std::vector<Vec3>& pts, float r, int sides = 8) { b.path(pts, r, fewer(sides, 4), !coarse); }
    void ring(Vec3 c, float radius, float r, int segments, int sides, float a0 = 0, float a1 = 2 * kPi, float squashX = 1) {
        b.ring(c, radius, r, fewer(segments, 6), fewer(sides, 3), a0, a1, squashX);
    }
    void blob(Vec3 c, Vec3 radii, int segments = 12, int rings = 6) { b.blob(c, radii, fewer(segments, 6), fewer(rings, 3)); }
    void box(Vec3 c, Vec3 h) { b.box(c, h); }
};

void frame(int kind, const BicycleKind& k, bool coarse, Pieces& out) {
    Shaper paint{{out[0]}, coarse}, dark{{out[1]}, coarse}, metal{{out[2]}, coarse}, accent{{out[3]}, coarse};
    float drop = bicycleWheelDrop(kind);
    Vec3 ra = kRearAxle - Vec3{0, drop, 0};
    float t = k.tube;
    Vec3 seatTop = kind == 1 ? Vec3{0, -0.26f, -0.17f} : kind == 2 ? Vec3{0, -0.32f, -0.14f} : Vec3{0, -0.15f, -0.2f};
    Vec3 headTop = kind == 2 ? Vec3{0, -0.1f, 0.4f} : kHeadTop;
    // The main triangle.
    paint.tube(kBB, seatTop + Vec3{0, 0.02f, 0}, t);
    if (kind == 3) {
        // Step-through: two low curved tubes instead of a top tube.
        paint.curve(kHeadBottom, {0, -0.5f, 0.3f}, kBB + Vec3{0, 0.02f, 0.03f}, t * 1.2f);
        paint.curve(lerp(headTop, kHeadBottom, 0.35f), {0, -0.38f, 0.2f}, lerp(kBB, seatTop, 0.45f), t);
    } else {
        paint.tube(seatTop, headTop, t);
        paint.tube(kBB, kHeadBottom, kind == 4 ? t * 1.35f : t * 1.15f);
    }
    paint.tube(headTop + Vec3{0, 0.02f, -0.005f}, kHeadBottom - Vec3{0, 0.03f, -0.007f}, t * 1.3f);  // head tube
    for (float s : {-1.0f, 1.0f}) {
        paint.tube(side(kBB, 0.02f * s), side(ra, 0.05f * s), t * 0.65f);                       // chain stays
        paint.tube(side(seatTop - Vec3{0, 0.02f, 0}, 0.02f * s), side(ra, 0.05f * s), t * 0.6f);  // seat stays
    }
    if (kind == 2) paint.tube(lerp(kBB, kHeadBottom, 0.2f), lerp(seatTop, headTop, 0.25f), t * 0.7f);  // BMX gusset
    // Seat post and saddle.
    metal.tube(seatTop, kSaddle - Vec3{0, 0.02f, 0}, 0.013f);
    Shaper& saddle = kind == 3 || kind == 0 ? accent : dark;
    saddle.blob(kSaddle + Vec3{0, 0, -0.02f}, {kind == 3 ? 0.1f : 0.07f, 0.028f, 0.1f});
    saddle.blob(kSaddle + Vec3{0, 0, 0.09f}, {0.025f, 0.022f, 0.07f});
    // Drive side: rear cog and the chain to the chainring.
    metal.ring(side(ra, 0.065f), 0.045f, 0.006f, 12, 4);
    dark.tube(side(kBB + Vec3{0, 0.1f, 0}, 0.07f), side(ra + Vec3{0, 0.045f, 0}, 0.065f), 0.006f, 4);
    dark.tube(side(kBB - Vec3{0, 0.1f, 0}, 0.07f), side(ra - Vec3{0, 0.045f, 0}, 0.065f), 0.006f, 4);
    // City bicycles keep their fenders and a rack; the rear fender is on the frame.
    if (kind == 3) {
        accent.ring(ra, k.wheelRadius + 0.03f, 0.012f, 14, 4, kPi * 0.45f, kPi * 1.55f, 3);
        metal.tube(seatTop + Vec3{0, -0.01f, -0.02f}, ra + Vec3{0, k.wheelRadius + 0.06f, 0.05f}, 0.008f, 4);
        metal.box(ra + Vec3{0, k.wheelRadius + 0.07f, 0.0f}, {0.07f, 0.008f, 0.16f});
    }
}

void front(int kind, const BicycleKind& k, bool coarse, Pieces& out) {
    Shaper paint{{out[0]}, coarse}, dark{{out[1]}, coarse}, metal{{out[2]}, coarse}, accent{{out[3]}, coarse};
    float drop = bicycleWheelDrop(kind);
    Vec3 fa = kFrontAxle - Vec3{0, drop, 0};
    Vec3 headTop = kind == 2 ? Vec3{0, -0.1f, 0.4f} : kHeadTop;
    // Fork: crown under the head tube, blades to the axle.
    Vec3 crown = kHeadBottom - Vec3{0, 0.03f, -0.007f};
    if (kind == 1) {
        // Suspension fork: thick stanchions into painted lowers.
        for (float s : {-1.0f, 1.0f}) {
            Vec3 top = side(crown, 0.06f * s), mid = side(lerp(crown, fa, 0.5f), 0.06f * s);
            metal.tube(top, mid, 0.018f);
            dark.tube(mid, side(fa, 0.06f * s), 0.024f);
        }
        dark.tube(side(crown, -0.07f), side(crown, 0.07f), 0.022f);
    } else {
        Shaper& blades = kind == 4 ? accent : paint;
        for (float s : {-1.0f, 1.0f}) blades.curve(side(crown, 0.045f * s), side(lerp(crown, fa, 0.6f), 0.05f * s), side(fa + Vec3{0, 0, 0.03f}, 0.05f * s), 0.014f, 5, 6);
        blades.tube(side(crown, -0.05f), side(crown, 0.05f), 0.016f);
    }
    // Stem and bar.
    metal.tube(headTop, headTop + Vec3{0, 0.06f, 0}, 0.016f);
    Vec3 stemEnd = kBar + Vec3{0, -0.01f, 0};
    metal.tube(headTop + Vec3{0, 0.05f, 0}, stemEnd, 0.015f);
    switch (kind) {
        case 0: {  // drop bar with white tape
            metal.tube(side(kBar, -0.19f), side(kBar, 0.19f), 0.012f);
            for (float s : {-1.0f, 1.0f}) {
                Vec3 a = side(kBar, 0.19f * s);
                accent.path({a, a + Vec3{0, 0.0f, 0.07f}, a + Vec3{0, -0.05f, 0.11f}, a + Vec3{0, -0.12f, 0.08f}, a + Vec3{0, -0.14f, 0.0f}}, 0.014f, 6);
                dark.blob(a + Vec3{0, 0.03f, 0.08f}, {0.016f, 0.03f, 0.02f}, 8, 4);  // brake hood
            }
            break;
        }
        case 1:  // wide flat bar with grips
            metal.tube(side(kBar, -0.32f), side(kBar, 0.32f), 0.013f);
            for (float s : {-1.0f, 1.0f}) dark.tube(side(kBar, 0.22f * s), side(kBar, 0.33f * s), 0.019f, 8);
            break;
        case 2: {  // riser bar with a cross brace
            Vec3 low = kBar + Vec3{0, -0.03f, 0};
            for (float s : {-1.0f, 1.0f}) {
                metal.path({side(low, 0.06f * s), side(low + Vec3{0, 0.12f, -0.01f}, 0.2f * s), side(low + Vec3{0, 0.14f, -0.02f}, 0.27f * s)}, 0.013f, 6);
                dark.tube(side(low + Vec3{0, 0.14f, -0.02f}, 0.2f * s), side(low + Vec3{0, 0.145f, -0.02f}, 0.28f * s), 0.019f, 8);
            }
            metal.tube(side(low, -0.06f), side(low, 0.06f), 0.013f);
            metal.tube(side(low + Vec3{0, 0.08f, -0.005f}, -0.15f), side(low + Vec3{0, 0.08f, -0.005f}, 0.15f), 0.01f);
            break;
        }
        case 3: {  // swept-back bar, front fender and a basket
            for (float s : {-1.0f, 1.0f}) {
                metal.path({kBar, side(kBar + Vec3{0, 0.01f, 0.02f}, 0.14f * s), side(kBar + Vec3{0, 0.02f, -0.06f}, 0.24f * s)}, 0.012f, 6);
                accent.tube(side(kBar + Vec3{0, 0.02f, -0.06f}, 0.2f * s), side(kBar + Vec3{0, 0.02f, -0.1f}, 0.26f * s), 0.019f, 8);
            }
            accent.ring(fa, k.wheelRadius + 0.03f, 0.012f, 12, 4, -kPi * 0.1f, kPi * 0.85f, 3);
            Vec3 basket = kBar + Vec3{0, -0.12f, 0.17f};
            accent.box(basket + Vec3{0, -0.1f, 0}, {0.16f, 0.012f, 0.12f});
            for (float s : {-1.0f, 1.0f}) {
                accent.box(basket + Vec3{0.16f * s, 0, 0}, {0.01f, 0.1f, 0.12f});
                accent.box(basket + Vec3{0, 0, 0.12f * s}, {0.16f, 0.1f, 0.01f});
            }
            break;
        }
        default: {  // racer: bullhorns and aero extensions
            for (float s : {-1.0f, 1.0f}) {
                metal.path({side(kBar, 0.03f * s), side(kBar, 0.18f * s), side(kBar + Vec3{0, 0.02f, 0.07f}, 0.2f * s), side(kBar + Vec3{0, 0.06f, 0.12f}, 0.2f * s)},
                           0.013f, 6);
                accent.tube(side(kBar + Vec3{0, 0.04f, -0.04f}, 0.06f * s), side(kBar + Vec3{0, 0.05f, 0.22f}, 0.06f * s), 0.011f, 6);
                dark.box(side(kBar + Vec3{0, 0.05f, 0.0f}, 0.06f * s), {0.03f, 0.012f, 0.05f});
            }
            break;
        }
    }
}

void wheel(int kind, const BicycleKind& k, bool coarse, Pieces& out) {
    Shaper dark{{out[1]}, coarse}, metal{{out[2]}, coarse}, accent{{out[3]}, coarse};
    Vec3 c{0, -bicycleWheelDrop(kind), 0};
    float r = k.wheelRadius, tyre = k.tyre;
    float rim = r - 2 * tyre;
    // The ghost's tyre and rim keep more of their segments than the rest:
    // their outline is what reads as a wheel. A plain metal rim inside the
    // tyre it does without.
    const int tyreRound = coarse ? 16 : 28, rimRound = coarse ? 16 : 24, tyreSides = coarse ? 3 : 6, rimSides = coarse ? 3 : 4;
    dark.b.ring(c, r - tyre, tyre, tyreRound, tyreSides);
    if (kind == 4) accent.b.ring(c, rim - 0.025f, 0.03f, rimRound, rimSides, 0, 2 * kPi, 0.45f);  // deep aero rim
    else if (kind == 2) accent.b.ring(c, rim, 0.012f, rimRound, rimSides);
    else if (!coarse) metal.ring(c, rim, 0.011f, 24, 4);
    metal.tube(c + Vec3{-0.05f, 0, 0}, c + Vec3{0.05f, 0, 0}, 0.022f, 8);
    int spokes = coarse ? 0 : kind == 4 ? 12 : kind == 2 ? 24 : 20;
    float inner = kind == 4 ? rim - 0.05f : rim;
    for (int i = 0; i < spokes; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(spokes);
        float s = i % 2 ? 1.0f : -1.0f;
        // Laced: each spoke leaves the hub a little ahead of where it meets the rim.
        float h = a + (kind == 4 ? 0 : 0.35f * s);
        Vec3 hub = c + Vec3{0.035f * s, 0.02f * std::sin(h), 0.02f * std::cos(h)};
        Vec3 end = c + Vec3{0.004f * s, inner * std::sin(a), inner * std::cos(a)};
        metal.tube(hub, end, 0.0035f, 3);
    }
}

void crank(int kind, const BicycleKind&, bool coarse, Pieces& out) {
    Shaper dark{{out[1]}, coarse}, metal{{out[2]}, coarse};
    (void)kind;
    metal.tube({-0.08f, 0, 0}, {0.08f, 0, 0}, 0.018f, 8);
    // Arms as the pedal objects sit: left up, right down at rest.
    metal.tube({-0.08f, 0, 0}, {-0.1f, 0.17f, 0}, 0.012f, 6);
    metal.tube({0.08f, 0, 0}, {0.1f, -0.17f, 0}, 0.012f, 6);
    metal.ring({0.07f, 0, 0}, 0.1f, 0.008f, 24, 4);
    for (int i = 0; i < 4; ++i) {
        float a = static_cast<float>(i) * kPi / 2 + 0.4f;
        metal.tube({0.07f, 0, 0}, {0.07f, 0.1f * std::sin(a), 0.1f * std::cos(a)}, 0.008f, 4);
    }
    // Pedals: round blocks about the crank's axis, so they read the same at every angle.
    dark.tube({-0.1f, 0.17f, 0}, {-0.2f, 0.17f, 0}, 0.024f, 6);
    dark.tube({0.1f, -0.17f, 0}, {0.2f, -0.17f, 0}, 0.024f, 6);
}

}  // namespace

const BicycleKind& bicycleKind(int kind) { return kKinds[static_cast<size_t>(std::clamp(kind, 0, kBicycleKinds - 1))]; }

int bicycleKindOf(std::string_view texture) {
    constexpr std::string_view prefix = "bicycle_";
    if (texture.substr(0, prefix.size()) != prefix) return -1;
    int n = 0;
    std::string_view digits = texture.substr(prefix.size());
    if (digits.empty()) return -1;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        n = std::min(n * 10 + (c - '0'), 1000000);
    }
    return n % kBicycleKinds;
}

float bicycleWheelDrop(int kind) { return kKinds[0].wheelRadius - bicycleKind(kind).wheelRadius; }

Vec3 bicycleSteerPivot() { return kHeadTop; }
Vec3 bicycleSteerAxis() { return (kHeadTop - kHeadBottom).normalized(); }

Color bicyclePaint(int kind, BikePaint paint) {
    const BicycleKind& k = bicycleKind(kind);
    switch (paint) {
        case BikePaint::Paint: return k.paint;
        case BikePaint::Dark: return {0.09f, 0.09f, 0.1f, 1};
        case BikePaint::Metal: return {0.72f, 0.74f, 0.78f, 1};
        case BikePaint::Accent: return k.accent;
        case BikePaint::Count: break;
    }
    return Color::white();
}

const MeshData& bicyclePiece(int kind, BikePiece piece, BikePaint paint, bool coarse) {
    static std::array<std::array<std::array<Pieces, 4>, kBicycleKinds>, 2> cache;
    static std::array<std::array<std::array<bool, 4>, kBicycleKinds>, 2> built{};
    kind = std::clamp(kind, 0, kBicycleKinds - 1);
    auto p = static_cast<size_t>(piece);
    Pieces& ps = cache[coarse][static_cast<size_t>(kind)][p];
    if (!built[coarse][static_cast<size_t>(kind)][p]) {
        built[coarse][static_cast<size_t>(kind)][p] = true;
        const BicycleKind& k = bicycleKind(kind);
        switch (piece) {
            case BikePiece::Frame: frame(kind, k, coarse, ps); break;
            case BikePiece::Front: front(kind, k, coarse, ps); break;
            case BikePiece::Wheel: wheel(kind, k, coarse, ps); break;
            case BikePiece::Crank: crank(kind, k, coarse, ps); break;
        }
        if (coarse)
            for (MeshData& m : ps) m = withoutSlivers(std::move(m));
    }
    return ps[static_cast<size_t>(paint)];
}

}  // namespace vr::render
