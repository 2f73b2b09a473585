#include "game/pickups/coins_behaviour.hpp"

#include "game/core/coins.hpp"
#include "game/core/keys.hpp"
#include "game/pickups/coin_move_toward.hpp"
#include "game/pickups/pickup_rules.hpp"
#include "platform/ui/animator.hpp"

namespace vr::game {

using namespace pickups;

void CoinsBehaviour::onStart() {
    isonce = true;
    pos = object()->localPosition();
}

void CoinsBehaviour::onTriggerEnter(Collider& other) {
    if (!other.object()->compareTag("Player") || !isonce) return;
    GameManager& gm = levelController();
    required<ui::Animator>(*gm.CoinCollectEffect, "Animator").setTrigger("isCoin");
    gm.score += kValue;
    gm.coinCollectSound();
    addToBalance(kValue);
    gm.Gameplay_Score->text = ":" + numberText(gm.score);

    float delay = 0;
    if (modeHas(keys::ModeLevels)) {
        delay = kRespawnLevels;
    } else if (modeHas(keys::ModeEndless)) {
        delay = kRespawnEndless;
    } else {
        isonce = false;  // paid, but spent where it stands
        return;
    }
    object()->setActive(false);
    // A coin without a flight behaviour simply never flies; it must still come back.
    if (auto* flight = get<coinMoveToward>()) flight->setEnabled(false);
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
