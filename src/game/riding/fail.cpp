/*
 * A rider's contact runs the whole chain: it is counted if the shared flag allows, then the crash
 * count and the health left choose between a respawn and a revive offer. Either one comes through
 * a delayed call that sets the shared flag again, so the next touch counts. Meanwhile onFrame
 * moves the camera.
 */
#include "game/riding/fail.hpp"

#include <string>

#include "game/riding/bicycle_code.hpp"
#include "game/core/level_api.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::game {

namespace {

constexpr float kHitCost = 0.5f;  // of the health bar

// A kinematic body ignores forces; nothing in this class makes it dynamic again.
void freezeBicycle() { bicycle_code::ins->characterBody->setIsKinematic(true); }

}  // namespace

bool fail::ishit = true;
int32_t fail::count = 0;

void fail::onStart() {
    ismove = false;
    ishit = true;
    isEnter = false;
    isCount = true;
    manager = runtime().find("VPD-Panel");
    smooth = runtime().find("Camera");
    isonce = true;
    count = 0;
}

void fail::onContactEnter(const Contact& c) {
    if (c.tag() != "Player") return;
    LevelApi level = runningLevel();
    ui::Image& health = level.health();

    // The first obstacle touched after a reset takes the counted hit.
    if (ishit) {
        fail_();
        level.showPanel(facts::kFailurePanel);
        const int crashes = level.countCrash();
        count += 1;
        log::info(std::to_string(crashes) + " Count ");
        health.setFillAmount(health.fillAmount() - kHitCost);
        ishit = false;
    }
    level.trailInRig().emitting = false;
    level.playCrashSound();

    // A full bar of 1 falls to 0.5 on the first crash and leads here. The second crash brings it
    // to 0 and leads to the branch below, which refills it to 0.5.
    if (level.crashes() == 1 && health.fillAmount() <= 0.5f) {
        log::info("1 life");
        level.showPanel(facts::kFailurePanel);
        freezeBicycle();
        ismove = true;
        callLater("resetplayer", 1.2f);
    } else if (level.crashes() >= 2 && health.fillAmount() <= 0) {
        log::info("revive");
        level.showPanel(facts::kFailurePanel);
        health.setFillAmount(0.5f);
        ismove = true;
        manager->setActive(false);
        level.trailInRig().emitting = false;
        freezeBicycle();
        callLater("revive", 1.5f);
    }
}

// The camera drifts forward for 1 s after a hit: the first "off" ends it.
void fail::onFrame() {
    if (!ismove) return;
    smooth->translate(Vec3::forward() * (10 * runtime().deltaTime()), Space::World);
    callLater("off", 1);
}

void fail::fail_() {
    // After one report this obstacle stays quiet until Active() or onStart() sets isonce again.
    if (!isonce) return;
    runningLevel().fail();
    isonce = false;
}

void fail::off() { ismove = false; }

void fail::revive() {
    runningLevel().offerRevive();
    ishit = true;
    // Nothing in this class sets the time scale back, so answering the offer has to.
    runtime().setTimeScale(0);
}

void fail::resetplayer() {
    ishit = true;
    LevelApi level = runningLevel();
    level.startRespawnCountdown();
    level.respawn();
}

void fail::CheckHit() { runningLevel().hideStartFade(); }
void fail::checkTrail() { runningLevel().trailInRig().emitting = true; }
void fail::Active() { isonce = true; }

// callLater finds "off", "revive" and "resetplayer" by these strings, so rename them in both
// places.
VR_OPERATIONS(fail) {
    ops.add("fail_", &fail::fail_);
    ops.add("off", &fail::off);
    ops.add("revive", &fail::revive);
    ops.add("resetplayer", &fail::resetplayer);
    ops.add("CheckHit", &fail::CheckHit);
    ops.add("checkTrail", &fail::checkTrail);
    ops.add("Active", &fail::Active);
}

}  // namespace vr::game
