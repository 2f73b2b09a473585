#pragma once
// Small, quick effects the renderer adds on its own from what it sees change:
// a pickup that vanishes next to the player was taken (coins burst in gold
// sparks, clocks in a blue ring, a bomb in a flash with flying chunks) and a
// rider that turns into a rag-doll raises a dust puff. Particles are drawn as
// primitives through the scene pass; nothing here touches the game.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/runtime/geometry.hpp"
#include "platform/visual/renderer.hpp"
#include "render/mat4.hpp"

namespace vr::render {

enum class EffectKind { Coin, Clock, Bomb, Dust };

struct Particle {
    visual::PrimitiveShape shape;
    Mat4 model;
    Color color;  // alpha below 1 blends
};

class Effects {
public:
    // What the scene holds this frame: a pickup (or rag-doll) by a key stable while it lives.
    void see(uint64_t key, EffectKind kind, Vec3 position);
    // Closes the frame: pickups gone within reach of the player burst; a new rag-doll puffs.
    void endFrame(double now, bool havePlayer, Vec3 player);
    // The particles of every effect still playing.
    void particles(double now, std::vector<Particle>& out) const;
    size_t playing() const { return bursts_.size(); }
    void start(EffectKind kind, Vec3 at, double now);

private:
    struct Seen {
        EffectKind kind;
        Vec3 position;
        uint64_t frame;
    };
    struct Burst {
        EffectKind kind;
        Vec3 at;
        double start;
        uint32_t seed;
    };
    std::unordered_map<uint64_t, Seen> seen_;
    std::vector<Burst> bursts_;
    std::vector<Vec3> pendingDust_;
    uint64_t frame_ = 1;
    uint32_t seeds_ = 1;
};

}  // namespace vr::render
