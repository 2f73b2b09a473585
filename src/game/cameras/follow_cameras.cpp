/*
 * Drives chase cameras from the runtime's start, physics-step and frame callbacks. The followers
 * that ease their position read the target, close part of the gap and write the result back, so
 * the camera's own position is the state carried between steps. camFollow eases its yaw instead
 * and shortens its distance by a ray cast, while SmoothFollowBB only aims and shakes. SmoothFollow
 * also runs a tunnel transition through repeating calls, with view cycling locked until the return
 * has finished.
 */
#include "game/cameras/follow_cameras.hpp"

#include <cmath>
#include <string>

#include "platform/physics/raycast.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

namespace {
bool nameContains(const SceneObject& o, std::string_view part) { return o.name.find(part) != std::string::npos; }
}  // namespace

// ---------------------------------------------------------------- SmoothFollow

Ref<SceneObject> SmoothFollow::target;
Ref<SmoothFollow> SmoothFollow::instance;

void SmoothFollow::onStart() {
    isTunnelCam = false;
    isChangeCamera = true;
    instance = this;
    currentCamera = 0;
    callLater("setPlayer", 0.1f);
}

void SmoothFollow::setPlayer() {
    target = runtime().findWithTag("Player");
    object()->setEulerAngles({15, 0, 0});
}

// Sideways sway is eased so lean and lane changes do not jerk the view;
// height and distance stay locked to the mount.
void SmoothFollow::onPhysicsStep() {
    // target only gates the follow, which stays idle while it is empty; the position comes from
    // hoodCam. View 2 also returns here, so the camera holds its place.
    if (!target || currentCamera > 1) return;
    const Vec3 h = hoodCam->position();
    const Vec3 p = object()->position();
    // The share of the sideways gap closed this step: SmoothFactor 0.5 and a step of 0.02 s give
    // 0.01. The clamp keeps a long step from overshooting.
    const float k = mathf::clamp01(SmoothFactor * runtime().deltaTime());
    object()->setPosition({p.x + (h.x + _cameraOffset.x - p.x) * k, h.y + _cameraOffset.y, h.z + _cameraOffset.z});
}

void SmoothFollow::ChangeCamera() {
    if (!isChangeCamera) return;
    // Cycles 0, 1, 2, 0. View 2 sets no tuning of its own, so view 1's 7 and 3 stay in place.
    currentCamera = currentCamera + 1 >= 3 ? 0 : currentCamera + 1;
    if (currentCamera == 1) {
        topDistance = 7;
        topHeight = 3;
    } else if (currentCamera == 0) {
        topDistance = 10;
        topHeight = 4;
    }
}

void SmoothFollow::tunnelEnterCamera() {
    // Only view 0 has a tunnel transition. Cycling is locked until cameraDampingFar ends, so its
    // closing reset to view 0's values cannot land on another view.
    if (currentCamera != 0) return;
    isChangeCamera = false;
    isTunnelCam = true;
    callRepeating("cameraDampingNear", 0.2f, 0.0001f);
}

void SmoothFollow::cameraDampingNear() {
    // Keeps repeating after the height has reached 2.5, because tunnelExitCamera takes the pending
    // call as its sign that a tunnel was entered. Cancelling it here would leave the first
    // tunnel's exit with nothing to start.
    if (topHeight > 2.5f) topHeight -= 0.8f * runtime().deltaTime();
}

void SmoothFollow::tunnelExitCamera() {
    if (!isTunnelCam) return;
    if (isCallPending("cameraDampingNear")) {
        cancelCall("cameraDampingNear");
        isCamAnimOnce = true;
    }
    // A second exit call during the return finds cameraDampingFar already pending and changes
    // nothing.
    if (!isCallPending("cameraDampingFar") && isCamAnimOnce) {
        callRepeating("cameraDampingFar", 0.2f, 0.0001f);
        isCamAnimOnce = false;
    }
}

