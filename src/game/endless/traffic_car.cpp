/*
 * Drives one traffic vehicle through its rigid body. onCreate prepares the body, the look-ahead
 * trigger and the layers. Each physics step then derives desiredSpeed from the free distance,
 * turns the vehicle, blends its velocity toward the heading and, last, advances a lane change, so
 * a new steeringAngle takes effect one step later. Two repeating timers feed this loop by
 * resetting distance and requesting lane changes. TrafficPooling sets lane and position, then runs
 * OnReAligned to restart the vehicle's state.
 */
#include "game/endless/traffic_car.hpp"

#include "game/core/level_api.hpp"
#include "game/endless/game_play_handler.hpp"
#include "game/endless/traffic_pooling.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/visual/camera.hpp"

namespace vr::game {

namespace {
constexpr float kFreeDistance = 60;
constexpr float kBrakeBelow = 50;
constexpr float kSpeedRuleStart = 10;  // no speed at or below this free distance
constexpr float kSpeedRuleSpan = 50;
constexpr float kHeadingRate = 3;
constexpr float kVelocityRate = 3;
constexpr float kSpinDamping = 10;
constexpr float kWheelDegreesPerUnit = 20;
constexpr float kSpeedUpEvery = 4;
constexpr int kLaneTimerMin = 15;  // whole seconds, both included
constexpr int kLaneTimerMax = 44;
constexpr float kTopSpeedSpread = 1.5f;

// Number of the highest layer in a mask (the whole-number base-2
// logarithm), or -1 for an empty or negative mask.
int layerOfMask(int mask) {
    if (mask <= 0) return -1;
    // Counts the shifts until one bit is left: 256 takes eight and gives 8, and 384 (256 + 128)
    // also gives 8 because lower bits are ignored.
    int layer = 0;
    while (mask >>= 1) ++layer;
    return layer;
}

void setLayerOfActive(SceneObject& o, int layer) {
    // An inactive object ends the descent, so everything below it keeps its layer too.
    if (!o.activeInHierarchy()) return;
    o.layer = layer;
    for (SceneObject* c : o.children()) setLayerOfActive(*c, layer);
}
}  // namespace

void TrafficCar::onCreate() {
    rigid = get<RigidBody>();
    RigidBody& body = *rigid;
    body.setDrag(1);
    body.setAngularDrag(4);
    body.setMaxAngularVelocity(2.5f);

    // The vehicle's own lights light nothing and cost no pixels.
    std::vector<visual::Light*> lights;
    object()->getAllInChildren(lights);
    for (visual::Light* l : lights) {
        if (!l->enabled()) continue;
        l->renderMode = visual::LightRenderMode::ForceVertex;
        l->cullingMask = 0;
    }

    distance = kFreeDistance;
    // Must be settled before buildTriggerVolume, which reads the body box's size, centre and pose.
    if (!bodyCollider) bodyCollider = getInChildren<BoxCollider>();
    buildTriggerVolume();

    body.setConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationX |
                        RigidbodyConstraints::FreezeRotationZ);
    // Keeps the base value, because maximumSpeed is redrawn on each re-alignment.
    _maximumSpeed = maximumSpeed;

    const int mask = runningLevel().trafficLayerMask();
    const int layer = layerOfMask(mask);
    if (layer < 0) {
        log::warn(objectName() + "/TrafficCar: the traffic layer mask " + std::to_string(mask) +
                  " names no layer; layers left as they are");
        return;
    }
    setLayerOfActive(*object(), layer);
    // Has to follow setLayerOfActive: the trigger object is a child of the vehicle by now, and the
    // recursive pass would put it on the traffic layer.
    triggerCollider->object()->layer = layers::nameToLayer("TrafficCarVolume");
}

void TrafficCar::buildTriggerVolume() {
    const BoxCollider& body = *bodyCollider;
    const SceneObject& bodyObject = *body.object();
    SceneObject* t = runtime().create("TriggerVolume");
    t->setPositionAndRotation(body.bounds().center, bodyObject.rotation());
    t->setParent(object(), true);
    // The scale is relative to the parent, so it is set after the object has been attached to the
    // vehicle.
    t->setLocalScale(bodyObject.localScale());
    auto* box = t->add<BoxCollider>();
    box->isTrigger = true;
    const Vec3 s = body.size, c = body.center;
    // With s.z = 4 and c.z = 0 the box is 12 long and centred at 4, so it spans -2 to 10 in local
    // units, starting level with the body's rear.
    box->size = {kTriggerWidthFactor * s.x, s.y, kTriggerLengthFactor * s.z};
    // Reaches one and a half body lengths ahead of the body's front.
    box->center = {c.x, 0, c.z + 1.5f * s.z - 0.5f * s.z};
    triggerCollider = box;
}

void TrafficCar::onStart() {
    callRepeating("SpeedUp", kSpeedUpEvery, kSpeedUpEvery);
    // Delay and period are drawn separately per vehicle, which keeps the pool from changing lanes
    // in unison; the period then stays fixed for this vehicle.
    const int first = random::range(kLaneTimerMin, kLaneTimerMax + 1);
    const int every = random::range(kLaneTimerMin, kLaneTimerMax + 1);
    callRepeating("ChangeLines", static_cast<float>(first), static_cast<float>(every));
}

void TrafficCar::onFrame() {
    spawnProtection += runtime().deltaTime();
    Wheels();
}

