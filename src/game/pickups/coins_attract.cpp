#include "game/pickups/coins_attract.hpp"

#include "platform/runtime/runtime.hpp"

namespace vr::game {

void CoinsAttract::onStart() { isonce = true; }

void CoinsAttract::onTriggerEnter(Collider& other) {
    // Several of the rider's colliders can enter in the same step.
    if (!other.object()->compareTag("Player") || object()->destroyed()) return;
    Effect->setActive(true);
    Coins_Activator->setActive(true);
    runtime().destroy(object());
}

}  // namespace vr::game