void SmoothFollow::cameraDampingFar() {
    if (topHeight < 5) {
        topHeight += 0.8f * runtime().deltaTime();
        return;
    }
    isTunnelCam = false;
    isCamAnimOnce = true;
    topDistance = 10;
    topHeight = 4;
    isChangeCamera = true;
    cancelCall("cameraDampingFar");
}

VR_OPERATIONS(SmoothFollow) {
    ops.add("setPlayer", &SmoothFollow::setPlayer);
    ops.add("ChangeCamera", &SmoothFollow::ChangeCamera);
    ops.add("tunnelEnterCamera", &SmoothFollow::tunnelEnterCamera);
    ops.add("tunnelExitCamera", &SmoothFollow::tunnelExitCamera);
    ops.add("cameraDampingNear", &SmoothFollow::cameraDampingNear);
    ops.add("cameraDampingFar", &SmoothFollow::cameraDampingFar);
}

// ---------------------------------------------------------------- camFollow

bool camFollow::reverse = false;
int32_t camFollow::Switch = 0;
bool camFollow::gangster = false;

void camFollow::onStart() {
    reverse = false;
    gangster = false;
    lerpTime = 0.25f;
    if (runtime().sceneName().find("ironrideGame") != std::string::npos) {
        intendedxPosition = 0;
        intendedHaight = 3;
        intendedDistance = 6;
    }
}

void camFollow::onLateFrame() {
    SceneObject& cam = *object();
    SceneObject& t = *target;
    const float dt = runtime().deltaTime();
    // While reverse or gangster is set, backAngle and haight hold their last values. Otherwise,
    // with lerpTime 0.25, a haight of 3 heading for 5 becomes 3.5 in one frame.
    if (!gangster && !reverse) {
        backAngle = intendedBackAngle;
        const float k = mathf::clamp01(lerpTime);
        distance += (intendedDistance - distance) * k;
        haight += (intendedHaight - haight) * k;
    }

    float a = cam.eulerAngles().y;
    // Picks the short way round: for a wanted yaw of 10 and a = 350 the difference is -340, which
    // becomes 20, so the camera turns 20 degrees on instead of 340 back.
    float d = std::fmod(t.localEulerAngles().z + backAngle - a, 360.0f);
    if (d < 0) d += 360;
    if (d > 180) d -= 360;
    a = mathf::smoothDamp(a, a + d, yVelocity, smooth, dt);

    // The rotation must be set first, since dir is read back from it; otherwise the camera would
    // be placed by the previous frame's angle.
    cam.setEulerAngles({Angle, a, 0});
    const Vec3 dir = cam.rotation() * Vec3::back();
    const Vec3 tp = t.position();
    if (!nameContains(t, "Bip01")) {
        distance = intendedDistance;
        const float c = AdjustLineOfSight(tp + Vec3(0, haight, 0), dir);
        cam.setPosition(tp + Vec3(intendedxPosition, haight, 0) + dir * c);
    } else {
        // A rag-doll bone after a fall: stay close above it.
        distance = 0.75f;
        const Vec3 origin = tp + Vec3(0, 0.25f, 0);
        const float c = AdjustLineOfSight(origin, dir);
        cam.setPosition(origin + dir * c);
    }
}

float camFollow::AdjustLineOfSight(Vec3 origin, Vec3 dir) {
    // With distance 6 and an obstacle 4 away the result is 4. Without a hit it is distance with
    // its sign kept, as only the ray length uses the absolute value.
    camDistance = std::fabs(distance);
    RaycastHit hit;
    if (physics::raycast(origin, dir, hit, camDistance, lineOfSightMask)) return hit.distance;
    return distance;
}

VR_OPERATIONS(camFollow) {}

// ---------------------------------------------------------------- CameraController

void CameraController::onStart() {
    lastTargetPosition = currentTargetPosition = playerObject->position();
    currentLerpDistance = 1;
}