void TrafficCar::Wheels() {
    const float step = desiredSpeed * kWheelDegreesPerUnit * runtime().deltaTime();
    for (const auto& wheel : wheelModels) {
        // Kept within a turn so the angle keeps its precision on long runs.
        wheelRotation = mathf::repeat(wheelRotation + step, 360);
        wheel->setLocalRotation(Quat::eulerX(wheelRotation));
    }
}

void TrafficCar::onPhysicsStep() {
    const float h = runtime().fixedDeltaTime();
    if (immobilized) {
        // Removes a fraction h of the remaining speed per step, about 2% at h = 0.02, so the
        // vehicle slows gradually instead of stopping dead.
        desiredSpeed = mathf::lerp(desiredSpeed, 0, mathf::clamp01(h));
    } else {
        // Speed rises linearly with free distance: 10 or less gives 0, 35 gives half of
        // maximumSpeed, and 60 or more gives all of it.
        desiredSpeed = maximumSpeed * mathf::clamp01((distance - kSpeedRuleStart) / kSpeedRuleSpan);
        if (desiredSpeed > maximumSpeed) desiredSpeed = maximumSpeed;
        if (desiredSpeed < 0) desiredSpeed = 0;
    }
    brakingOn = distance < kBrakeBelow;

    if (!GamePlayHandlerInstance) GamePlayHandlerInstance = GamePlayHandler::Instance();
    const GamePlayHandler::Mode mode = GamePlayHandlerInstance->mode;
    SceneObject& self = *object();
    if (!immobilized && mode != GamePlayHandler::Mode::OneWay)
        self.setRotation(Quat::lerp(self.rotation(), steeringAngle, mathf::clamp01(kHeadingRate * h)));

    RigidBody& body = *rigid;
    // Uses the heading just set above. At h = 0.02 the velocity moves 6% of the way to its target
    // per step, so changes of speed and direction are eased in.
    body.setVelocity(Vec3::slerp(body.velocity(), self.forward() * desiredSpeed, mathf::clamp01(kVelocityRate * h)));
    body.setAngularVelocity(Vec3::lerp(body.angularVelocity(), Vec3::zero(), mathf::clamp01(kSpinDamping * h)));

    if (immobilized || mode == GamePlayHandler::Mode::TwoWay) return;
    laneChangeStep();
}

void TrafficCar::laneChangeStep() {
    switch (changingLines) {
        case ChangingLines::Straight:
            steeringAngle = Quat::identity();
            return;
        case ChangingLines::Right:
        case ChangingLines::Left:
            break;
    }
    if (!TrafficPoolingInstance) TrafficPoolingInstance = TrafficPooling::Instance();
    const List<Ref<SceneObject>>& lines = TrafficPoolingInstance->lines;
    const float x = object()->position().x;
    if (changingLines == ChangingLines::Right) {
        // In the last lane the request is simply dropped. This test also keeps currentLine + 1
        // inside the list, and covers an empty list, where count - 1 is -1.
        if (currentLine >= lines.count() - 1) {
            changingLines = ChangingLines::Straight;
        } else if (x >= lines[currentLine + 1]->position().x - kLaneReachedWithin) {
            // The lane index changes only on arrival: with markers at x = 0 and 4, a vehicle
            // leaving lane 0 counts as in lane 1 from x = 3.5. The next step then steers it
            // straight.
            ++currentLine;
            changingLines = ChangingLines::Straight;
        } else {
            steeringAngle = Quat::angleAxis(kLaneTurnDegrees, Vec3::up());
        }
    } else {
        if (currentLine <= 0) {
            changingLines = ChangingLines::Straight;
        } else if (x <= lines[currentLine - 1]->position().x + kLaneReachedWithin) {
            --currentLine;
            changingLines = ChangingLines::Straight;
        } else {
            steeringAngle = Quat::angleAxis(-kLaneTurnDegrees, Vec3::up());
        }
    }
}

void TrafficCar::ChangeLines() {
    if (changingLines != ChangingLines::Straight) return;
    changingLines = random::range(0, 2) == 0 ? ChangingLines::Left : ChangingLines::Right;
}

void TrafficCar::SpeedUp() { distance = kFreeDistance; }

void TrafficCar::OnReAligned() {
    immobilized = false;
    spawnProtection = 0;
    RigidBody& body = *rigid;
    // Moving the vehicle does not clear its motion, so the speed and spin of the previous run are
    // removed here.
    body.setVelocity(Vec3::zero());
    body.setAngularVelocity(Vec3::zero());
    changingLines = ChangingLines::Straight;
    // Draws from the base speed, not the last draw, so repeated recycling cannot compound it: a
    // base of 10 gives 10 to 15 every time.
    maximumSpeed = random::range(_maximumSpeed, kTopSpeedSpread * _maximumSpeed);
    distance = kFreeDistance;
}

// onStart's timers and TrafficPooling look these operations up by name, so a renamed string must
// change there as well.
VR_OPERATIONS(TrafficCar) {
    ops.add("ChangeLines", &TrafficCar::ChangeLines);
    ops.add("SpeedUp", &TrafficCar::SpeedUp);
    ops.add("OnReAligned", &TrafficCar::OnReAligned);
    ops.add("Wheels", &TrafficCar::Wheels);
}

}  // namespace vr::game
