/*
 * Turns gaps, times and positions into what the player sees. Text and colour both go through
 * tenths(), so they round alike; the fade takes a distance such as sightClearance's and maps it to
 * an opacity.
 */
#include "game/ghost/ghost_rules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vr::game::ghost {
namespace {

// Halves round away from zero. NaN and infinity become 0, because lround gives no usable result
// for them.
long tenths(float seconds) { return std::isfinite(seconds) ? std::lround(static_cast<double>(seconds) * 10.0) : 0; }

// "42.7": tenths written without the locale's decimal mark.
std::string decimal(long t) {
    // The sign is added separately because -3 tenths has a whole part of 0, which would lose it:
    // "-0.3".
    std::string s = std::to_string(std::labs(t) / 10) + "." + std::to_string(std::labs(t) % 10);
    return t < 0 ? "-" + s : s;
}

}  // namespace

std::string formatGap(float seconds) {
    const long t = tenths(seconds);
    return t > 0 ? "+" + decimal(t) : decimal(t);
}

Color gapColor(float seconds) {
    const long t = tenths(seconds);
    if (t > 0) return {0.95f, 0.3f, 0.25f, 1};
    if (t < 0) return {0.35f, 0.9f, 0.4f, 1};
    return Color::white();
}

std::string newBestLine(float seconds, std::optional<float> previous) {
    std::string line = "New best " + decimal(tenths(seconds)) + " s";
    if (previous) line += " (was " + decimal(tenths(*previous)) + " s)";
    return line;
}

float sightClearance(Vec3 ghost, Vec3 player, Vec3 eye) {
    const Vec3 sight = player - eye;
    const float len2 = sight.sqrMagnitude();
    // With the eye almost on the player the division would blow up, so k = 1 measures from the
    // player.
    const float k = len2 > 1e-8f ? std::clamp(Vec3::dot(ghost - eye, sight) / len2, 0.0f, 1.0f) : 1.0f;
    return Vec3::distance(ghost, eye + sight * k);
}

float opacityAt(float clearance) {
    if (!std::isfinite(clearance)) return 0;
    const float x = std::clamp((clearance - kFadeNear) / (kFadeFar - kFadeNear), 0.0f, 1.0f);
    // A clearance of 2 gives x = 0.5 and an opacity of 0.4 * 0.25 * 2 = 0.2.
    return kOpacity * x * x * (3 - 2 * x);
}

}  // namespace vr::game::ghost
