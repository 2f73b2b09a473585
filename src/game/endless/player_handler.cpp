/*
 * Tracks a rider's run: onFrame copies the bicycle's speed and updates distance, timers and the
 * TimeAttack clock, while the physics step uses that speed to score near misses. A side ray
 * remembers the vehicle it touches and pays when it clears. Contacts reset the combo and can
 * freeze the body. Both ways a run ends, the failure panel and the clock, go through EndRun, whose
 * gameOver flag then stops the frame and physics work.
 */
#include "game/endless/player_handler.hpp"

#include <cmath>

#include "game/core/level_api.hpp"
#include "game/endless/game_play_handler.hpp"
#include "game/endless/road_pooling.hpp"
#include "game/riding/bicycle_code.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

namespace {
constexpr float kSideRayLength = 2;
constexpr float kAheadRayLength = 40;
constexpr float kAwardBase = 100;
constexpr float kComboDivisor = 1.5f;
constexpr float kComboMaxFactor = 20;

// The object a ray hit stands for: the hit body's object, or the collider's
// own when it is static.
SceneObject* hitBodyObject(const RaycastHit& hit) { return hit.rigidbodyObject ? hit.rigidbodyObject : hit.object; }

bool castSolid(Vec3 origin, Vec3 direction, float length, int mask, RaycastHit& hit) {
    // A trigger collider as the reported hit counts as no hit; the ray isn't cast again to look
    // behind it.
    return physics::raycast(origin, direction, hit, length, mask) && !hit.collider->isTrigger;
}
}  // namespace

Event<PlayerHandler&> PlayerHandler::OnPlayerSpawned;
Event<PlayerHandler&> PlayerHandler::OnPlayerDied;

// A combo of 0 or 1 still earns 100 because the factor is held at 1 or more; 3 earns 200, and 30
// or more earns 2000.
float PlayerHandler::nearMissAward(int32_t c) {
    return kAwardBase * mathf::clamp(static_cast<float>(c) / kComboDivisor, 1.0f, kComboMaxFactor);
}

void PlayerHandler::onCreate() {
    carController = getInParent<bicycle_code>();
    roadPooling = runtime().findBehaviour<RoadPooling>();
    rigid = get<RigidBody>();
}

void PlayerHandler::onEnable() {
    // Raised on every enabling, so a rider switched off and on is announced again.
    if (OnPlayerSpawned.hasListeners()) OnPlayerSpawned.invoke(*this);
}

void PlayerHandler::onFrame() {
    // Checked before anything else, so the frame that finds the failure panel adds nothing to the
    // statistics.
    if (!gameOver && runFailed()) EndRun();
    if (gameOver) return;
    Runtime& rt = runtime();
    const float dt = rt.deltaTime();
    speed = carController->playerSpeed;

    const Vec3 position = object()->position();
    distance += Vec3::distance(previousPosition, position) / 1000.0f;
    previousPosition = position;

    const float highSpeed = static_cast<float>(minimumSpeedForHighSpeed);
    // The current counter measures one unbroken stretch and restarts when speed drops below the
    // threshold; the total keeps adding up over the run.
    if (speed >= highSpeed) {
        highSpeedCurrent += dt;
        highSpeedTotal += dt;
    } else {
        highSpeedCurrent = 0;
    }

    const GamePlayHandler::Mode mode = Ref<GamePlayHandler>(GamePlayHandler::Instance())->mode;
    if (speed >= 0.5f * highSpeed && position.x <= 0 && mode == GamePlayHandler::Mode::OneWay) {
        opposideDirectionCurrent += dt;
        opposideDirectionTotal += dt;
    } else {
        opposideDirectionCurrent = 0;
    }

    if (mode == GamePlayHandler::Mode::TimeAttack) {
        timeLeft -= dt;
        // Clamping makes the test for exactly 0 reliable: 0.01 s left minus a 0.02 s frame gives
        // -0.01, becomes 0 and ends the run in this frame.
        if (timeLeft < 0) timeLeft = 0;
        if (timeLeft == 0) {
            // Out of time ends the run like a failure: the panel, then the best score.
            EndRun();
            // EndRun comes first so that gameOver is already set when the failure panel appears,
            // and runFailed isn't consulted again.
            runningLevel().fail();
            return;
        }
    }
    CheckStatus();
}

void PlayerHandler::onPhysicsStep() {
    if (!gameOver) CheckNearMiss();
}

