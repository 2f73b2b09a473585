#pragma once
// The player's bicycle: one rigid body on two wheel colliders. Each physics
// step turns the hub's values into rear-wheel torque, speed-dependent drag, a
// movable centre of mass and a sideways slide between two fixed limits; pins
// pitch and yaw so it always faces along the course; detects a crash from
// its roll and pitch; and places the visible front wheel and fork.
#include <cstdint>

#include "platform/physics/physics.hpp"
#include "platform/rider/rider_animation.hpp"
#include "platform/runtime/object.hpp"
#include "platform/ui/controls.hpp"
#include "platform/ui/graphics.hpp"

namespace vr::game {

class controlHub;
class pedalControls;

// One key of a scene curve (time, value).
struct CurveKey {
    float time = 0;
    float value = 0;
};

class bicycle_code : public Behaviour, public rider::RiderFeed {
    VR_CLASS(bicycle_code)

    bicycle_code();

    Ref<WheelCollider> coll_frontWheel;  // its first child is the visible wheel
    Ref<WheelCollider> coll_rearWheel;   // takes the motor torque
    Ref<SceneObject> meshFrontWheel;     // follows the fork
    Ref<SceneObject> meshRearWheel;      // lowered once at set-up

    float tmpMassShift = 0;  // fore-aft centre-of-mass offset (local z)
    bool crashed = false;
    float crashAngle01 = 0, crashAngle02 = 0;  // roll (local z, 0..360) counted as a crash
    float crashAngle03 = 0, crashAngle04 = 0;  // pitch (local x, 0..360) counted as a crash
    Ref<SceneObject> CoM;  // centre-of-mass marker; its local position is the body's centre of mass
    float normalCoM = 0;        // centre-of-mass height while riding
    float CoMWhenCrahsed = 0;   // centre-of-mass height after a crash
    Ref<SceneObject> rearPendulumn;  // only whether it is set matters
    Ref<SceneObject> steeringWheel;
    Ref<SceneObject> suspensionFront_down;  // lower fork, follows the front wheel mesh

    List<CurveKey> wheelbarRestrictCurve;
    float tempMaxWheelAngle = 0;

    float frontBrakePower = 0;  // x30 at set-up
    float LegsPower = 0;        // x20 at set-up; factor of the motor torque
    float airRes = 0;           // factor of the linear drag

    Ref<controlHub> outsideControls;  // replaced at set-up by the hub on "gameScenario"

    float bikeSpeed = 0;  // km/h rounded to a whole number, x 0.1
    bool isReverseOn = false;
    float speed = 0;
    float sensitivity = 0;  // sideways-slide gain
    float opponent_power = 0;
    float playerSpeed = 0;  // throttle strength, driven by the accelerator every frame
    float smooth = 0, z = 0;
    float y = 0;  // the pinned pitch and yaw
    float spin = 0, MassShift = 0;
    Ref<SceneObject> bicycle;  // the body the jump ramp pushes
    Ref<SceneObject> veloMan;
    Ref<ui::Slider> sliderValue;
    float Tilt_value = 0;  // last Horizontal read
    float Tilt_value_z = 0;
    float tilt_x = 1;

    static Ref<bicycle_code> ins;  // set at set-up
    // ins while it is alive, otherwise the first bicycle in the loaded scenes.
    static bicycle_code* instance();

    bool isplayer = false;  // throttle forced and motor torque applied
    bool is_speed = false;  // accelerator held
    bool isleft = false, isright = false;
    float moveSpeedTemp = 0;  // 10 x the scene's playerSpeed; the accelerator caps at 5x this
    float tiltControl = 0, Tilt_MoveSpeed = 0, smoothSpeed = 0;
    Vec3 Startposition{}, endposition{};
    Ref<SceneObject> reposition_point;
    float moveTime = 0;
    float moveDuration = 0.1f;  // sideways smoothing rate
    float Pressed = 0;          // smoothed steering passed to Steer
    float m_CurrentTurnAmount = 0, m_SmoothTurnTime = 0;
    static constexpr float updateSpeed = 30;
    float tempval = 0;
    float timeStartedLerping = 0;
    float lerpTime = 0;
    Vec2 endpos{}, Startpos{};
    Vec3 velocity{};
    int trafficCarsLayer = 0;
    Ref<RigidBody> characterBody;  // this object's body, fetched at set-up
    Ref<ui::Text> tilt;

    // Operations.
    void OnPress();
    void OnRelease();
    void Right();
    void left();
    void slidee();
    void resetCyclePosition();
    void reset();
    void Steer(float value);
    void ApplyLocalPositionToVisuals(WheelCollider& collider);
    void RearSuspensionRestoration();
    void FrontSuspensionRestoration(int weakness);
    Vec3 lerp(Vec3 start, Vec3 end, float timeStart, float duration);
    void shake_off();

    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;

    rider::RiderSignals riderSignals() const override;

private:
    friend struct RidingProbe;
    void setCentreOfMassFromMarker();

    bool isFrontWheelInAir = true;
    float stiffPowerGain = 0;
    int32_t normalFrontSuspSpring = 0, normalRearSuspSpring = 0;
    bool forgeBlocked = true;
    float baseDistance = 0;  // wheelbase measured at set-up
    Vec3 wheelCCenter{};
    RaycastHit hit;
    Ref<SceneObject> ctrlHub;
    float frontWheelAPD = 0;
    Ref<SceneObject> pedals;
    Ref<pedalControls> linkToStunt;
    bool rearPend = false;
};

}  // namespace vr::game
