#include "game/riding/collision_manager.hpp"

#include "game/riding/bicycle_code.hpp"
#include "game/core/level_api.hpp"
#include "platform/physics/physics.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

namespace {
// The scene whose ramps give the front wheel back sooner.
constexpr int kQuickWheelScene = 4;
}  // namespace

void CollisionManager::onStart() {
    isjump = false;
    isforce = true;
}

void CollisionManager::onTriggerEnter(Collider& other) {
    if (other.object()->compareTag("power")) isjump = true;
}

void CollisionManager::onTriggerExit(Collider& other) {
    if (!other.object()->compareTag("power")) return;
    runningLevel().playJumpSound();
}

// While a jump runs: launch once, then keep re-scheduling the straightening,
// the front wheel's return and the end of the jump; the first end wins.
void CollisionManager::onFrame() {
    if (!isjump) return;
    log::info("jump" + toString(OpArg{isjump}));
    callLater("checkRoatation", 1);
    if (isforce) {
        log::info("jump force");
        bicycle_code& bike = *bicycle_code::ins;
        bike.coll_frontWheel->setEnabled(false);
        Ref<RigidBody>(bike.bicycle->get<RigidBody>())->addForce(object()->forward() * jumpSpeed, ForceMode::Force);
        isforce = false;
    }
    callLater("Active", runtime().sceneIndex() == kQuickWheelScene ? 0.25f : 0.5f);
    callLater("checkJump", 2);
}

void CollisionManager::Active() { bicycle_code::ins->coll_frontWheel->setEnabled(true); }
void CollisionManager::check_force() { isforce = true; }

// Euler angles from the quaternion's components, in degrees: within about a
// degree of upright and facing along the course.
void CollisionManager::checkRoatation() {
    SceneObject& bike = *bicycle_code::ins->object();
    Quat q = bike.rotation();
    bike.setEulerAngles({q.x, q.y, 0});
}

void CollisionManager::checkJump() {
    isjump = false;
    isforce = true;
}

VR_OPERATIONS(CollisionManager) {
    ops.add("Active", &CollisionManager::Active);
    ops.add("check_force", &CollisionManager::check_force);
    ops.add("checkRoatation", &CollisionManager::checkRoatation);
    ops.add("checkJump", &CollisionManager::checkJump);
}

}  // namespace vr::game
