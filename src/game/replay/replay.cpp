/*
 * Works out where a recorded bicycle and rider were at a moment between two samples.
 */
#include "game/replay/replay.hpp"

#include <algorithm>
#include <cmath>

namespace vr::game::replay {

PoseSample Run::poseAt(float t) const {
    if (poses.empty()) return {};
    if (t <= poses.front().t) return poses.front();
    if (t >= poses.back().t) return poses.back();
    // Finds the first sample later than t. Both ends have returned already, so hi has a sample
    // before it and is short of end().
    auto hi = std::upper_bound(poses.begin(), poses.end(), t, [](float v, const PoseSample& p) { return v < p.t; });
    const PoseSample& b = *hi;
    const PoseSample& a = *(hi - 1);
    const float span = b.t - a.t;
    // Samples at 1.00 and 1.10 s give k = 0.5 for t = 1.05.
    const float k = span > 0 ? (t - a.t) / span : 0;
    auto mix = [k](float x, float y) { return x + (y - x) * k; };
    PoseSample out;
    out.t = t;
    out.position = {mix(a.position.x, b.position.x), mix(a.position.y, b.position.y), mix(a.position.z, b.position.z)};
    out.rotation = Quat::slerp(a.rotation, b.rotation, k);
    out.steer = mix(a.steer, b.steer);
    out.lean = mix(a.lean, b.lean);
    out.wheelTurn = mix(a.wheelTurn, b.wheelTurn);
    out.crankTurn = mix(a.crankTurn, b.crankTurn);
    return out;
}

}  // namespace vr::game::replay
