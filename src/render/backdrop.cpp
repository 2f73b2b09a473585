#include "render/backdrop.hpp"

#include <cmath>
#include <cstdint>

#include "render/model_maker.hpp"

namespace vr::render {
namespace {

constexpr float kP = kBackdropRepeat;
// Drawn from one repeat behind the eye to past the far plane ahead, near
// repeats first and each place's parts nearest first, so the depth test
// spares the pixels behind.
constexpr float kFrom = -kP, kTo = 4 * kP;
// Small things (trees, barns, rocks, windows) only where the fog leaves them
// showing: from half a repeat behind to 500 m past the eye's furthest place.
constexpr float kDetailFrom = -kP / 2, kDetailTo = kP + 500;
bool detailAt(float z) { return z > kDetailFrom && z < kDetailTo; }
constexpr float kGroundReach = 420;   // where the ground ends, deep in the fog
constexpr float kGroundInside = 29;   // the verges' own ground covers the rest

// The same every launch: a hash of the index to 0..1.
float rnd(uint32_t i) {
    i ^= i >> 16;
    i *= 0x7feb352dU;
    i ^= i >> 15;
    i *= 0x846ca68bU;
    i ^= i >> 16;
    return static_cast<float>(i & 0xffffff) / static_cast<float>(0xffffff);
}

// A height along the road that repeats every kP: a few whole waves.
float wave(float z, float base, float a1, int k1, float a2, int k2, float phase) {
    float t = 2 * kPi * z / kP;
    return base + a1 * std::sin(t * static_cast<float>(k1) + phase) + a2 * std::sin(t * static_cast<float>(k2) + 2.3f * phase);
}

// The ground from the verges out to the fog, either side of the road, just
// under the verges' top so they win where both are.
void ground(Builder b) {
    for (float s : {-1.0f, 1.0f}) {
        float x0 = s * kGroundInside, x1 = s * kGroundReach;
        b.polygon({{x0, -0.05f, kFrom}, {x1, -0.05f, kFrom}, {x1, -0.05f, kTo}, {x0, -0.05f, kTo}}, {0, 1, 0});
    }
}

// A range of hills on side `s`: a slope facing the road from its foot at
// `foot` to the crest at `crest`, the crest's height `h(z)`.
template <class H>
void range(Builder& b, float s, float foot, float crest, float step, H h) {
    auto start = static_cast<uint16_t>(b.m.vertices.size());
    int cols = static_cast<int>((kTo - kFrom) / step);
    for (int r = 0; r <= 1; ++r)
        for (int c = 0; c <= cols; ++c) {
            float z = kFrom + step * static_cast<float>(c), top = h(z);
            Vec3 n = Vec3{-s * top, crest - foot, 0}.normalized();
            b.push({s * (r ? crest : foot), r ? top : -0.2f, z}, n, 0, 0);
        }
    b.cells(start, cols, 1);
}

// A block with a flat top `top` high on the ground, its top `taper` times its
// base (a mesa when under 1), seen from every side but below.
void block(Builder& b, Vec3 c, float hx, float hz, float top, float taper = 1) {
    float tx = hx * taper, tz = hz * taper;
    Vec3 lo[4] = {{c.x - hx, c.y, c.z - hz}, {c.x + hx, c.y, c.z - hz}, {c.x + hx, c.y, c.z + hz}, {c.x - hx, c.y, c.z + hz}};
    Vec3 hi[4] = {{c.x - tx, c.y + top, c.z - tz}, {c.x + tx, c.y + top, c.z - tz}, {c.x + tx, c.y + top, c.z + tz}, {c.x - tx, c.y + top, c.z + tz}};
    b.polygon({hi[0], hi[1], hi[2], hi[3]}, {0, 1, 0});
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        Vec3 mid = (lo[i] + lo[j]) * 0.5f - Vec3{c.x, c.y, c.z};
        Vec3 n = Vec3::cross(lo[j] - lo[i], hi[i] - lo[i]).normalized();
        if (Vec3::dot(n, mid) < 0) n = -n;
        b.polygon({lo[i], lo[j], hi[j], hi[i]}, n);
    }
}

// Windows on the face of a block that looks at the road: rows of small
// panes, each lit when `lit` says so.
template <class Lit>
void windows(Builder& b, float faceX, float facing, float z0, float z1, float y0, float y1, Lit lit) {
    const float w = 1.4f, h = 1.6f, gapZ = 3.2f, gapY = 3.4f;
    int k = 0;
    for (float y = y0 + 2; y + h < y1 - 1; y += gapY)
        for (float z = z0 + 1.5f; z + w < z1 - 1; z += gapZ, ++k) {
            if (!lit(k)) continue;
            float x = faceX + facing * 0.05f;
            b.polygon({{x, y, z}, {x, y, z + w}, {x, y + h, z + w}, {x, y + h, z}}, {facing, 0, 0});
        }
}

// Every repeat of the land, `each(period start z, index)`.
template <class F>
void everyRepeat(F each) {
    int i = 0;
    for (float z = kFrom; z < kTo; z += kP, ++i) each(z, i);
}

std::vector<ModelPart> meadow() {
    ModelMaker p;
    Builder trees = p.part(false, {0.13f, 0.32f, 0.14f, 1});
    Builder barns = p.part(false, {0.72f, 0.16f, 0.12f, 1});
    Builder roofs = p.part(false, {0.9f, 0.9f, 0.86f, 1});
    Builder near = p.part(false, {0.3f, 0.52f, 0.26f, 1});
    Builder far = p.part(false, {0.36f, 0.52f, 0.4f, 1});
    ground(p.part(true));
    for (float s : {-1.0f, 1.0f}) {
        float ph = s > 0 ? 0.0f : 1.7f;
        range(far, s, 170, 250, 12, [&](float z) { return wave(z, 28, 11, 2, 4, 3, ph); });
        range(near, s, 70, 115, 8, [&](float z) { return wave(z, 10, 6, 3, 3, 7, ph + 0.6f); });
    }
    everyRepeat([&](float z0, int) {
        // Hedgerows of round trees, a gap between each.
        for (int row = 0; row < 4; ++row) {
            float s = row % 2 ? 1.0f : -1.0f;
            float x = s * (52 + 10 * rnd(static_cast<uint32_t>(row * 7 + 1)));
            float zr = z0 + kP * static_cast<float>(row) / 4;
            if (!detailAt(zr)) continue;
            for (int t = 0; t < 7; ++t) {
                float r = 3.2f + 1.6f * rnd(static_cast<uint32_t>(row * 31 + t));
                trees.blob({x + s * 2 * rnd(static_cast<uint32_t>(t * 13 + row)), r * 0.9f, zr + static_cast<float>(t) * 5.5f}, {r, r * 1.05f, r}, 6, 3);
            }
        }
        // A red barn under a white roof, gable to the road, one each side.
        for (float s : {-1.0f, 1.0f}) {
            float zb = z0 + (s > 0 ? 70.0f : 170.0f), x = s * 80;
            if (!detailAt(zb)) continue;
            block(barns, {x, 0, zb}, 6, 9, 7);
            roofs.extrude({{zb - 9.4f, 7}, {zb + 9.4f, 7}, {zb + 9.4f, 7.3f}, {zb, 11.5f}, {zb - 9.4f, 7.3f}}, x - 6.6f, x + 6.6f);
        }
    });
    return std::move(p.parts);
}

std::vector<ModelPart> city() {
    ModelMaker p;
    Builder mid = p.part(false, {0.62f, 0.6f, 0.62f, 1});
    Builder glass = p.part(false, {0.28f, 0.36f, 0.48f, 1});
    Builder far = p.part(false, {0.55f, 0.6f, 0.7f, 1});
    ground(p.part(true));
    everyRepeat([&](float z0, int rep) {
        (void)rep;
        for (float s : {-1.0f, 1.0f}) {
            uint32_t seed = s > 0 ? 100u : 300u;
            // The skyline: tall towers behind the streets.
            for (float z = z0; z < z0 + kP - 10;) {
                float w = 10 + 14 * rnd(seed++), h = 30 + 60 * rnd(seed++);
                float x = s * (95 + 40 * rnd(seed++));
                block(far, {x, 0, z + w / 2}, 8 + 6 * rnd(seed++), w / 2, h, 0.97f);
                if (rnd(seed++) > 0.5f) block(far, {x, h - 0.5f, z + w / 2}, 3, w / 4, 8);  // a set-back top
                z += w + 4 + 10 * rnd(seed++);
            }
            // Nearer blocks with bands of glass toward the road.
            for (float z = z0 + 5; z < z0 + kP - 12;) {
                float w = 14 + 10 * rnd(seed++), h = 14 + 20 * rnd(seed++), hx = 6 + 3 * rnd(seed++);
                float x = s * (44 + 16 * rnd(seed++));
                block(mid, {x, 0, z + w / 2}, hx, w / 2, h);
                float face = x - s * hx - s * 0.06f;
                for (float y = 3; detailAt(z) && y + 1.4f < h - 1; y += 3.4f)
                    glass.polygon({{face, y, z + 1}, {face, y, z + w - 1}, {face, y + 1.4f, z + w - 1}, {face, y + 1.4f, z + 1}}, {-s, 0, 0});
                z += w + 6 + 8 * rnd(seed++);
            }
        }
    });
    return std::move(p.parts);
}

std::vector<ModelPart> desert() {
    ModelMaker p;
    Builder rocks = p.part(false, {0.56f, 0.31f, 0.2f, 1});
    Builder mesas = p.part(false, {0.76f, 0.46f, 0.32f, 1});
    Builder caps = p.part(false, {0.62f, 0.36f, 0.26f, 1});
    ground(p.part(true));
    for (float s : {-1.0f, 1.0f})
        range(mesas, s, 230, 290, 16, [&](float z) { return wave(z, 14, 4, 2, 3, 3, s > 0 ? 0.4f : 2.1f); });
    everyRepeat([&](float z0, int) {
        for (float s : {-1.0f, 1.0f}) {
            uint32_t seed = s > 0 ? 500u : 700u;
            // Flat-topped mesas and narrow buttes standing out of the plain.
            for (int k = 0; k < 4; ++k) {
                float z = z0 + kP * (static_cast<float>(k) + rnd(seed++) * 0.5f) / 4;
                float x = s * (120 + 70 * rnd(seed++)), h = 22 + 26 * rnd(seed++);
                bool butte = k % 2 == 1;
                float hx = butte ? 7 + 4 * rnd(seed++) : 18 + 14 * rnd(seed++), hz = butte ? 6 + 4 * rnd(seed++) : 20 + 16 * rnd(seed++);
                block(mesas, {x, 0, z}, hx, hz, h, 0.78f);
                block(caps, {x, h - 0.1f, z}, hx * 0.8f, hz * 0.8f, 2.2f, 0.95f);  // the hard rim on top
            }
            // Rocks strewn nearer the road.
            for (int k = 0; k < 9; ++k) {
                float z = z0 + kP * (static_cast<float>(k) + rnd(seed++)) / 9;
                float x = s * (34 + 40 * rnd(seed++)), r = 1.2f + 3.5f * rnd(seed++);
                float depth = r * (0.7f + 0.6f * rnd(seed++)), height = r * (0.8f + rnd(seed++));
                if (detailAt(z)) block(rocks, {x, 0, z}, r, depth, height, 0.6f);
            }
        }
    });
    return std::move(p.parts);
}

std::vector<ModelPart> night() {
    ModelMaker p;
    Builder town = p.part(false, {0.1f, 0.11f, 0.17f, 1});
    // Lit panes: bright enough that the night's dim light leaves them glowing.
    Builder lit = p.part(false, {2.6f, 1.9f, 0.9f, 1});
    Builder hills = p.part(false, {0.07f, 0.09f, 0.14f, 1});
    ground(p.part(true));
    for (float s : {-1.0f, 1.0f})
        range(hills, s, 160, 230, 12, [&](float z) { return wave(z, 26, 12, 2, 6, 5, s > 0 ? 1.1f : 0.2f); });
    everyRepeat([&](float z0, int) {
        for (float s : {-1.0f, 1.0f}) {
            uint32_t seed = s > 0 ? 900u : 1300u;
            for (float z = z0 + 4; z < z0 + kP - 14;) {
                float w = 12 + 12 * rnd(seed++), h = 12 + 34 * rnd(seed++), hx = 6 + 4 * rnd(seed++);
                float x = s * (85 + 55 * rnd(seed++));
                block(town, {x, 0, z + w / 2}, hx, w / 2, h);
                uint32_t lights = seed++ * 977u;
                if (detailAt(z))
                    windows(lit, x - s * hx, -s, z, z + w, 0, h, [&](int k) { return rnd(lights + static_cast<uint32_t>(k)) > 0.7f; });
                z += w + 5 + 12 * rnd(seed++);
            }
        }
    });
    return std::move(p.parts);
}

// The night sky about the eye: a moon low over the road ahead and stars.
std::vector<ModelPart> nightSky() {
    ModelMaker p;
    Builder moon = p.part(false, {3.2f, 3.1f, 2.6f, 1});
    Builder stars = p.part(false, {2.6f, 2.6f, 3.0f, 1});
    auto facingEye = [](Builder& b, Vec3 dir, float dist, float r, int sides) {
        Vec3 c = dir * dist, u, v;
        Builder::basis(dir, u, v);
        std::vector<Vec3> pts;
        for (int i = 0; i < sides; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
            pts.push_back(c + u * (r * std::cos(a)) + v * (r * std::sin(a)));
        }
        b.polygon(pts, -dir);
    };
    facingEye(moon, Vec3{0.3f, 0.21f, 0.93f}.normalized(), 100, 2.8f, 20);
    for (uint32_t i = 0; i < 220; ++i) {
        float az = 2 * kPi * rnd(i * 3 + 1), el = 0.12f + 1.3f * rnd(i * 3 + 2) * rnd(i * 3 + 2);
        Vec3 d{std::cos(el) * std::sin(az), std::sin(el), std::cos(el) * std::cos(az)};
        facingEye(stars, d, 100, 0.18f + 0.22f * rnd(i * 3 + 3), 4);
    }
    return std::move(p.parts);
}

}  // namespace

std::vector<ModelPart> backdropModel(std::string_view name) {
    if (name == "backdrop_meadow") return meadow();
    if (name == "backdrop_city") return city();
    if (name == "backdrop_desert") return desert();
    if (name == "backdrop_night") return night();
    if (name == "sky_night") return nightSky();
    return {};
}

}  // namespace vr::render
