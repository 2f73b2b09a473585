#pragma once
// Orbit, transition and effect cameras, the look-at helpers and the small
// movers the scenes use for set pieces.
#include <cstdint>

#include "platform/audio/audio.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/runtime/object.hpp"
#include "platform/ui/graphics.hpp"
#include "platform/ui/pointer.hpp"
#include "platform/visual/camera.hpp"

namespace vr::game {

// Circles its target. A pointer drag steers it; left alone it turns by
// itself at rotationSpeed. A long drag keeps steering briefly after release.
class CameraOrbit : public Behaviour, public ui::GuiHandler {
    VR_CLASS(CameraOrbit)

    Ref<SceneObject> target;
    float distance = 10;
    float xSpeed = 250;
    float ySpeed = 120;
    float yMinLimit = -20;
    float yMaxLimit = 80;
    float rotationSpeed = 0;  // idle turning factor
    static bool isDrag;          // a drag steers the orbit
    static bool isMousePressed;

    void onStart() override;
    void onFrame() override;
    void onLateFrame() override;
    void onGui(const ui::GuiEvent& e) override;

    void DefaultCameraPose();
    static float ClampAngle(float angle, float min, float max);
    void StartCounting();

    float yaw() const { return x; }
    float pitch() const { return y; }

private:
    Vec3 pointerPosition() const;

    float x = 0, y = 0;    // orbit yaw and pitch, degrees
    float xx = 0, yy = 0;  // not read
    float counter = 0;     // time since a long drag was released
    Vec3 mouseUpPosition{};
    Vec3 mouseDownPosition{};
    float xMouseMoved = 0, yMouseMoved = 0;  // pointer travel of the last drag
    Vec3 position{};   // the default pose
    Quat rotation{};
};

// Flies lerpCam from initialPos toward entry i of target, following both
// poses as they move.
class lerp_cam_main : public Behaviour {
    VR_CLASS(lerp_cam_main)

    float transitionDuration = 3.5f;
    List<Ref<SceneObject>> target;  // poses to fly to
    List<Ref<SceneObject>> horses;  // not read
    Ref<SceneObject> initialPos;    // the start pose
    Ref<SceneObject> lerpCam;       // the camera that moves
    static bool isLerp;             // start a transition on the next frame
    static int32_t i;               // index into target
    static Ref<lerp_cam_main> Instance;
    Ref<audio::AudioSource> au;     // the rest are kept for the scene; not read
    const audio::AudioClip* car_change = nullptr;
    const audio::AudioClip* btnclick = nullptr;
    const audio::AudioClip* nos = nullptr;
    Ref<ui::Text> score;
    float timercam = 0;

    void onStart() override;
    void onFrame() override;

    void ChangeIndex();
    void check();
    void ontimerchanger();
    Sequence Transition();

private:
    float t_ = 6;             // not read
    float time = 0, time1 = 0;  // not read
};

// Tracks objectToFollow sideways (x only) every frame.
class heroCamera : public Behaviour {
    VR_CLASS(heroCamera)

    Ref<SceneObject> heroShip;
    float smooth = 2.5f;
    float distance = -70;
    float minHorizontal = 0, maxHorizontal = 0, minVertical = 0, maxVertical = 0;  // not read
    Vec3 position{};  // heroShip's position at start
    Vec3 _cameraOffset{};  // added to y and z every frame
    Ref<SceneObject> objectToFollow;

    void onStart() override;
    void onFrame() override;
};

// Jitters the object within 0.05 of the world origin in x and y while Effect is on.
class CameraShake : public Behaviour {
    VR_CLASS(CameraShake)
    bool Effect = false;
    void onFrame() override;
};

class LooK_At : public Behaviour {
    VR_CLASS(LooK_At)
    Ref<SceneObject> target;
    void onFrame() override;
};

class LookTowardsCamera : public Behaviour {
    VR_CLASS(LookTowardsCamera)
    Ref<visual::Camera> Main_Camera;
    void onFrame() override;
};

class followParent : public Behaviour {
    VR_CLASS(followParent)
    Ref<SceneObject> PlayerTransform;
    Ref<SceneObject> player;  // the rest are kept for the scene; not read
    float rotationDamping = 0;
    float heightDamping = 0;
    Vec3 offset{};
    void onPhysicsStep() override;
};

// Moves 10 units a second along its own forward, every physics step.
class moveForward : public Behaviour {
    VR_CLASS(moveForward)
    float thrust = 0;  // not read
    Ref<RigidBody> rb;  // fetched at start
    void onStart() override;
    void onPhysicsStep() override;
};

// A placeholder the scenes carry; it does nothing.
class rotation : public Behaviour {
    VR_CLASS(rotation)
};

// Walks a path of points with an orientation each, easing 1 % a frame; after
// the last point it returns to the first and parks there.
class Move : public Behaviour {
    VR_CLASS(Move)

    List<Vec3> points;   // world positions
    List<Vec3> orients;  // Euler angles, one per point (at least as many)
    float accuracy = 0;  // squared arrival distance

    void onStart() override;
    void onFrame() override;

    bool V3Equal(Vec3 a, Vec3 b) const;
    int32_t pointIndex() const { return indexp; }

private:
    Vec3 currentPosiition{};
    Vec3 targetPos{};
    Vec3 targetOr{};
    int32_t indexp = 0, indexo = 0;
};

}  // namespace vr::game
