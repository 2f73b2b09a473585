#include "render/rider_figure.hpp"

#include <algorithm>
#include <cmath>

namespace vr::render {
namespace {

using visual::PrimitiveShape;

// A capsule (or cylinder) from a to b, `width` across.
FigurePart limb(Vec3 a, Vec3 b, float width, BodyPaint paint, PrimitiveShape shape = PrimitiveShape::Capsule) {
    Vec3 d = b - a;
    float len = std::max(d.magnitude(), 1e-4f);
    Quat r = Quat::fromToRotation(Vec3::up(), d / len);
    return {shape, Mat4::trs((a + b) * 0.5f, r, {width, len / 2, width}), paint};
}

FigurePart ball(Vec3 c, Vec3 size, BodyPaint paint, Quat r = Quat::identity()) {
    return {PrimitiveShape::Sphere, Mat4::trs(c, r, size), paint};
}

// The knee of a two-bone leg from hip to foot, bending forward.
Vec3 knee(Vec3 hip, Vec3 foot, float thigh, float shin) {
    Vec3 d = foot - hip;
    float dist = std::clamp(d.magnitude(), 0.05f, thigh + shin - 1e-3f);
    Vec3 dir = d.magnitude() > 1e-5f ? d / d.magnitude() : Vec3::down();
    float a = (thigh * thigh - shin * shin + dist * dist) / (2 * dist);
    float h = std::sqrt(std::max(0.0f, thigh * thigh - a * a));
    Vec3 bend{0, dir.z, -dir.y};
    if (bend.sqrMagnitude() < 1e-8f) bend = Vec3::forward();
    bend = bend.normalized();
    if (bend.z < 0) bend = -bend;
    return hip + dir * a + bend * h;
}

float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}
// 0 -> 1 -> 0 over the clip, easing in and out.
float bump(float t) { return std::sin(std::clamp(t, 0.0f, 1.0f) * kPi); }

}  // namespace

Vec3 figureCrankCentre() { return {0, -1.08f, 0.18f}; }

Color bodyColor(BodyPaint p) {
    switch (p) {
        case BodyPaint::Shirt: return {0.2f, 0.4f, 0.8f, 1};
        case BodyPaint::Skin: return {0.94f, 0.75f, 0.6f, 1};
        case BodyPaint::Shorts: return {0.14f, 0.14f, 0.18f, 1};
        case BodyPaint::Shoes: return {0.08f, 0.08f, 0.08f, 1};
        case BodyPaint::Helmet: return {1, 0.8f, 0.12f, 1};
        case BodyPaint::Forearm:
        case BodyPaint::Shin: return bodyColor(BodyPaint::Skin);
    }
    return Color::white();
}

const RiderLook& riderLook(int kind) {
    static const RiderLook looks[kRiderKinds] = {
        // club rider: red jersey, white helmet
        {{0.86f, 0.18f, 0.16f, 1}, {0.1f, 0.1f, 0.12f, 1}, {0.96f, 0.96f, 0.96f, 1}, {0.94f, 0.75f, 0.6f, 1}, {0.95f, 0.95f, 0.95f, 1}, false, false, 1.0f},
        // trail rider: green long sleeves, baggy brown shorts, orange helmet, broad
        {{0.2f, 0.62f, 0.3f, 1}, {0.45f, 0.32f, 0.2f, 1}, {1.0f, 0.5f, 0.1f, 1}, {0.86f, 0.64f, 0.48f, 1}, {0.2f, 0.2f, 0.22f, 1}, true, false, 1.15f},
        // BMX kid: blue, black helmet, slight
        {{0.18f, 0.48f, 0.95f, 1}, {0.35f, 0.36f, 0.4f, 1}, {0.1f, 0.1f, 0.12f, 1}, {0.98f, 0.82f, 0.68f, 1}, {0.9f, 0.2f, 0.2f, 1}, false, true, 0.88f},
        // commuter: white shirt, navy trousers, sky-blue helmet
        {{0.95f, 0.95f, 0.92f, 1}, {0.14f, 0.18f, 0.35f, 1}, {0.45f, 0.75f, 1.0f, 1}, {0.62f, 0.42f, 0.3f, 1}, {0.35f, 0.22f, 0.12f, 1}, true, true, 1.0f},
        // pro racer: yellow jersey, black shorts, black aero helmet, lean
        {{1.0f, 0.84f, 0.1f, 1}, {0.08f, 0.08f, 0.1f, 1}, {0.12f, 0.12f, 0.14f, 1}, {0.45f, 0.3f, 0.22f, 1}, {0.1f, 0.1f, 0.1f, 1}, false, false, 0.94f},
    };
    return looks[std::clamp(kind, 0, kRiderKinds - 1)];
}

