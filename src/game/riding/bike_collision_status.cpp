#include "game/riding/bike_collision_status.hpp"

#include <string>

#include "game/riding/bicycle_code.hpp"
#include "game/core/level_api.hpp"

namespace vr::game {

namespace {
constexpr float kGraceSeconds = 2;
}  // namespace

void BikeCollisionStatus::onStart() {
    Player = get<bicycle_code>();
    CurrentChance = runningLevel().collisionChances();
    CanCollide = false;
}

void BikeCollisionStatus::onContactEnter(const Contact& c) {
    if (c.tag() != "UseableCars") return;
    const bool counted = !CanCollide;
    if (counted) {
        CurrentChance -= 1;
        startSequence(CollisionFalse(), "CollisionFalse");
    }
    // Only the hit that used up the last chance fails the level: a touch in
    // its grace period must not run the failure (and report it) again.
    if (CurrentChance == -1 && counted) {
        startSequence(UpdateStatus(), "UpdateStatus");
        return;
    }
    UpdateText();
}

void BikeCollisionStatus::UpdateText() {
    if (CurrentChance < 0) return;
    runningLevel().showChancesLeft(CurrentChance);
}

Sequence BikeCollisionStatus::UpdateStatus() {
    runningLevel().showPanel(facts::kCrashPanel);
    co_await WaitSeconds{1};
    runningLevel().fail();
    log::info("LevelFailed");
}

Sequence BikeCollisionStatus::CollisionFalse() {
    CanCollide = true;
    co_await WaitSeconds{kGraceSeconds};
    CanCollide = false;
}

VR_OPERATIONS(BikeCollisionStatus) { ops.add("UpdateText", &BikeCollisionStatus::UpdateText); }

}  // namespace vr::game
