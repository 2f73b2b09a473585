#pragma once
// Cameras that chase the rider. Each one sits on a camera object (or on the
// object a camera hangs from) and differs in when it runs, what it follows
// and how it smooths. Nothing calls them: the level controller and the
// finish line switch whole camera objects on and off.
#include <cstdint>

#include "platform/runtime/object.hpp"

namespace vr::game {

// Rides a mount point on the bicycle: x eased, y and z exact, every physics
// step. Three views (0 and 1 follow, 2 holds still) and a tunnel transition
// that eases topHeight down and back up.
class SmoothFollow : public Behaviour {
    VR_CLASS(SmoothFollow)

    Ref<SceneObject> hoodCam;          // the mount point followed
    static Ref<SceneObject> target;    // the object tagged "Player", found 0.1 s after start
    float topDistance = 9.5f;          // view tuning: written by the view and tunnel
    float topHeight = 6.0f;            // operations, read by nothing in the follow
    float topWidth = -1.2f;
    bool isChangeCamera = false;       // view cycling allowed
    Vec3 _cameraOffset{};              // added to the mount point
    float SmoothFactor = 0.5f;
    static Ref<SmoothFollow> instance;
    bool isTunnelCam = false;          // a tunnel transition is running

    void onStart() override;
    void onPhysicsStep() override;

    void setPlayer();
    void ChangeCamera();
    void tunnelEnterCamera();
    void tunnelExitCamera();
    void cameraDampingNear();
    void cameraDampingFar();

    int32_t view() const { return currentCamera; }

private:
    int32_t currentCamera = 0;  // 0, 1 or 2
    bool isCamAnimOnce = false;  // the tunnel's far transition may start
};

// Sits behind and above its target, turning with it (critically damped yaw)
// and pulling in along the line of sight when something is in the way.
// Runs after all frame updates.
class camFollow : public Behaviour {
    VR_CLASS(camFollow)

    float intendedHaight = 3;
    float intendedDistance = 3;
    float intendedBackAngle = 270;
    float intendedxPosition = 0;
    Ref<SceneObject> target;
    Ref<SceneObject> player;  // kept for the scene; not read
    float smooth = 0.3f;      // yaw smoothing time
    float distance = 5;
    float haight = 3;
    float Angle = 20;         // pitch, degrees
    static bool reverse;
    static int32_t Switch;    // kept for the scene; not read
    float lerpTime = 0;
    static bool gangster;
    int lineOfSightMask = 0;  // layers that block the view; empty: nothing does

    void onStart() override;
    void onLateFrame() override;

    // The camera distance along dir from origin that keeps the view clear.
    float AdjustLineOfSight(Vec3 origin, Vec3 dir);

private:
    float yVelocity = 0;  // yaw smoothing's velocity
    float backAngle = 270;
    float camDistance = 0;  // last ray length
};

// Closes a fixed fraction of the gap to the player object every physics step.
class CameraController : public Behaviour {
    VR_CLASS(CameraController)

    Ref<SceneObject> playerObject;
    float cameraTrackingSpeed = 0.2f;
    Vec3 lastTargetPosition{};
    Vec3 currentTargetPosition{};
    float currentLerpDistance = 0;

    void onStart() override;
    void onPhysicsStep() override;

    void trackPlayer();
};

// Critically damped chase of target + offsetRotate x Distance, looking at
// the target, every physics step.
class CharacterCamera : public Behaviour {
    VR_CLASS(CharacterCamera)

    Ref<SceneObject> target;
    float Distance = 5;
    float Height = 3;  // not read
    float Smooth = 6;  // smoothing time
    float ShakeDuration = 0;   // not read
    float ShakeAmplitude = 0;  // not read
    static CharacterCamera* Instance();
    Ref<SceneObject> _transform;  // own transform, set at start
    Quat shakeIntenivity{};       // not read
    Vec3 offsetRotate{};          // direction from the target to the camera
    Vec3 Velocity{1, 1, 1};       // smoothing's velocity

    void onStart() override;
    void onDisable() override;
    void onPhysicsStep() override;

    void smooth();  // kept for scene events; does nothing

private:
    static Ref<CharacterCamera> instance;
    Ref<SceneObject> myt;          // not read
    float lastOnGroundHeight = 0;  // not read
};

// Eases toward the player's position minus an offset, every physics step.
class PlayerFollow : public Behaviour {
    VR_CLASS(PlayerFollow)

    Ref<SceneObject> PlayerTransform;
    Vec3 _cameraOffset{};  // subtracted from the player's position
    float topDistance = 9.5f;  // the rest are kept for the scene; not read
    float topHeight = 6;
    float topWidth = -1.2f;
    float SmoothFactor = 0.5f;
    float distance = 0;
    bool LookAtPlayer = false;

    void onPhysicsStep() override;
};

// Turns to look at its target after all frame updates, and jitters
// camTransform while shakeDuration lasts.
class SmoothFollowBB : public Behaviour {
    VR_CLASS(SmoothFollowBB)

    Ref<SceneObject> target;
    float distance = 0;  // not read
    Ref<SceneObject> camTransform;  // what shakes
    float shakeDuration = 0;        // seconds of shake left
    float shakeAmount = 0.7f;       // not read
    float decreaseFactor = 1;
    bool isShakeAllow = false;
    static Ref<SmoothFollowBB> instance;

    void onCreate() override;
    void onEnable() override;
    void onStart() override;
    void onFrame() override;
    void onLateFrame() override;

private:
    Vec3 originalPos{};  // camTransform's local position when enabled
};

}  // namespace vr::game
