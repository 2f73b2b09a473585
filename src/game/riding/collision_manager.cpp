#include "game/riding/collision_manager.hpp"

namespace vr::game {

void CollisionManager::Active() {}
void CollisionManager::check_force() { isforce = true; }
void CollisionManager::checkRoatation() {}
void CollisionManager::checkJump() {}
void CollisionManager::onStart() {}
void CollisionManager::onFrame() {}
void CollisionManager::onTriggerEnter(Collider&) {}
void CollisionManager::onTriggerExit(Collider&) {}

VR_OPERATIONS(CollisionManager) {
    ops.add("Active", &CollisionManager::Active);
    ops.add("check_force", &CollisionManager::check_force);
    ops.add("checkRoatation", &CollisionManager::checkRoatation);
    ops.add("checkJump", &CollisionManager::checkJump);
}

}  // namespace vr::game