int riderKindOf(std::string_view texture) {
    constexpr std::string_view prefix = "rider_";
    if (texture.substr(0, prefix.size()) != prefix || texture.size() == prefix.size()) return -1;
    int n = 0;
    for (char c : texture.substr(prefix.size())) {
        if (c < '0' || c > '9') return -1;
        n = std::min(n * 10 + (c - '0'), 1000000);
    }
    return n % kRiderKinds;
}

Color lookColor(const RiderLook& l, BodyPaint p) {
    switch (p) {
        case BodyPaint::Shirt: return l.jersey;
        case BodyPaint::Skin: return l.skin;
        case BodyPaint::Shorts: return l.shorts;
        case BodyPaint::Shoes: return l.shoes;
        case BodyPaint::Helmet: return l.helmet;
        case BodyPaint::Forearm: return l.longSleeves ? l.jersey : l.skin;
        case BodyPaint::Shin: return l.longLegs ? l.shorts : l.skin;
    }
    return Color::white();
}

const std::vector<std::string_view>& riderTriggers() {
    static const std::vector<std::string_view> names{"bunnyHop", "manual", "backflip360", "rightflip180", "crash", "restart"};
    return names;
}

bool stuntPose(std::string_view clip, float s, RiderPose& pose) {
    if (clip == "bunnyHop") {
        // Crouch, then spring up off the pedals.
        constexpr float kLen = 0.6f;
        if (s > kLen) return false;
        float t = s / kLen;
        pose.crouch = t < 0.25f   ? 0.15f * smooth(t / 0.25f)
                      : t < 0.55f ? 0.15f - 0.35f * smooth((t - 0.25f) / 0.3f)
                                  : -0.2f * (1 - smooth((t - 0.55f) / 0.45f));
        pose.pitch = 0.7f + 0.25f * bump(t);
        return true;
    }
    if (clip == "manual") {
        // Weight back, arms straight, front wheel up.
        constexpr float kLen = 1.2f;
        if (s > kLen) return false;
        float w = bump(s / kLen);
        pose.pitch = 0.7f - 0.6f * std::min(1.0f, w * 1.6f);
        pose.crouch = 0.05f * w;
        return true;
    }
    if (clip == "backflip360") {
        // Tucked tight while the bicycle turns over.
        constexpr float kLen = 1.0f;
        if (s > kLen) return false;
        float w = std::min(1.0f, bump(s / kLen) * 1.5f);
        pose.pitch = 0.7f + 0.6f * w;
        pose.crouch = 0.2f * w;
        pose.armReach = 1 - 0.35f * w;
        return true;
    }
    if (clip == "rightflip180") {
        // Upper body swung round into the half turn.
        constexpr float kLen = 0.8f;
        if (s > kLen) return false;
        float w = bump(s / kLen);
        pose.twist = 0.6f * w;
        pose.lean = std::clamp(pose.lean + 0.6f * w, -1.0f, 1.0f);
        return true;
    }
    return false;
}

