/*
 * Fails the run when the rider touches the bomb, then takes the bomb through spent, hidden and
 * armed again. The touch handler fails the level through LevelApi, and the stored play family
 * decides how the bomb leaves. Delayed steps are queued by method name, and isonce is the gate
 * that the touch handler closes and coin opens again.
 */
#include "game/pickups/bomb_behaviour.hpp"

#include "game/core/level_api.hpp"
#include "game/core/play_session.hpp"
#include "game/pickups/pickup_rules.hpp"
#include "game/pickups/spinners.hpp"
#include "game/riding/bicycle_code.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

using namespace pickups;

int32_t BombBehaviour::count = 0;

namespace {
void makeBicycleKinematic() { required<RigidBody>(*bicycle_code::ins->object(), "RigidBody").setIsKinematic(true); }
}  // namespace

void BombBehaviour::onStart() {
    isonce = true;
    isBlast = false;
    ishit = true;
    smooth = runtime().find("Camera");
    count = 0;
    pos = object()->localPosition();
}

void BombBehaviour::onFrame() {
    if (!isBlast) return;
    log::info("Blast");
    callLater("noBlast", 1.0f);
}

void BombBehaviour::onTriggerEnter(Collider& other) {
    // isonce stays false from the touch until coin runs, so a second collider of the rider cannot
    // fail the run twice or queue another return.
    if (!other.object()->compareTag("Player") || !isonce) return;
    LevelApi level = runningLevel();
    level.setTrailEmitting(false);
    level.fail();
    const PlayFamily family = storedFamily();
    if (family == PlayFamily::Levels) {
        // Check is due at 1 s and coin at 25 s, both counted from the touch, so the hide comes
        // before the return.
        callLater("Check", kHideLevels);  // seen for a moment after the failure
    } else if (family == PlayFamily::Endless) {
        object()->setActive(false);
    } else {
        // In other play families the bomb stays visible but spent: no coin call is queued, so it
        // does not re-arm by itself.
        isonce = false;
        return;
    }
    object()->setLocalPosition(pos);
    object()->child(1)->setLocalPosition(pos);
    callLater("coin", kRespawn);
    isonce = false;
}

void BombBehaviour::coin() {
    object()->setActive(true);
    object()->child(0)->setActive(true);
    object()->child(1)->setActive(false);
    isonce = true;
}

void BombBehaviour::Check() { object()->setActive(false); }

void BombBehaviour::noBlast() { isBlast = false; }

// Holds the rider still for the countdown: spinning stops and the body turns kinematic, so forces
// no longer move it. Two seconds later resetplayer turns the rider upright and respawns it.
void BombBehaviour::off_Rotate() {
    LevelApi level = runningLevel();
    level.startRespawnCountdown();
    required<RotateBehaviour>(level.rider(), "RotateBehaviour").setEnabled(false);
    makeBicycleKinematic();
    callLater("resetplayer", kResetPlayerDelay);
}

// The variant without a countdown: control is enabled at once and nothing is queued.
void BombBehaviour::off_Rotate1() {
    SceneObject& rider = runningLevel().rider();
    required<bicycle_code>(rider, "bicycle_code").setEnabled(true);
    required<RotateBehaviour>(rider, "RotateBehaviour").setEnabled(false);
    makeBicycleKinematic();
}

// Leaves game time at zero, so whatever closes the panel has to set the time scale again.
void BombBehaviour::revive() {
    LevelApi level = runningLevel();
    level.rider().setRotation(Quat::euler(0, 0, 0));
    level.offerRevive();
    bicycle_code::ins->is_speed = true;
    ishit = true;
    runtime().setTimeScale(0);  // paused behind the revive panel
}

void BombBehaviour::resetplayer() {
    ishit = true;
    LevelApi level = runningLevel();
    required<bicycle_code>(level.rider(), "bicycle_code").setEnabled(true);
    level.rider().setRotation(Quat::euler(0, 0, 0));
    bicycle_code::ins->is_speed = true;
    level.respawn();
}

// callLater finds its target by these strings. Renaming "coin", "Check", "noBlast" or
// "resetplayer" here means changing the calls above too.
VR_OPERATIONS(BombBehaviour) {
    ops.add("coin", &BombBehaviour::coin);
    ops.add("Check", &BombBehaviour::Check);
    ops.add("noBlast", &BombBehaviour::noBlast);
    ops.add("off_Rotate", &BombBehaviour::off_Rotate);
    ops.add("off_Rotate1", &BombBehaviour::off_Rotate1);
    ops.add("revive", &BombBehaviour::revive);
    ops.add("resetplayer", &BombBehaviour::resetplayer);
}

}  // namespace vr::game
