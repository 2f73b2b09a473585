#include "game/pickups/clock_behaviour.hpp"

#include <climits>

#include "game/core/keys.hpp"
#include "game/levels/timer.hpp"
#include "game/pickups/pickup_rules.hpp"

namespace vr::game {

using namespace pickups;

void ClockBehaviour::onStart() {
    isonce = true;
    pos = object()->localPosition();
    object()->setActive(storedLevel() > 1);  // level 1 has no time limit to extend
}

void ClockBehaviour::onTriggerEnter(Collider& other) {
    if (!other.object()->compareTag("Player") || !isonce) return;
    GameManager& gm = levelController();
    int& x = required<Timer>(*gm.object(), "Timer").x;
    x = x > INT_MAX - kBonusSeconds ? INT_MAX : x + kBonusSeconds;  // no wrap on an endless count
    gm.ClockSound();
    if (modeHas(keys::ModeLevels) || modeHas(keys::ModeEndless)) {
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
