/*
 * Moves the coin straight toward the rider by at most speed times the frame time, so it can arrive
 * but not overshoot.
 */
#include "game/pickups/coin_move_toward.hpp"

#include "platform/runtime/runtime.hpp"

namespace vr::game {

void coinMoveToward::onEnable() { ischeck = true; }

void coinMoveToward::onStart() { ischeck = true; }

void coinMoveToward::onFrame() {
    if (!ischeck) return;
    target = runtime().findWithTag("Player");
    SceneObject& coin = *object();
    coin.setPosition(Vec3::moveTowards(coin.position(), target->position(), speed * runtime().deltaTime()));
}

}  // namespace vr::game
