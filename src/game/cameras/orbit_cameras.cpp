/*
 * Turns pointer input, timed blends and per-frame easing into camera and object poses. In
 * CameraOrbit the GUI events set the shared isDrag flag, and the late frame step reads it to
 * choose between steering and idle turning before it places the camera. lerp_cam_main works by
 * request: a static flag raised at start or by check() makes the next frame launch the Transition
 * sequence. The remaining behaviours are independent of each other and act directly on their own
 * object.
 */
#include "game/cameras/orbit_cameras.hpp"

#include <cmath>

#include "platform/input/input.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

// ---------------------------------------------------------------- CameraOrbit

bool CameraOrbit::isDrag = false;
bool CameraOrbit::isMousePressed = false;

namespace {
bool multiTouch() { return input::isMobilePlatform() && input::touchCount() >= 2; }
}  // namespace

void CameraOrbit::onStart() {
    isDrag = false;
    const Vec3 e = object()->eulerAngles();
    x = e.y;
    y = e.x;
    DefaultCameraPose();
}

void CameraOrbit::DefaultCameraPose() {
    // Only stores the pose in the rotation and position fields; the object itself is moved in
    // onLateFrame. At zero yaw and pitch the offset is distance straight back along z.
    rotation = Quat::euler(y, x, 0);
    position = rotation * Vec3(0, 0, -distance) + target->position();
}

// A pinch is not a drag.
void CameraOrbit::onFrame() {
    if (multiTouch()) isDrag = false;
}

void CameraOrbit::onLateFrame() {
    SceneObject* t = target.get();
    if (!t) return;
    if (isDrag && input::isMobilePlatform()) {
        // A long drag keeps steering for a moment after the finger has lifted.
        if (input::touchCount() > 0) {
            // With the default speeds, a move of 10 in x adds 10 x 250 x 0.008 = 20 degrees of
            // yaw, and 10 in y takes 9.6 degrees off the pitch.
            const Vec2 move = input::getTouch(0).deltaPosition;
            x += move.x * xSpeed * 0.008f;
            y += move.y * ySpeed * -0.008f;
        }
    } else if (isDrag) {
        x += input::getAxis("Mouse X") * xSpeed * 0.02f;
        y -= input::getAxis("Mouse Y") * ySpeed * 0.02f;
    } else {
        // At xSpeed 250 this is 5 degrees a second for each unit of rotationSpeed, whatever the
        // frame rate.
        x += rotationSpeed * (runtime().deltaTime() * xSpeed * 0.02f);
    }
    // Only the pitch is limited; the yaw runs on freely so the orbit can go full circle.
    y = ClampAngle(y, yMinLimit, yMaxLimit);
    const Quat r = Quat::euler(y, x, 0);
    object()->setPositionAndRotation(r * Vec3(0, 0, -distance) + t->position(), r);
}

float CameraOrbit::ClampAngle(float angle, float min, float max) {
    // Takes off one turn at most before clamping: with limits -20 and 80, 370 becomes 10, while
    // 800 becomes 440 and ends at 80.
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return mathf::clamp(angle, min, max);
}

Vec3 CameraOrbit::pointerPosition() const {
    if (input::isMobilePlatform()) {
        if (input::touchCount() == 0) return {};
        const Vec2 p = input::getTouch(0).position;
        return {p.x, p.y, 0};
    }
    const Vec2 p = input::mousePosition();
    return {p.x, p.y, 0};
}

void CameraOrbit::onGui(const ui::GuiEvent& e) {
    if (multiTouch()) isDrag = false;
    switch (e.type) {
        case ui::GuiEventType::MouseDown:
            mouseDownPosition = pointerPosition();
            isMousePressed = true;
            break;
        case ui::GuiEventType::MouseDrag:
            // Stops a countdown left over from the previous release, which would otherwise end
            // this new drag.
            cancelCall("StartCounting");
            counter = 0;
            isDrag = true;
            break;
        case ui::GuiEventType::MouseUp:
            isMousePressed = false;
            mouseUpPosition = pointerPosition();
            xMouseMoved = std::fabs(mouseUpPosition.x - mouseDownPosition.x);
            yMouseMoved = std::fabs(mouseUpPosition.y - mouseDownPosition.y);
            // The drag must reach 5 on both axes to keep steering after release: travel of 30 by
            // 12 starts the countdown, 80 by 3 ends the drag at once.
            if (xMouseMoved < 5 || yMouseMoved < 5) isDrag = false;
            else callRepeating("StartCounting", 0.02f, 0.02f);
            break;
    }
}

void CameraOrbit::StartCounting() {
    counter += runtime().deltaTime();
    // At 60 frames a second the first call adds about 0.017 and ends the drag; at 120 it takes two
    // calls. The repeat is not cancelled here but by the next MouseDrag, which also zeroes the
    // counter.
    if (counter > 0.01f) isDrag = false;
}

VR_OPERATIONS(CameraOrbit) {
    ops.add("DefaultCameraPose", &CameraOrbit::DefaultCameraPose);
    ops.add("StartCounting", &CameraOrbit::StartCounting);
}

// ---------------------------------------------------------------- lerp_cam_main

