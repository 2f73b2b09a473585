#pragma once
// Seedable uniform random numbers, so runs and tests are repeatable.
#include <array>
#include <cstdint>

#include "platform/runtime/math.hpp"

namespace vr::random {

void seed(uint64_t s);
// The generator's whole state, to start a run again from where it stood.
using State = std::array<uint32_t, 4>;
State state();
void setState(const State& s);
// Integer in [lo, hi); lo when hi <= lo.
int range(int lo, int hi);
// Float in [lo, hi], both ends included.
float range(float lo, float hi);
float value();  // 0..1 inclusive
Vec2 insideUnitCircle();

}  // namespace vr::random
