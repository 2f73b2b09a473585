#pragma once
// Small, quick effects the renderer adds on its own from what it sees change:
// a pickup that vanishes next to the player was taken (coins burst in gold
// sparks, clocks in a blue ring, each popping the value it gave); a bomb the
// player touches blows up (a flash, a fireball, a ring along the ground,
// chunks and smoke); a rider that turns into a rag-doll raises a dust puff;
// crossing the finish line fires confetti; near top speed, streaks rush past
// the screen's edges. Particles are drawn as primitives through the scene
// pass; nothing here touches the game.
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/runtime/geometry.hpp"
#include "platform/visual/renderer.hpp"
#include "render/mat4.hpp"

namespace vr::render {

enum class EffectKind { Coin, Clock, Bomb, Dust, Confetti, Finish };

struct Particle {
    visual::PrimitiveShape shape;
    Mat4 model;
    Color color;  // alpha below 1 blends
    bool glow = false;  // shines by itself: unlit
};

// A taken pickup's value rising from where it was.
struct Pop {
    const std::string* label;
    Vec3 at;      // world position now
    float age;    // 0..1 of its life
    Color color;
};

// What the game awards, which the renderer cannot see: the app sets it.
struct EffectValues {
    std::string coin;   // the pop of a coin ("+10"); empty: none
    std::string clock;  // the pop of a clock ("+10s")
    float topSpeed = 14;  // m/s the bicycle reaches flat out; speed lines come in near it
};
EffectValues& effectValues();

class Effects {
public:
    // What the scene holds this frame: a pickup (or rag-doll, or finish line)
    // by a key stable while it lives; `forward` is the way a finish line is crossed.
    void see(uint64_t key, EffectKind kind, Vec3 position, Vec3 forward = {0, 0, 1});
    // Closes the frame: pickups gone within reach of the player burst, a bomb
    // it touches blows up, a new rag-doll puffs, a finish line crossed fires.
    void endFrame(double now, bool havePlayer, Vec3 player);
    // The particles of every effect still playing.
    void particles(double now, std::vector<Particle>& out) const;
    void pops(double now, std::vector<Pop>& out) const;
    // 0..1: how strongly the speed lines show (the player's speed against the top speed).
    float speedLines() const;
    float playerSpeed() const { return speed_; }  // m/s, smoothed
    size_t playing() const { return bursts_.size(); }
    // `floor`: where its pieces come to rest (confetti); NaN: at.y.
    void start(EffectKind kind, Vec3 at, double now, Vec3 forward = {0, 0, 1}, float floor = NAN);

private:
    struct Seen {
        EffectKind kind;
        Vec3 position;
        Vec3 forward;
        uint64_t frame;
        bool burst = false;  // a bomb that already blew up
        float side = 0;      // a finish line: which side of it the player was on
    };
    struct Burst {
        EffectKind kind;
        Vec3 at;
        Vec3 forward;
        double start;
        uint32_t seed;
        float floor;
    };
    std::unordered_map<uint64_t, Seen> seen_;
    std::vector<Burst> bursts_;
    std::vector<Vec3> pendingDust_;
    uint64_t frame_ = 1;
    uint32_t seeds_ = 1;
    // The player's speed, smoothed, from its positions frame to frame.
    bool tracked_ = false;
    Vec3 lastPlayer_{};
    double lastTime_ = 0;
    float speed_ = 0;
};

}  // namespace vr::render