void CameraController::trackPlayer() {
    const Vec3 c = object()->position();
    const Vec3 p = playerObject->position();
    // Only x and y are compared, so a gap in z alone does not move the camera. Otherwise the blend
    // restarts from the camera's present place each step: at speed 0.2 a gap of 10 becomes 8, then
    // 6.4.
    if (c.x == p.x && c.y == p.y) {
        currentTargetPosition = c;
        currentLerpDistance = 1;
    } else {
        currentTargetPosition = p;
        currentLerpDistance = 0;
    }
    lastTargetPosition = c;
}

void CameraController::onPhysicsStep() {
    trackPlayer();
    currentLerpDistance += cameraTrackingSpeed;
    object()->setPosition(lastTargetPosition + (currentTargetPosition - lastTargetPosition) *
                                                   mathf::clamp01(currentLerpDistance));
}

VR_OPERATIONS(CameraController) { ops.add("trackPlayer", &CameraController::trackPlayer); }

// ---------------------------------------------------------------- CharacterCamera

Ref<CharacterCamera> CharacterCamera::instance;
CharacterCamera* CharacterCamera::Instance() { return singleInstance(instance); }

void CharacterCamera::onStart() { _transform = object(); }
void CharacterCamera::onDisable() { instance.reset(); }

void CharacterCamera::onPhysicsStep() {
    SceneObject& t = *target;
    const Vec3 wanted = t.position() + offsetRotate * Distance;
    // Velocity carries the smoothing's state from step to step, so nothing else should reset it
    // mid-chase. Aiming comes after the move, to look from the new place.
    _transform->setPosition(Vec3::smoothDamp(_transform->position(), wanted, Velocity, Smooth, runtime().deltaTime()));
    _transform->lookAt(t);
}

void CharacterCamera::smooth() {}

VR_OPERATIONS(CharacterCamera) { ops.add("smooth", &CharacterCamera::smooth); }

// ---------------------------------------------------------------- PlayerFollow

void PlayerFollow::onPhysicsStep() {
    const Vec3 t = PlayerTransform->position();
    const Vec3 p = object()->position();
    // The offset points from the camera to the player: with a z offset of 10 the camera settles at
    // the player's z minus 10.
    object()->setPosition(p + (t - _cameraOffset - p) * mathf::clamp01(SmoothFactor * runtime().deltaTime()));
}

VR_OPERATIONS(PlayerFollow) {}

// ---------------------------------------------------------------- SmoothFollowBB

Ref<SmoothFollowBB> SmoothFollowBB::instance;

void SmoothFollowBB::onCreate() { instance = this; }
void SmoothFollowBB::onEnable() { originalPos = camTransform->localPosition(); }

void SmoothFollowBB::onStart() {
    if (!target) target = runtime().find("CamHelper");
    if (!camTransform) camTransform = object();
}

void SmoothFollowBB::onLateFrame() {
    if (SceneObject* t = target.get()) object()->lookAt(*t);
}

// A shake freezes while the game is paused and resumes with it.
void SmoothFollowBB::onFrame() {
    SceneObject& cam = *camTransform;
    if (shakeDuration > 0 && runtime().timeScale() > 0.0001f) {
        isShakeAllow = true;
        const Vec2 r1 = random::insideUnitCircle();
        const Vec2 r2 = random::insideUnitCircle();
        // The jitter is laid around originalPos, not the current position, so successive frames do
        // not add up to a drift; z keeps its current value.
        cam.setLocalPosition({originalPos.x + r1.x, originalPos.y + r2.y, cam.localPosition().z});
        shakeDuration -= runtime().deltaTime() * decreaseFactor;
    } else if (shakeDuration <= 0 && isShakeAllow) {
        isShakeAllow = false;
        shakeDuration = 0;
        cam.setLocalPosition({originalPos.x, originalPos.y, cam.localPosition().z});
    }
}

VR_OPERATIONS(SmoothFollowBB) {}

}  // namespace vr::game
