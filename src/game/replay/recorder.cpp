#include "game/replay/replay.hpp"

namespace vr::game::replay {

Loaded loadBest(int) { return {}; }
std::optional<Completion> lastCompletion() { return std::nullopt; }
double runSeconds() { return -1; }
const std::vector<float>& runCheckpoints() {
    static const std::vector<float> none;
    return none;
}

}  // namespace vr::game::replay
