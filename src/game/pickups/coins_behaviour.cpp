/*
 * Pays for a coin once per appearance, then hides it and queues its return by name. isonce is
 * cleared on the touch and set again by coin, so several rider colliders cannot collect the same
 * coin twice.
 */
#include "game/pickups/coins_behaviour.hpp"

#include "game/core/level_api.hpp"
#include "game/core/play_session.hpp"
#include "game/pickups/coin_move_toward.hpp"
#include "game/pickups/pickup_rules.hpp"

namespace vr::game {

using namespace pickups;

void CoinsBehaviour::onStart() {
    isonce = true;
    pos = object()->localPosition();
}

void CoinsBehaviour::onTriggerEnter(Collider& other) {
    if (!other.object()->compareTag("Player") || !isonce) return;
    runningLevel().collectCoin(kValue);

    float delay = 0;
    const PlayFamily family = storedFamily();
    if (family == PlayFamily::Levels) {
        delay = kRespawnLevels;
    } else if (family == PlayFamily::Endless) {
        delay = kRespawnEndless;
    } else {
        isonce = false;  // paid, but spent where it stands
        return;
    }
    object()->setActive(false);
    // A coin without a flight behaviour simply never flies; it must still come back.
    if (auto* flight = get<coinMoveToward>()) flight->setEnabled(false);
    // The flight may have carried the coin away, so it is put back while hidden and reappears at
    // its start place.
    object()->setLocalPosition(pos);
    callLater("coin", delay);
    isonce = false;
}

void CoinsBehaviour::coin() {
    object()->setActive(true);
    isonce = true;
}

VR_OPERATIONS(CoinsBehaviour) { ops.add("coin", &CoinsBehaviour::coin); }

}  // namespace vr::game
