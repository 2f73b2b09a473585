#pragma once
// The game's statics that outlive a scene (game_state.cpp resets them), as
// numbers a recording keeps: a run re-simulated in a fresh launch starts
// from the values the recorded one found.
#include <cstdint>
#include <vector>

namespace vr::game::replay {

std::vector<int32_t> captureLaunchState();
// Values past the end of `values` keep their launch defaults.
void restoreLaunchState(const std::vector<int32_t>& values);

}  // namespace vr::game::replay
