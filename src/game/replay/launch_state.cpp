/*
 * Saves and restores a fixed list of game statics as plain numbers. Capture and restore both walk
 * the table from slots() in the same order, so a value's position is its only identity in a
 * recording.
 */
#include "game/replay/launch_state.hpp"

#include <functional>

#include "game/ads/time_count.hpp"
#include "game/cameras/follow_cameras.hpp"
#include "game/cameras/orbit_cameras.hpp"
#include "game/core/pending_reward.hpp"
#include "game/endless/check_road.hpp"
#include "game/frontend/main_menu.hpp"
#include "game/levels/game_manager.hpp"
#include "game/pickups/bomb_behaviour.hpp"
#include "game/riding/fail.hpp"
#include "game/shop/store_handler.hpp"

namespace vr::game::replay {
namespace {

// One entry a static, in a fixed order: add new ones at the end only, so
// older recordings still read.
struct Slot {
    std::function<int32_t()> get;
    std::function<void(int32_t)> set;
};

// Both lambdas hold v by reference, so it must be a static that lives as long as the table. Values
// pass through int32_t, so a bool travels as 0 or 1.
template <class T>
Slot slot(T& v) {
    return {[&v] { return static_cast<int32_t>(v); }, [&v](int32_t x) { v = static_cast<T>(x); }};
}

// Built on the first call and kept. Removing or reordering an entry would send recorded values to
// the wrong statics.
const std::vector<Slot>& slots() {
    static const std::vector<Slot> all = {
        slot(pendingReward.menuCash),     slot(pendingReward.skipLevel),    slot(pendingReward.revive),
        slot(GameManager::checkInapp),    slot(GameManager::checkInapp1),   slot(GameManager::count),
        slot(MainMenu::ShowBikeSelection), slot(StoreHandler::CurrentCharacter), slot(TimeCount::TimerAdNO),
        slot(fail::ishit),                slot(fail::count),                slot(BombBehaviour::count),
        slot(CheckTrigger::check),        slot(CameraOrbit::isDrag),        slot(CameraOrbit::isMousePressed),
        slot(lerp_cam_main::isLerp),      slot(lerp_cam_main::i),           slot(camFollow::reverse),
        slot(camFollow::Switch),          slot(camFollow::gangster),
    };
    return all;
}

}  // namespace

std::vector<int32_t> captureLaunchState() {
    std::vector<int32_t> out;
    out.reserve(slots().size());
    for (const Slot& s : slots()) out.push_back(s.get());
    return out;
}

// Stops at the shorter of the two lists: 18 recorded values set the first 18 of the 20 slots and
// leave the last two alone.
void restoreLaunchState(const std::vector<int32_t>& values) {
    for (size_t i = 0; i < values.size() && i < slots().size(); ++i) slots()[i].set(values[i]);
}

}  // namespace vr::game::replay