void buildFigure(const RiderPose& pose, std::vector<FigurePart>& out) {
    out.clear();
    if (pose.sprawl) {
        // Flat on the ground, face up, arms and legs thrown out.
        Vec3 hip{0, -0.85f, -0.3f}, neck{0, -0.85f, 0.55f};
        out.push_back(limb(hip, neck, 0.34f, BodyPaint::Shirt));
        out.push_back(ball(neck + Vec3{0, 0.02f, 0.22f}, {0.34f, 0.34f, 0.36f}, BodyPaint::Skin));
        out.push_back(ball(neck + Vec3{0, 0.06f, 0.25f}, {0.38f, 0.3f, 0.4f}, BodyPaint::Helmet));
        for (float s : {-1.0f, 1.0f}) {
            Vec3 shoulder = neck + Vec3{0.2f * s, 0, -0.05f};
            out.push_back(limb(shoulder, shoulder + Vec3{0.55f * s, 0.02f, 0.3f}, 0.12f, BodyPaint::Forearm));
            Vec3 h = hip + Vec3{0.1f * s, 0, 0};
            Vec3 k = h + Vec3{0.25f * s, 0.05f, -0.45f};
            out.push_back(limb(h, k, 0.17f, BodyPaint::Shorts));
            out.push_back(limb(k, k + Vec3{0.12f * s, -0.02f, -0.5f}, 0.13f, BodyPaint::Shin));
        }
        return;
    }
    // Riding: seated with the feet on the crank, hands on the bars.
    constexpr float kThigh = 0.55f, kShin = 0.58f, kTorso = 0.85f, kPedalRadius = 0.2f;
    const Vec3 crankCentre = figureCrankCentre();
    Quat roll = Quat::angleAxis(-pose.lean * 18.0f, Vec3::forward());  // lean to the right rolls clockwise seen from behind
    Vec3 hipC = Vec3{0, -0.38f - pose.crouch, -0.15f};
    auto place = [&](Vec3 p) { return roll * (p - crankCentre) + crankCentre; };  // the body leans about the crank
    Quat spine = Quat::angleAxis(pose.twist * kRad2Deg, Vec3::up()) * Quat::angleAxis(pose.pitch * kRad2Deg, Vec3::right());
    Vec3 neck = hipC + spine * Vec3{0, kTorso, 0};
    out.push_back(limb(place(hipC), place(neck), 0.34f, BodyPaint::Shirt));
    Vec3 headC = neck + spine * Vec3{0, 0.24f, 0.08f};
    out.push_back(ball(place(headC), {0.34f, 0.36f, 0.34f}, BodyPaint::Skin));
    out.push_back(ball(place(headC + spine * Vec3{0, 0.06f, -0.02f}), {0.38f, 0.28f, 0.42f}, BodyPaint::Helmet, roll * spine));
    for (float s : {-1.0f, 1.0f}) {
        // Arms from the shoulders to the grips, elbows slightly out.
        Vec3 shoulder = neck + spine * Vec3{0.2f * s, -0.05f, 0};
        Vec3 grip = Vec3{0.24f * s, -0.33f, 0.74f};  // on the bar of a bicycle the figure sits on
        grip = shoulder + (grip - shoulder) * pose.armReach;
        Vec3 elbow = (shoulder + grip) * 0.5f + Vec3{0.06f * s, 0.04f, 0};
        out.push_back(limb(place(shoulder), place(elbow), 0.13f, BodyPaint::Shirt));
        out.push_back(limb(place(elbow), place(grip), 0.1f, BodyPaint::Forearm));
        out.push_back(ball(place(grip), {0.1f, 0.1f, 0.1f}, BodyPaint::Shoes));  // gloves
        // Legs: the feet ride the pedals on opposite sides of the crank.
        float a = pose.crank + (s < 0 ? 0.0f : kPi);
        Vec3 foot = crankCentre + Vec3{0.13f * s, -std::cos(a) * kPedalRadius, std::sin(a) * kPedalRadius};
        Vec3 hip = hipC + Vec3{0.11f * s, 0, 0};
        Vec3 k = knee(hip, foot, kThigh, kShin);
        out.push_back(limb(place(hip), place(k), 0.18f, BodyPaint::Shorts));
        out.push_back(limb(place(k), place(foot), 0.13f, BodyPaint::Shin));
        out.push_back({PrimitiveShape::Box, Mat4::trs(place(foot + Vec3{0, -0.03f, 0.05f}), roll, {0.1f, 0.07f, 0.24f}), BodyPaint::Shoes});
    }
}

}  // namespace vr::render
