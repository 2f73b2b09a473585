#include "render/effects.hpp"

#include <algorithm>
#include <cmath>

namespace vr::render {
namespace {

constexpr float kReach = 4.5f;  // metres from the player within which a vanishing pickup was taken

float lifeOf(EffectKind k) {
    switch (k) {
        case EffectKind::Coin: return 0.5f;
        case EffectKind::Clock: return 0.6f;
        case EffectKind::Bomb: return 0.9f;
        case EffectKind::Dust: return 0.9f;
    }
    return 0.5f;
}

// A few random numbers per particle, the same each frame of an effect.
float rnd(uint32_t seed, int i, int k) {
    uint32_t h = seed * 0x9e3779b9u ^ static_cast<uint32_t>(i) * 0x85ebca6bu ^ static_cast<uint32_t>(k) * 0xc2b2ae35u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}

Vec3 direction(uint32_t seed, int i, float up) {
    float a = rnd(seed, i, 0) * 2 * kPi, e = up * (0.3f + 0.7f * rnd(seed, i, 1));
    float c = std::sqrt(std::max(0.0f, 1 - e * e));
    return {c * std::cos(a), e, c * std::sin(a)};
}

Mat4 at(Vec3 p, float size, Quat r = Quat::identity()) { return Mat4::trs(p, r, {size, size, size}); }

}  // namespace

void Effects::see(uint64_t key, EffectKind kind, Vec3 position) {
    auto [it, fresh] = seen_.try_emplace(key, Seen{kind, position, frame_});
    // A rag-doll shown this frame that was not last frame: the crash.
    if (fresh && kind == EffectKind::Dust && frame_ > 1) pendingDust_.push_back(position);
    it->second.position = position;
    it->second.frame = frame_;
}

void Effects::start(EffectKind kind, Vec3 at, double now) { bursts_.push_back({kind, at, now, seeds_++}); }

void Effects::endFrame(double now, bool havePlayer, Vec3 player) {
    for (auto it = seen_.begin(); it != seen_.end();) {
        if (it->second.frame == frame_) {
            ++it;
            continue;
        }
        const Seen& s = it->second;
        if (s.kind != EffectKind::Dust && havePlayer && Vec3::distance(s.position, player) < kReach) start(s.kind, s.position, now);
        it = seen_.erase(it);
    }
    for (Vec3 p : pendingDust_) start(EffectKind::Dust, p, now);
    pendingDust_.clear();
    std::erase_if(bursts_, [&](const Burst& b) { return now - b.start > lifeOf(b.kind) || now < b.start; });
    ++frame_;
}

void Effects::particles(double now, std::vector<Particle>& out) const {
    using visual::PrimitiveShape;
    for (const Burst& b : bursts_) {
        float t = static_cast<float>(now - b.start), life = lifeOf(b.kind), f = std::clamp(t / life, 0.0f, 1.0f);
        switch (b.kind) {
            case EffectKind::Coin:
                for (int i = 0; i < 12; ++i) {
                    Vec3 d = direction(b.seed, i, 0.9f);
                    Vec3 p = b.at + d * (2.2f * t) + Vec3{0, 1.2f * t - 2.0f * t * t, 0};
                    out.push_back({PrimitiveShape::Sphere, at(p, 0.12f * (1 - f)), {1.0f, 0.85f, 0.25f, 1}});
                }
                break;
            case EffectKind::Clock:
                out.push_back({PrimitiveShape::Torus, Mat4::trs(b.at, Quat::euler(90, 0, 0), Vec3{1, 1, 1} * (0.6f + 2.4f * f)),
                               {0.35f, 0.7f, 1.0f, 0.8f * (1 - f)}});
                for (int i = 0; i < 8; ++i) {
                    Vec3 p = b.at + direction(b.seed, i, 0.6f) * (1.8f * t);
                    out.push_back({PrimitiveShape::Sphere, at(p, 0.1f * (1 - f)), {0.95f, 0.97f, 1.0f, 1}});
                }
                break;
            case EffectKind::Bomb: {
                float flash = std::clamp(t / 0.3f, 0.0f, 1.0f);
                if (flash < 1) out.push_back({PrimitiveShape::Sphere, at(b.at, 0.6f + 3.0f * flash), {1.0f, 0.7f, 0.2f, 0.85f * (1 - flash)}});
                for (int i = 0; i < 10; ++i) {
                    Vec3 d = direction(b.seed, i, 0.8f);
                    Vec3 p = b.at + d * (5.0f * t) + Vec3{0, -4.9f * t * t, 0};
                    out.push_back({PrimitiveShape::Box, Mat4::trs(p, Quat::euler(400 * t * d.x, 300 * t, 200 * t * d.z), Vec3{0.16f, 0.12f, 0.14f}),
                                   i % 3 ? Color{0.12f, 0.12f, 0.14f, 1} : Color{0.95f, 0.35f, 0.1f, 1}});
                }
                break;
            }
            case EffectKind::Dust:
                for (int i = 0; i < 8; ++i) {
                    Vec3 d = direction(b.seed, i, 0.35f);
                    Vec3 p = b.at + Vec3{d.x, 0, d.z} * (1.4f * std::sqrt(f)) + Vec3{0, 0.2f + 0.5f * f, 0};
                    out.push_back({PrimitiveShape::Sphere, at(p, 0.4f + 0.7f * f), {0.72f, 0.66f, 0.56f, 0.55f * (1 - f)}});
                }
                break;
        }
    }
}

}  // namespace vr::render