void PlayerHandler::CheckNearMiss() {
    const LevelApi level = runningLevel();
    const int mask = level.trafficLayerMask();
    const float minSpeed = level.minSpeedForGainScore();
    const Vec3 origin = carController->CoM->position();
    const SceneObject& self = *object();
    const Vec3 right = self.right();
    sideRay(origin, -right, minSpeed, mask, currentTrafficCarNameLeft);
    sideRay(origin, right, minSpeed, mask, currentTrafficCarNameRight);

    RaycastHit hit;
    // The request is repeated on each physics step while the vehicle stays within the ray's 40
    // units.
    if (castSolid(origin, self.forward(), kAheadRayLength, mask, hit)) hitBodyObject(hit)->runOperation("ChangeLines");
}

void PlayerHandler::sideRay(Vec3 origin, Vec3 direction, float minSpeed, int mask, std::string& marker) {
    RaycastHit hit;
    if (castSolid(origin, direction, kSideRayLength, mask, hit)) {
        const std::string& name = hitBodyObject(hit)->name;
        // When one vehicle follows another with no clear step between them, only the name changes
        // and nothing is paid until the ray is empty.
        if (marker != name) marker = name;
        return;
    }
    // Speed is judged as the vehicle leaves the ray and must be strictly above the minimum; a
    // slower pass clears the marker unpaid.
    if (!marker.empty() && speed > minSpeed) score += nearMissAward(combo);
    marker.clear();
}

void PlayerHandler::onContactEnter(const Contact& contact) {
    if (contact.contacts.empty()) return;
    const LevelApi level = runningLevel();
    const float m = level.minSpeedForGainScore();
    const Vec3 v = contact.relativeVelocity;
    const Vec3 u = object()->up();
    const Vec3 n1 = contact.contacts.front().normal;
    const Vec3 nk = contact.contacts.back().normal;
    // Scales the impact by how upright the first and last contact normals are. With both normals
    // horizontal to an upright rider k is 1, and the test below compares the speed along each
    // normal: at a minimum of 10, 6 along both is glancing, while 12 along either counts as a hit.
    const float k = 1 - (std::fabs(Vec3::dot(u, nk)) + std::fabs(Vec3::dot(u, n1)));
    const Vec3 w = v * k;
    const float s = w.magnitude();
    // Avoids dividing by zero when the scaled velocity vanishes; a zero direction then counts as
    // glancing while the minimum is above 0.
    const Vec3 d = s > 0.00001f ? w / s : Vec3::zero();
    if (s * std::fabs(Vec3::dot(nk, d)) < m && s * std::fabs(Vec3::dot(n1, d)) < m) return;  // glancing
    combo = 0;
    if (v.magnitude() < m) return;
    // The whole mask is compared with one layer's bit, so the traffic mask must hold exactly one
    // layer for a hit to freeze the bicycle.
    if (level.trafficLayerMask() == layers::bit(contact.object->layer)) rigid->setIsKinematic(true);
}

void PlayerHandler::CheckStatus() {
    // The reset waits for a scene without a run handler; a PlayerHandler
    // never runs in one, so the rule stays as it is, inert.
    if (GamePlayHandler::Instance() || !roadPooling || rigid->isKinematic()) return;
    const Vec3 p = object()->position();
    if (speed < 5 || std::fabs(p.x) > 10 || std::fabs(p.y) > 10) {
        object()->setPositionAndRotation({0, 2, p.z + 10}, Quat::identity());
        rigid->setAngularVelocity(Vec3::zero());
        rigid->setVelocity({0, 0, 20});
    }
}

void PlayerHandler::EndRun() {
    if (gameOver) return;
    // Set before the event, so a listener that calls EndRun again returns at once instead of
    // raising it twice.
    gameOver = true;
    OnPlayerDied.invoke(*this);
}

bool PlayerHandler::runFailed() const {
    return runningLevel().panelShown(facts::kFailurePanel);
}

VR_OPERATIONS(PlayerHandler) {
    ops.add("CheckNearMiss", &PlayerHandler::CheckNearMiss);
    ops.add("CheckStatus", &PlayerHandler::CheckStatus);
    ops.add("EndRun", &PlayerHandler::EndRun);
    ops.field("score", &PlayerHandler::score);
    ops.field("combo", &PlayerHandler::combo);
    ops.field("maxCombo", &PlayerHandler::maxCombo);
    ops.field("timeLeft", &PlayerHandler::timeLeft);
    ops.field("speed", &PlayerHandler::speed);
    ops.field("distance", &PlayerHandler::distance);
    ops.field("gameOver", &PlayerHandler::gameOver);
}

}  // namespace vr::game
