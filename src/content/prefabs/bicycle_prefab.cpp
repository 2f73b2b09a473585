/*
 * Assembles a rideable bicycle from scene objects and returns pointers to the parts that other
 * scene code needs. The input hub comes first, then the body with its colliders, the wheels, the
 * pedals and the rider, and the behaviours last, because they are handed pointers to parts that
 * must already exist. The behaviours share the centre of mass marker, the rider figure and the
 * bicycle object, so replacing one of these parts means updating every behaviour that holds it.
 * Sizes and forces come mainly from the tuning header and depend on each other there.
 */
#include "content/prefabs/bicycle_prefab.hpp"

#include "content/prefabs/bicycle_tuning.hpp"
#include "content/prefabs/mesh_helpers.hpp"
#include "content/shop_materials.hpp"
#include "game/pickups/spinners.hpp"
#include "game/riding/bicycle_code.hpp"
#include "game/riding/bike_collision_status.hpp"
#include "game/riding/collision_manager.hpp"
#include "game/riding/control_hub.hpp"
#include "game/riding/pedal_controls.hpp"
#include "platform/physics/physics.hpp"
#include "platform/rider/rider_animation.hpp"
#include "platform/ui/animator.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::content {

namespace tune = bicycle_tuning;

namespace {

// Carried by the frame, the front guard and the rider, the three objects with box or capsule
// colliders; the wheel objects are left untagged.
constexpr const char* kPlayerTag = "Player";

// The position is in the parent's space, so moving a parent carries its children along.
SceneObject* child(Runtime& rt, const char* name, SceneObject* parent, Vec3 localPosition) {
    SceneObject* o = rt.create(name, parent);
    o->setLocalPosition(localPosition);
    return o;
}

// A wheel collider with the visible wheel as its first child (spinning about
// its local x) and the modelled wheel inside it.
WheelCollider* wheel(Runtime& rt, const char* name, SceneObject* bike, Vec3 position, Vec3 meshPosition,
                     SceneObject*& meshOut) {
    SceneObject* o = child(rt, name, bike, position);
    auto* w = o->add<WheelCollider>();
    w->radius = tune::wheelRadius;
    w->suspensionDistance = tune::suspensionDistance;
    w->suspensionSpring = {tune::suspensionSpring, tune::suspensionDamper, tune::suspensionTarget};
    w->forceAppPointDistance = tune::forceAppPointDistance;
    // This object has no shape of its own: it is the pivot handed back to the caller, and the tyre
    // follows whatever is done to it.
    meshOut = child(rt, "wheel", o, meshPosition);
    SceneObject* tyre = child(rt, "tyre", meshOut, {});
    // The cylinder is sized by diameter: radius 0.35 gives 0.7 in y and z, with 0.1 of thickness
    // along the x axle.
    float d = tune::wheelRadius * 2;
    mesh(tyre, visual::PrimitiveShape::Cylinder, {0.1f, d, d}, Color::black())->model = "bicycle_wheel";
    return w;
}

}  // namespace

