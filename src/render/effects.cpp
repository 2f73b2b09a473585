/*
 * Keeps a list of short effects and turns them into particles, value labels and a speed-line
 * strength as plain functions of the time since each one began. During a frame the caller reports
 * what the scene holds through `see`; `endFrame` then compares those stamps with the frame
 * counter, starts bursts for what was taken, touched or crossed, drops the finished ones and
 * measures the player's speed. `particles` and `pops` change nothing and append to the caller's
 * lists, so a burst stores only its kind, place, start and seed. Both drawing calls and `endFrame`
 * must be given times from the same clock.
 */
#include "render/effects.hpp"

#include <algorithm>
#include <cmath>

namespace vr::render {
namespace {

constexpr float kReach = 4.5f;      // metres from the player within which a vanishing pickup was taken
constexpr float kBombTouch = 0.8f;  // metres across the ground: the player is on the bomb (its trigger and the frame)
constexpr float kGateWidth = 15;    // metres either side of a finish line's middle that count as crossing it
// With frames 1/60 s apart, a jump of one metre already reaches 60 m/s and is left out of the
// smoothed speed.
constexpr float kTeleport = 60;
constexpr float kRiderHeight = 0.9f;  // metres the player object stands above the road on its wheels     // m/s: faster than that between frames is a respawn, not riding

// Seconds a burst stays in the list. `endFrame` prunes by it, and the drawing code divides by it
// to get a 0..1 age, so a kind that can be started needs a value above zero. Finish returns 0
// because it only marks a line being watched; crossing one starts Confetti instead.
float lifeOf(EffectKind k) {
    switch (k) {
        case EffectKind::Coin: return 0.9f;  // sparks for 0.5 s, the value a little longer
        case EffectKind::Clock: return 0.9f;
        case EffectKind::Bomb: return 1.4f;
        case EffectKind::Dust: return 1.2f;
        case EffectKind::Confetti: return 4.0f;
        case EffectKind::Finish: return 0;
    }
    return 0.5f;
}

// A few random numbers per particle, the same each frame of an effect.
float rnd(uint32_t seed, int i, int k) {
    // Hashes burst seed, particle index `i` and draw number `k` into 0..1, both ends included.
    // Nothing is stored, so the same three inputs give the same value in each frame; two uses that
    // should differ need a different `i` or `k`.
    uint32_t h = seed * 0x9e3779b9u ^ static_cast<uint32_t>(i) * 0x85ebca6bu ^ static_cast<uint32_t>(k) * 0xc2b2ae35u;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}

// A unit vector with a random heading, rising by 0.3 to 1 times `up`: with `up` 0.9 its y lies
// between 0.27 and 0.9. It uses draws 0 and 1, so a caller wanting an unrelated number for the
// same particle takes another `k`.
Vec3 direction(uint32_t seed, int i, float up) {
    float a = rnd(seed, i, 0) * 2 * kPi, e = up * (0.3f + 0.7f * rnd(seed, i, 1));
    float c = std::sqrt(std::max(0.0f, 1 - e * e));
    return {c * std::cos(a), e, c * std::sin(a)};
}

Mat4 at(Vec3 p, float size, Quat r = Quat::identity()) { return Mat4::trs(p, r, {size, size, size}); }

// Fast at first, slowing to a stop: 0.5 gives 0.75, and 1 gives 1.
float easeOut(float f) { return 1 - (1 - f) * (1 - f); }

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The stages overlap on one clock: flash to 0.18 s, ring to 0.5 s, fireball to 0.75 s, smoke from
// 0.25 s on. Each stage makes its own 0..1 fraction from `t`, so it can be retimed without moving
// the others.
void bombBlast(const Vec3& c, float t, uint32_t seed, std::vector<Particle>& out) {
    using visual::PrimitiveShape;
    // The flash: a white-hot ball swelling for a blink.
    if (t < 0.18f) {
        float f = t / 0.18f;
        out.push_back({PrimitiveShape::Sphere, at(c, 1.0f + 2.8f * easeOut(f)), {1.0f, 0.96f, 0.75f, 1 - f}, true});
    }
    // The fireball: puffs rolling outward, yellow to red as they cool.
    if (t < 0.75f) {
        float f = t / 0.75f;
        for (int i = 0; i < 7; ++i) {
            Vec3 d = direction(seed, i, 0.7f);
            // The square root throws the puffs out quickly and then holds them back: a quarter of
            // the way through they have covered half of their 0.9 m.
            Vec3 p = c + d * (0.9f * std::sqrt(f)) + Vec3{0, 0.6f * f, 0};
            Color hot = mix({1.0f, 0.8f, 0.25f, 0.95f}, {0.85f, 0.25f, 0.05f, 0.95f}, f);
            hot.a *= 1 - f;
            out.push_back({PrimitiveShape::Sphere, at(p, 0.9f + 1.5f * easeOut(f) * (0.7f + 0.5f * rnd(seed, i, 4))), hot, true});
        }
    }
    // The shock: a ring racing out along the ground.
    if (t < 0.5f) {
        float f = t / 0.5f;
        out.push_back({PrimitiveShape::Torus, Mat4::trs(c - Vec3{0, 0.5f, 0}, Quat::identity(), Vec3{1, 0.4f, 1} * (1.0f + 7.0f * easeOut(f))),
                       {1.0f, 0.85f, 0.6f, 0.7f * (1 - f)}, true});
    }
    // Chunks of the shell.
    for (int i = 0; i < 10; ++i) {
        Vec3 d = direction(seed, i, 0.8f);
        // Thrown at 5 m/s and pulled down by half of 9.8 m/s² times t². The steepest throw, 4 m/s
        // upward, drops past the landing height after about 0.94 s, so the chunks are gone before
        // the burst ends.
        Vec3 p = c + d * (5.0f * t) + Vec3{0, -4.9f * t * t, 0};
        if (p.y < c.y - 0.55f) continue;  // landed
        out.push_back({PrimitiveShape::Box, Mat4::trs(p, Quat::euler(400 * t * d.x, 300 * t, 200 * t * d.z), Vec3{0.16f, 0.12f, 0.14f}),
                       i % 3 ? Color{0.12f, 0.12f, 0.14f, 1} : Color{0.95f, 0.35f, 0.1f, 1}});
    }
    // Smoke rising after it.
    if (t > 0.25f) {
        // 0.25 s of delay plus 1.15 s of smoke make the 1.4 s that `lifeOf` gives a bomb. Change
        // one and the other must follow, or the smoke is cut off before it has faded.
        float s = t - 0.25f, f = std::clamp(s / 1.15f, 0.0f, 1.0f);
        for (int i = 0; i < 6; ++i) {
            // The offset of 20 gives smoke its own random draws, apart from the indices 0 to 9
            // used by fireball and chunks.
            Vec3 d = direction(seed, i + 20, 0.2f);
            Vec3 p = c + Vec3{d.x * 0.9f, 0.6f + 1.6f * s, d.z * 0.9f};
            out.push_back({PrimitiveShape::Sphere, at(p, 1.1f + 1.2f * f), {0.28f, 0.26f, 0.25f, 0.5f * (1 - f)}});
        }
    }
}

void confetti(const Vec3& gate, float floor, Vec3 forward, float t, float life, uint32_t seed, std::vector<Particle>& out) {
    using visual::PrimitiveShape;
    static const Color kPaper[] = {{0.95f, 0.2f, 0.25f, 1}, {1.0f, 0.82f, 0.15f, 1}, {0.2f, 0.55f, 0.95f, 1},
                                   {0.25f, 0.8f, 0.35f, 1},  {0.95f, 0.45f, 0.8f, 1},  {1, 1, 1, 1}};
    // Only the heading counts. A direction that is vertical or zero has no length left once
    // flattened, so it falls back to +z rather than being normalized.
    forward.y = 0;
    forward = forward.sqrMagnitude() > 1e-6f ? forward.normalized() : Vec3{0, 0, 1};
    Vec3 side = Vec3::cross(Vec3::up(), forward);
    // Paper falls against the air: it soon drifts down at about a metre a second.
    constexpr float k = 1.6f, fall = 1.0f;
    // The distance covered per unit of starting speed when drag slows the paper: it nears 1 / 1.6
    // = 0.625, so a piece sent ahead at 4 m/s drifts about 2.5 m and no further.
    float rise = (1 - std::exp(-k * t)) / k;
    // Opaque until the last 0.6 s, then fading out: with a life of 4 s, alpha is 0.5 at 3.7 s.
    float fade = std::clamp((life - t) / 0.6f, 0.0f, 1.0f);
    for (int i = 0; i < 90; ++i) {
        // Two cannons, one each side of the line, firing up, inward and ahead.
        float s = i % 2 ? 1.0f : -1.0f;
        Vec3 from = Vec3{gate.x, floor + 0.4f, gate.z} + side * (4.5f * s);
        // `s` is the cannon's side, so subtracting `side * s` points both cannons toward the
        // middle. The last term adds up to half a metre per second either way to break up the
        // pattern.
        Vec3 v = Vec3::up() * (7 + 4 * rnd(seed, i, 0)) - side * (s * (0.5f + 2.5f * rnd(seed, i, 1))) +
                 forward * (1 + 4 * rnd(seed, i, 2)) + side * (rnd(seed, i, 3) - 0.5f);
        Vec3 p = from + Vec3{v.x, 0, v.z} * rise;
        p.y = from.y + (v.y + fall / k) * rise - fall / k * t;
        float flutter = 2 * kPi * (0.6f + rnd(seed, i, 4));
        p = p + side * (0.25f * std::sin(flutter * t + 6 * rnd(seed, i, 5)));
        bool landed = p.y <= floor + 0.02f;
        if (landed) p.y = floor + 0.02f;
        Quat spin = landed ? Quat::euler(0, 360 * rnd(seed, i, 6), 0)
                           : Quat::euler(300 * t * (rnd(seed, i, 6) + 0.3f), 200 * t * rnd(seed, i, 7), 250 * t);
        Color c = kPaper[i % 6];
        c.a = fade;
        out.push_back({PrimitiveShape::Box, Mat4::trs(p, spin, {0.2f, 0.015f, 0.14f}), c, true});  // bright whichever way it turns
    }
}

}  // namespace

// One object shared by the whole program. `speedLines` and `pops` read it at each call, and pops
// hold pointers to its strings, so changing a string also changes labels already rising.
EffectValues& effectValues() {
    static EffectValues values;
    return values;
}

void Effects::see(uint64_t key, EffectKind kind, Vec3 position, Vec3 forward) {
    // Inserts only when the key is new. A known key keeps its first kind, its `burst` flag and its
    // `side`, while place, direction and frame stamp are refreshed below. No time is passed in
    // here, so a new rag-doll waits in `pendingDust_` for `endFrame`; the `frame_ > 1` test leaves
    // out those already present in the first frame.
    auto [it, fresh] = seen_.try_emplace(key, Seen{kind, position, forward, frame_});
    // A rag-doll shown this frame that was not last frame: the crash.
    if (fresh && kind == EffectKind::Dust && frame_ > 1) pendingDust_.push_back(position);
    it->second.position = position;
    it->second.forward = forward;
    it->second.frame = frame_;
}

// Each burst takes the next seed, so two coins taken together do not scatter alike. A NaN floor
// means the height of `at`.
void Effects::start(EffectKind kind, Vec3 at, double now, Vec3 forward, float floor) {
    bursts_.push_back({kind, at, forward, now, seeds_++, std::isnan(floor) ? at.y : floor});
}

// Call it once per frame, after that frame's `see` calls. An entry not stamped with the current
// frame has left the scene and is erased here, so if its key returns later it counts as new.
void Effects::endFrame(double now, bool havePlayer, Vec3 player) {
    for (auto it = seen_.begin(); it != seen_.end();) {
        Seen& s = it->second;
        if (s.frame == frame_) {
            if (havePlayer && s.kind == EffectKind::Bomb && !s.burst) {
                // Touched: it blows up where it stands, whatever the game does with it next.
                Vec3 d = s.position - player;
                if (d.x * d.x + d.z * d.z < kBombTouch * kBombTouch && std::fabs(d.y) < 2.5f) {
                    // Set before the bomb leaves the scene, so neither later frames nor its
                    // removal start a second blast.
                    s.burst = true;
                    start(EffectKind::Bomb, s.position, now);
                }
            }
            if (havePlayer && s.kind == EffectKind::Finish) {
                Vec3 d = player - s.position;
                float along = Vec3::dot(d, s.forward), across = Vec3::dot(d, Vec3::cross(Vec3::up(), s.forward));
                // Fires only on a change from before the line to at most 5 m past it: -0.3 m last
                // frame and 0.2 m now does. `side` starts at 0, so a player first seen beyond the
                // line sets nothing off, and neither does a jump to 6 m past it.
                if (s.side < 0 && along >= 0 && along < 5 && std::fabs(across) < kGateWidth)
                    start(EffectKind::Confetti, s.position, now, s.forward, player.y - kRiderHeight);
                s.side = along < 0 ? -1.0f : 1.0f;
            }
            ++it;
            continue;
        }
        bool pickup = s.kind == EffectKind::Coin || s.kind == EffectKind::Clock || (s.kind == EffectKind::Bomb && !s.burst);
        // Uses the last position reported for the pickup. One that vanishes further than 4.5 m
        // from the player, or while there is no player, is forgotten without an effect.
        if (pickup && havePlayer && Vec3::distance(s.position, player) < kReach) start(s.kind, s.position, now);
        it = seen_.erase(it);
    }
    for (Vec3 p : pendingDust_) start(EffectKind::Dust, p, now);
    pendingDust_.clear();
    // A start later than `now` means the clock was set back; without that test such a burst would
    // linger until the clock caught up.
    std::erase_if(bursts_, [&](const Burst& b) { return now - b.start > lifeOf(b.kind) || now < b.start; });

    if (!havePlayer) {
        tracked_ = false;
        speed_ = 0;
    } else {
        double dt = now - lastTime_;
        if (dt < 0) tracked_ = false;  // the clock started again: a new run
        if (tracked_ && dt > 1e-5) {
            float v = Vec3::distance(player, lastPlayer_) / static_cast<float>(dt);
            // Closes a share of the gap that grows with the frame time: about 8% at 1/60 s, all of
            // it from 0.2 s up. That keeps the smoothing much the same at different frame rates.
            if (v < kTeleport) speed_ += (v - speed_) * std::min(1.0f, static_cast<float>(dt) * 5);
        }
        // While the clock stands still the old position and time are kept, so movement made
        // meanwhile is measured over the next real step and nothing is divided by a zero time.
        if (!tracked_ || dt > 1e-5) {
            lastPlayer_ = player;
            lastTime_ = now;
        }
        tracked_ = true;
    }
    // Comes last: it makes the stamps just checked out of date, so what is not reported again
    // counts as gone next time.
    ++frame_;
}

float Effects::speedLines() const {
    float top = std::max(1.0f, effectValues().topSpeed);
    // Starts at 80% of top speed and is full at 97%: with 14 m/s, nothing below 11.2 and all from
    // about 13.6. The next line smooths both ends, and the floor of 1 on `top` keeps the divisor
    // above zero.
    float f = std::clamp((speed_ - 0.8f * top) / (0.17f * top), 0.0f, 1.0f);
    return f * f * (3 - 2 * f);
}

void Effects::particles(double now, std::vector<Particle>& out) const {
    using visual::PrimitiveShape;
    for (const Burst& b : bursts_) {
        float t = static_cast<float>(now - b.start), life = lifeOf(b.kind), f = std::clamp(t / life, 0.0f, 1.0f);
        switch (b.kind) {
            case EffectKind::Coin: {
                // Sparks and glints last 0.5 s of the coin's 0.9 s; the rest leaves time for the
                // label from `pops`.
                float g = std::clamp(t / 0.5f, 0.0f, 1.0f);
                if (g >= 1) break;
                for (int i = 0; i < 12; ++i) {
                    Vec3 d = direction(b.seed, i, 0.9f);
                    Vec3 p = b.at + d * (2.2f * t) + Vec3{0, 1.2f * t - 2.0f * t * t, 0};
                    out.push_back({PrimitiveShape::Sphere, at(p, 0.12f * (1 - g)), {1.0f, 0.85f, 0.25f, 1}, true});
                }
                // Glints: a few white stars turning where the coin was.
                for (int i = 0; i < 3; ++i) {
                    Vec3 p = b.at + direction(b.seed, i + 40, 0.5f) * (0.35f + 0.5f * g);
                    Quat r = Quat::euler(0, 0, 45 + 180 * t);
                    // Zero at both ends and widest halfway, so each glint opens and closes. The
                    // two thin boxes pushed next cross to make its star.
                    float s = 0.28f * std::sin(kPi * g);
                    out.push_back({PrimitiveShape::Box, Mat4::trs(p, r, {s, 0.03f, 0.03f}), {1, 1, 0.9f, 1}, true});
                    out.push_back({PrimitiveShape::Box, Mat4::trs(p, r, {0.03f, s, 0.03f}), {1, 1, 0.9f, 1}, true});
                }
                break;
            }
            case EffectKind::Clock: {
                float g = std::clamp(t / 0.6f, 0.0f, 1.0f);
                if (g >= 1) break;
                // Turned 90 degrees to stand upright, where the bomb's ring lies flat, and grown
                // from 0.6 to 3 times its size as it fades.
                out.push_back({PrimitiveShape::Torus, Mat4::trs(b.at, Quat::euler(90, 0, 0), Vec3{1, 1, 1} * (0.6f + 2.4f * g)),
                               {0.35f, 0.7f, 1.0f, 0.8f * (1 - g)}, true});
                for (int i = 0; i < 8; ++i) {
                    Vec3 p = b.at + direction(b.seed, i, 0.6f) * (1.8f * t);
                    out.push_back({PrimitiveShape::Sphere, at(p, 0.1f * (1 - g)), {0.95f, 0.97f, 1.0f, 1}, true});
                }
                break;
            }
            case EffectKind::Bomb: bombBlast(b.at, t, b.seed, out); break;
            case EffectKind::Dust:
                for (int i = 0; i < 12; ++i) {
                    Vec3 d = direction(b.seed, i, 0.35f);
                    // Only the horizontal part of the direction is used, so the puffs spread in a
                    // low ring to about 1.8 m, quickly at first, while rising 0.6 m together.
                    Vec3 p = b.at + Vec3{d.x, 0, d.z} * (1.8f * std::sqrt(f)) + Vec3{0, 0.25f + 0.6f * f, 0};
                    out.push_back({PrimitiveShape::Sphere, at(p, 0.5f + 1.0f * f), {0.74f, 0.68f, 0.58f, 0.6f * (1 - f)}});
                }
                break;
            case EffectKind::Confetti: confetti(b.at, b.floor, b.forward, t, life, b.seed, out); break;
            case EffectKind::Finish: break;
        }
    }
}

// The label climbs from 0.6 m to 1.8 m above the pickup over the burst's life, reaching 1.5 m at
// half age. Kinds without a value, and values left empty, add nothing.
void Effects::pops(double now, std::vector<Pop>& out) const {
    const EffectValues& values = effectValues();
    for (const Burst& b : bursts_) {
        const std::string* label = b.kind == EffectKind::Coin ? &values.coin : b.kind == EffectKind::Clock ? &values.clock : nullptr;
        if (!label || label->empty()) continue;
        float f = std::clamp(static_cast<float>(now - b.start) / lifeOf(b.kind), 0.0f, 1.0f);
        Color c = b.kind == EffectKind::Coin ? Color{1.0f, 0.86f, 0.3f, 1} : Color{0.6f, 0.88f, 1.0f, 1};
        out.push_back({label, b.at + Vec3{0, 0.6f + 1.2f * easeOut(f), 0}, f, c});
    }
}

}  // namespace vr::render
