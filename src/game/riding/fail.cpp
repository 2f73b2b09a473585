#include "game/riding/fail.hpp"

#include <string>

#include "game/riding/bicycle_code.hpp"
#include "game/riding/level_links.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::game {

namespace {

constexpr float kHitCost = 0.5f;  // of the health bar
constexpr int kCrashSound = 3;

visual::TrailRenderer& trailOf(GameManager& gm) {
    return *Ref<visual::TrailRenderer>(gm.trail->getInChildren<visual::TrailRenderer>(true));
}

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
    GameManager& gm = levelController();
    ui::Image& health = *gm.playerHealth;

    // The first obstacle touched after a reset takes the counted hit.
    if (ishit) {
        fail_();
        gm.PanelEnable(1);
        GameManager::count += 1;
        count += 1;
        log::info(std::to_string(GameManager::count) + " Count ");
        health.setFillAmount(health.fillAmount() - kHitCost);
        ishit = false;
    }
    trailOf(gm).emitting = false;
    if (gm.audio->isPlaying()) gm.audio->playOneShot(gm.audioClip[kCrashSound]);

    if (GameManager::count == 1 && health.fillAmount() <= 0.5f) {
        log::info("1 life");
        gm.PanelEnable(1);
        freezeBicycle();
        ismove = true;
        callLater("resetplayer", 1.2f);
    } else if (GameManager::count >= 2 && health.fillAmount() <= 0) {
        log::info("revive");
        gm.PanelEnable(1);
        health.setFillAmount(0.5f);
        ismove = true;
        manager->setActive(false);
        trailOf(gm).emitting = false;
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
    if (!isonce) return;
    levelController().GameFailed();
    isonce = false;
}

void fail::off() { ismove = false; }

void fail::revive() {
    levelController().RevivePanal->setActive(true);
    ishit = true;
    runtime().setTimeScale(0);
}

void fail::resetplayer() {
    ishit = true;
    GameManager& gm = levelController();
    gm.controllerPanal->setActive(true);
    gm.change1();
    gm.ResetPlayer();
}

void fail::CheckHit() { levelController().fade->setActive(false); }
void fail::checkTrail() { trailOf(levelController()).emitting = true; }
void fail::Active() { isonce = true; }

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
