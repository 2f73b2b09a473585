/*
 * Starts the flight of coins that enter the zone and runs the countdown that ends the magnet. The
 * first coin sets ischeck, which lets onFrame count timeLeft down; when it drops below zero the
 * zone and its effect go off.
 */
#include "game/pickups/coins_movement.hpp"

#include "game/pickups/coin_move_toward.hpp"
#include "game/pickups/pickup_rules.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

Ref<CoinsMovement> CoinsMovement::ins;

void CoinsMovement::onStart() {
    ins = this;
    ischeck = false;
    ismove = false;
}

void CoinsMovement::onTriggerEnter(Collider& other) {
    if (!other.object()->compareTag("coins")) return;
    ischeck = true;
    pickups::required<coinMoveToward>(*other.object(), "coinMoveToward").setEnabled(true);
}

void CoinsMovement::onFrame() {
    if (!ischeck) return;
    timeLeft -= runtime().deltaTime();
    if (timeLeft < 0) {
        Activator_off();
        // Refilled here so that the next magnet gets its full 7 s.
        timeLeft = kDuration;
        ischeck = false;
    }
}

void CoinsMovement::Activator_off() {
    effect->setActive(false);
    Activatorobject->setActive(false);
}

VR_OPERATIONS(CoinsMovement) {
    ops.add("Activator_off", &CoinsMovement::Activator_off);
    ops.field("ischeck", &CoinsMovement::ischeck);
    ops.field("timeLeft", &CoinsMovement::timeLeft);
}

}  // namespace vr::game