Bicycle buildBicycle(Runtime& rt, const BicycleOptions& options) {
    Bicycle b;

    // The input hub.
    b.scenario = rt.create("gameScenario");
    // The hub's object has no parent, so it stays put while the bicycle moves. It must exist
    // before bicycle_code is wired below.
    b.hub = b.scenario->add<game::controlHub>();
    if (options.keyboard) b.keyboard = b.scenario->add<game::keyboardControls>();

    // The body.
    SceneObject* bike = b.root = rt.create("rigid_bike");
    bike->tag = kPlayerTag;
    bike->setPosition(options.position);
    bike->setRotation(Quat::euler(0, options.yaw, 0));
    if (options.isplayer) rt.setFocus(bike);  // the activation window follows the rider
    auto* body = bike->add<RigidBody>();
    body->setMass(tune::mass);
    auto* frame = bike->add<BoxCollider>();
    // Half of 0.7 puts the box ends at z -0.35 and 0.35, while the wheels stand at -0.55 and 0.55.
    // Lengthening the box could bring it into the wheels' ground rays.
    frame->size = tune::frameSize;
    frame->center = tune::frameCenter;
    // The frame and the rider wear the shop's shared materials, so the chosen
    // bicycle and rider show in play.
    visual::MeshRenderer* frameMesh = mesh(bike, visual::PrimitiveShape::Box, {0.08f, 0.08f, 1.0f}, bicycleMaterial());
    frameMesh->model = "bicycle";

    // Centre 0.75 plus half of 0.3 reaches z 0.9, level with the front of the tyre (0.55 + 0.35).
    SceneObject* bumper = child(rt, "front_guard", bike, tune::bumperCenter);
    bumper->tag = kPlayerTag;
    bumper->add<BoxCollider>()->size = tune::bumperSize;

    // An empty marker that starts at the riding height. bicycle_code and pedalControls both
    // receive this same object.
    SceneObject* com = child(rt, "CoM", bike, {0, tune::normalCoM, 0});

    // Wheels, fork and pedals.
    SceneObject* frontMesh = nullptr;
    SceneObject* rearMesh = nullptr;
    WheelCollider* front = wheel(rt, "coll_front_wheel", bike, tune::frontWheelPosition, {}, frontMesh);
    WheelCollider* rear = wheel(rt, "coll_rear_wheel", bike, tune::rearWheelPosition, tune::rearWheelMeshPosition,
                                rearMesh);
    SceneObject* fork = child(rt, "fork_down", front->object(), tune::forkPosition);  // the frame model draws the fork

    SceneObject* pedalsObj = b.pedals = child(rt, "bicycle_pedals", bike, {0, -0.55f, 0});
    mesh(pedalsObj, visual::PrimitiveShape::Box, {0.4f, 0.34f, 0.2f}, {0.2f, 0.2f, 0.2f})->model = "bicycle_crank";
    // The pedals sit at opposite ends of the crank, 0.17 above and below its centre, which matches
    // the 0.34 height of its box.
    SceneObject* pedalLeft = child(rt, "pedal_left", pedalsObj, {-0.1f, 0.17f, 0});
    SceneObject* pedalRight = child(rt, "pedal_right", pedalsObj, {0.1f, -0.17f, 0});

    // The tyre mark behind the rear wheel, on the road; the level controller switches it.
    SceneObject* trail = b.trail = child(rt, "trail", bike, {0, -1.08f, -0.55f});
    auto* ribbon = trail->add<visual::TrailRenderer>();
    ribbon->emitting = false;
    ribbon->time = 1.2f;
    ribbon->startWidth = 0.05f;
    ribbon->endWidth = 0.04f;
    ribbon->startColor = {0.05f, 0.05f, 0.06f, 0.35f};
    ribbon->endColor = Color::clear();

    // The rider: its capsule is one of the bicycle's "Player" colliders.
    SceneObject* cyclist = b.cyclist = child(rt, "cyclist", bike, tune::riderPosition);
    cyclist->tag = kPlayerTag;
    auto* capsule = cyclist->add<CapsuleCollider>();
    capsule->radius = tune::riderRadius;
    capsule->height = tune::riderHeight;
    SceneObject* riderBody = child(rt, "rider_body", cyclist, {});
    auto* skin = riderBody->add<visual::SkinnedMeshRenderer>();
    // Width is the capsule's diameter, 0.44, and y is half its height, 0.55. The ragdoll reuses
    // this size so the two figures match.
    skin->localSize = {tune::riderRadius * 2, tune::riderHeight / 2, tune::riderRadius * 2};
    skin->sharedMaterial = riderMaterial();
    riderBody->add<ui::Animator>()->controller = "cyclist";
    SceneObject* ragdoll = child(rt, "rider_ragdoll", cyclist, {});
    mesh(ragdoll, visual::PrimitiveShape::Capsule, skin->localSize, {0.2f, 0.4f, 0.8f});
    // Starts hidden so that the animated figure alone is shown; RiderAnimation gets both figures
    // below.
    ragdoll->setActive(false);

    // Behaviours. The spinner is off until scene wiring turns the rider over
    // (the bomb's recovery operations switch it off again).
    bike->add<game::RotateBehaviour>()->setEnabled(false);
    auto* code = b.code = bike->add<game::bicycle_code>();
    code->coll_frontWheel = front;
    code->coll_rearWheel = rear;
    code->meshFrontWheel = frontMesh;
    code->meshRearWheel = rearMesh;
    // Angles run from 0 to 360, so a lean of 50 degrees to the other side reads 310, outside
    // 60..300, while 70 reads 290 and counts as a fall.
    code->crashAngle01 = tune::crashAngle01;
    code->crashAngle02 = tune::crashAngle02;
    code->crashAngle03 = tune::crashAngle03;
    code->crashAngle04 = tune::crashAngle04;
    code->CoM = com;
    code->normalCoM = tune::normalCoM;
    code->CoMWhenCrahsed = tune::CoMWhenCrahsed;
    code->suspensionFront_down = fork;
    code->frontBrakePower = tune::frontBrakePower;
    // Passed unscaled, because set-up multiplies it by 20 (2.25 becomes 45); scaling it here as
    // well would apply the factor twice.
    code->LegsPower = tune::LegsPower;
    code->airRes = tune::airRes;
    code->outsideControls = b.hub;
    code->sensitivity = tune::sensitivity;
    code->playerSpeed = tune::playerSpeed;
    code->bicycle = bike;
    code->veloMan = riderBody;
    code->isplayer = options.isplayer;
    code->moveDuration = tune::moveDuration;
    code->characterBody = body;

    auto* pedals = b.pedalControl = pedalsObj->add<game::pedalControls>();
    pedals->pedalLeft = pedalLeft;
    pedals->pedalRight = pedalRight;
    pedals->CoM = com;
    pedals->veloMan = riderBody;
    pedals->stuntBike = bike;
    pedals->pedals = 1;

    // Sits on the parent of both figures, so switching either figure off leaves this behaviour
    // active.
    auto* anim = b.riderAnimation = cyclist->add<rider::RiderAnimation>();
    anim->feed = code;
    anim->animatedRider = riderBody;
    anim->ragdoll = ragdoll;

    if (options.vehicleChances) b.collisionStatus = bike->add<game::BikeCollisionStatus>();
    if (options.rampJumps) {
        b.collisionManager = bike->add<game::CollisionManager>();
        // Despite its name this is a force: 375000 over a 0.02 s step on 1500 kg adds 5 m/s, so a
        // change of mass or step length changes the jump.
        b.collisionManager->jumpSpeed = tune::jumpSpeed;
    }
    return b;
}

}  // namespace vr::content
