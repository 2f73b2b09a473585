/*
 * Extends the level timer when the rider takes the clock, then hides it and queues coin to bring
 * it back. isonce blocks a second bonus in between.
 */
#include "game/pickups/clock_behaviour.hpp"

#include "game/core/play_session.hpp"
#include "game/core/level_api.hpp"
#include "game/pickups/pickup_rules.hpp"

namespace vr::game {

using namespace pickups;

void ClockBehaviour::onStart() {
    isonce = true;
    pos = object()->localPosition();
    // A stored level of 0 hides the clock as well.
    object()->setActive(storedLevel() > 1);  // level 1 has no time limit to extend
}

void ClockBehaviour::onTriggerEnter(Collider& other) {
    if (!other.object()->compareTag("Player") || !isonce) return;
    LevelApi level = runningLevel();
    level.addTimerSeconds(kBonusSeconds);  // no wrap on an endless count
    level.playClockSound();
    // In the Other family the clock stays in view but spent, as no return is queued.
    if (storedFamily() != PlayFamily::Other) {
        object()->setActive(false);
        object()->setLocalPosition(pos);
        callLater("coin", kRespawn);
    }
    isonce = false;
}

void ClockBehaviour::coin() {
    object()->setActive(true);
    isonce = true;
}

VR_OPERATIONS(ClockBehaviour) { ops.add("coin", &ClockBehaviour::coin); }

}  // namespace vr::game