bool lerp_cam_main::isLerp = false;
int32_t lerp_cam_main::i = 0;
Ref<lerp_cam_main> lerp_cam_main::Instance;

void lerp_cam_main::onStart() {
    Instance = this;
    i = 0;
    isLerp = true;
}

void lerp_cam_main::onFrame() {
    if (!isLerp) return;
    // Cleared before the launch, so one request starts one sequence rather than one every frame.
    isLerp = false;
    startSequence(Transition(), "Transition");
}

void lerp_cam_main::ChangeIndex() { i = 0; }
void lerp_cam_main::check() { isLerp = true; }
void lerp_cam_main::ontimerchanger() {}

// The blend is s x dt, so the flight creeps toward the target pose and ends
// a third of the way there at 60 frames a second; both poses are read afresh
// each frame so a moving target is followed.
Sequence lerp_cam_main::Transition() {
    float s = 0;
    while (s < 20) {
        Runtime& rt = runtime();
        const float dt = rt.deltaTime();
        // At normal time scale and a duration of 3.5, s gains 1 every 3.5 seconds, so reaching 20
        // takes about 70 seconds. At time scale 0 it stops growing and the sequence waits.
        s += dt * (rt.timeScale() / transitionDuration);
        SceneObject& from = *initialPos;
        SceneObject& to = *target[i];
        const float k = s * dt;
        lerpCam->setPosition(from.position() + (to.position() - from.position()) * mathf::clamp01(k));
        lerpCam->setRotation(Quat::lerp(from.rotation(), to.rotation(), k));
        co_await NextFrame{};
    }
    isLerp = false;
}

VR_OPERATIONS(lerp_cam_main) {
    ops.add("ChangeIndex", &lerp_cam_main::ChangeIndex);
    ops.add("check", &lerp_cam_main::check);
    ops.add("ontimerchanger", &lerp_cam_main::ontimerchanger);
}

// ---------------------------------------------------------------- heroCamera

void heroCamera::onStart() { position = heroShip->position(); }

void heroCamera::onFrame() {
    const Vec3 p = object()->position();
    const Vec3 f = objectToFollow->position();
    // Only x depends on the followed object. The y and z offsets are steps added per frame, so a z
    // offset of 0.1 travels 6 units a second at 60 frames a second.
    object()->setPosition({p.x + mathf::clamp01(smooth * runtime().deltaTime()) * (f.x - p.x),
                           p.y + _cameraOffset.y, p.z + _cameraOffset.z});
}

VR_OPERATIONS(heroCamera) {}

// ---------------------------------------------------------------- small behaviours

void CameraShake::onFrame() {
    if (!Effect) return;
    const float z = object()->position().z;
    const float r1 = random::range(-1.0f, 1.0f);
    const float r2 = random::range(-1.0f, 1.0f);
    object()->setPosition({r1 * 0.05f, r2 * 0.05f, z});
}
VR_OPERATIONS(CameraShake) {}

void LooK_At::onFrame() { object()->lookAt(*target); }
VR_OPERATIONS(LooK_At) {}

void LookTowardsCamera::onFrame() {
    if (visual::Camera* cam = Main_Camera.get()) object()->lookAt(*cam->object());
}
VR_OPERATIONS(LookTowardsCamera) {}

void followParent::onPhysicsStep() { object()->lookAt(*PlayerTransform); }
VR_OPERATIONS(followParent) {}

void moveForward::onStart() { rb = get<RigidBody>(); }
// Moves the object's transform directly; rb plays no part in the motion.
void moveForward::onPhysicsStep() { object()->translate({0, 0, 10 * runtime().deltaTime()}, Space::Self); }
VR_OPERATIONS(moveForward) {}

VR_OPERATIONS(rotation) {}

// ---------------------------------------------------------------- Move

void Move::onStart() {
    // Both lists need at least one entry before the start.
    targetPos = points[0];
    targetOr = orients[0];
    indexp = indexo = 0;
}

// Compares squared distances, so an accuracy of 0.01 means within 0.1 units. The test is strict:
// with accuracy 0 no point ever counts as reached.
bool Move::V3Equal(Vec3 a, Vec3 b) const { return (a - b).sqrMagnitude() < accuracy; }

// Past the last point the indices stop advancing, so the walker heads back
// to the first point and stays there.
void Move::onFrame() {
    SceneObject& o = *object();
    currentPosiition = o.position();
    if (V3Equal(currentPosiition, targetPos)) {
        if (indexp + 1 == points.count()) {
            targetPos = points[0];
        } else {
            ++indexp;
            targetPos = points[indexp];
        }
        // The orientation index advances in step with the point index and is bounded by the number
        // of points, which is why orients must be at least as long.
        if (indexo + 1 == points.count()) {
            targetOr = orients[0];
        } else {
            ++indexo;
            targetOr = orients[indexo];
        }
    }
    // Covers 1 % of what is left each frame, so the steps shrink and accuracy decides the arrival:
    // from 10 units away to within 0.1 takes about 460 frames.
    o.setPosition(currentPosiition + (targetPos - currentPosiition) * 0.01f);
    o.setRotation(Quat::lerp(o.rotation(), Quat::euler(targetOr), 0.01f));
}

VR_OPERATIONS(Move) {}

}  // namespace vr::game
