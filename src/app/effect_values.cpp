// The renderer pops what a taken pickup gave; it cannot see the game, so the
// app hands it the game's own values once, before anything is drawn.
#if VELOROAD_HAS_WINDOW
#include <string>

#include "game/pickups/clock_behaviour.hpp"
#include "game/pickups/coins_behaviour.hpp"
#include "render/effects.hpp"

namespace vr::app {
namespace {

const bool kEffectValues = [] {
    render::EffectValues& v = render::effectValues();
    v.coin = "+" + std::to_string(game::CoinsBehaviour::kValue);
    v.clock = "+" + std::to_string(game::ClockBehaviour::kBonusSeconds) + "s";
    return true;
}();

}  // namespace
}  // namespace vr::app
#endif
