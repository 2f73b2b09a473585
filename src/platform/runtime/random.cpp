/*
 * Draws gameplay random numbers from one generator shared by the whole process. seed and setState
 * replace its four words and each draw steps them, so equal results need the same seed and the
 * same order of draws.
 */
#include "platform/runtime/random.hpp"

#include <cmath>

namespace vr::random {
namespace {
// xoshiro128** : small, fast and good enough for gameplay.
struct Gen {
    uint32_t s[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x85A308D3u};
    static uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
    uint32_t next() {
        uint32_t r = rotl(s[1] * 5, 7) * 9;
        uint32_t t = s[1] << 9;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 11);
        return r;
    }
};
Gen& gen() {
    static Gen g;
    return g;
}
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void seed(uint64_t s) {
    uint64_t a = splitmix(s), b = splitmix(s);
    gen().s[0] = static_cast<uint32_t>(a);
    gen().s[1] = static_cast<uint32_t>(a >> 32);
    gen().s[2] = static_cast<uint32_t>(b);
    // The forced low bit keeps the four words from being all zero.
    gen().s[3] = static_cast<uint32_t>(b >> 32) | 1u;
}

State state() { return {gen().s[0], gen().s[1], gen().s[2], gen().s[3]}; }

void setState(const State& st) {
    for (size_t i = 0; i < 4; ++i) gen().s[i] = st[i];
    if ((st[0] | st[1] | st[2] | st[3]) == 0) gen().s[3] = 1;  // all zero never leaves zero
}

int range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Widened to 64 bits so INT_MIN to INT_MAX does not overflow. range(3, 7) has span 4: a draw
    // of 10 gives 3 + 10 % 4 = 5.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo);
    return static_cast<int>(lo + static_cast<int64_t>(gen().next() % span));
}

float value() { return static_cast<float>(gen().next() >> 8) / static_cast<float>((1u << 24) - 1); }

float range(float lo, float hi) { return lo + (hi - lo) * value(); }

Vec2 insideUnitCircle() {
    // The square root spreads points evenly over the area instead of crowding the centre.
    float r = std::sqrt(value());
    float a = value() * 2.0f * kPi;
    return {r * std::cos(a), r * std::sin(a)};
}

}  // namespace vr::random
