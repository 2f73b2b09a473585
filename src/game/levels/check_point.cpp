/*
 * Handles the player's pass through the trigger: marks it in the recorder, moves the trigger on
 * and works out the respawn spot. SpwanPlayer later uses that spot and schedules no() to free the
 * bicycle.
 */
#include "game/levels/check_point.hpp"

#include "platform/physics/rigidbody.hpp"
#include "platform/runtime/runtime.hpp"
#include "game/replay/recorder.hpp"

namespace vr::game {

Ref<CheckPoint> CheckPoint::ins;

namespace {
constexpr float kLeap = 100.0f;    // how far ahead the trigger moves on each pass
constexpr float kRoadSideX = 7.6f;
constexpr float kSpawnHeight = 1.0f;
constexpr float kHoldZSeconds = 0.3f;

RigidBody& bodyOf(SceneObject& obj) {
    RigidBody* body = obj.get<RigidBody>();
    if (!body) raise(obj.name + " has no rigid body");
    return *body;
}
}  // namespace

void CheckPoint::onStart() { ins = this; }

void CheckPoint::onTriggerEnter(Collider& other) {
    if (!other.object()->compareTag("Player")) return;
    if (auto* rec = replay::Recorder::of(runtime())) rec->markCheckpoint();
    au->playOneShot(checkpoint, 1.0f);
    const Vec3 p = Check_point->position();
    Check_point->setPosition({kRoadSideX, p.y, p.z + kLeap});
    // Read after the move. When Check_point is this object and has no parent, a pass at z 250 puts
    // it at 350, and taking kLeap off gives 250 again.
    const float z = object()->localPosition().z;
    spawnPos = {0.0f, kSpawnHeight, z - kLeap};
}

void CheckPoint::SpwanPlayer() {
    player->setPosition(spawnPos);
    bodyOf(*player).setConstraints(RigidbodyConstraints::FreezePositionZ);
    callLater("no", kHoldZSeconds);
}

// Clears every constraint on the body, not just the z hold.
void CheckPoint::no() { bodyOf(*player).setConstraints(RigidbodyConstraints::None); }

VR_OPERATIONS(CheckPoint) {
    ops.add("SpwanPlayer", &CheckPoint::SpwanPlayer);
    ops.add("no", &CheckPoint::no);
}

}  // namespace vr::game
