#include "content/prefabs/camera_rigs.hpp"

#include "game/cameras/follow_cameras.hpp"
#include "game/cameras/orbit_cameras.hpp"
#include "game/levels/game_manager.hpp"
#include "platform/visual/camera.hpp"

namespace vr::content {

namespace {

constexpr float kFarClip = 600;

visual::Camera* camera(SceneObject* o, float depth) {
    o->tag = "MainCamera";
    auto* c = o->add<visual::Camera>();
    c->farClipPlane = kFarClip;
    c->depth = depth;
    return c;
}

}  // namespace

CameraRigs buildCameraRigs(Runtime& rt, SceneObject& bicycle, const CameraRigOptions& options) {
    CameraRigs rigs;

    rigs.mount = rt.create("CamMount", &bicycle);
    rigs.mount->setLocalPosition(options.mount);

    // The follow turns the camera to its fixed pitch once it finds the rider;
    // start it there so the first frames already look right.
    rigs.outer = rt.create("Camera");
    rigs.outer->setPositionAndRotation(rigs.mount->position(), Quat::euler(15, 0, 0));
    rigs.outerCamera = camera(rigs.outer, 0);
    rigs.follow = rigs.outer->add<game::SmoothFollow>();
    rigs.follow->hoodCam = rigs.mount;
    rigs.follow->SmoothFactor = options.followSmoothing;

    rigs.inner = rt.create("InnerCamera", &bicycle);
    rigs.inner->setLocalPosition(options.inner);
    rigs.inner->setLocalEulerAngles({options.innerPitch, 0, 0});
    rigs.innerCamera = camera(rigs.inner, 0);
    rigs.inner->setActive(false);  // the outer view is the one a ride starts in

    // Finish cameras draw over whichever riding view is still on.
    const Vec3 bike = bicycle.position();
    SceneObject* chase = rt.create("FinishCam0");
    chase->setPosition(bike + Vec3(0, 3, -6));
    camera(chase, 2);  // opens the finish over the others until the hand-over
    auto* follow = chase->add<game::PlayerFollow>();
    follow->PlayerTransform = &bicycle;
    follow->_cameraOffset = {0, -3, 6};
    chase->add<game::LooK_At>()->target = &bicycle;

    SceneObject* stay = rt.create("FinishCam1", rigs.outer);
    camera(stay, 1);
    stay->add<game::LooK_At>()->target = &bicycle;

    SceneObject* orbit = rt.create("FinishCam2");
    orbit->setEulerAngles({20, 0, 0});
    camera(orbit, 1);
    rigs.finishOrbit = orbit->add<game::CameraOrbit>();
    rigs.finishOrbit->target = &bicycle;
    rigs.finishOrbit->distance = options.finishOrbitDistance;
    rigs.finishOrbit->rotationSpeed = options.finishOrbitTurn;

    rigs.finish = {chase, stay, orbit};
    for (SceneObject* o : rigs.finish) o->setActive(false);
    return rigs;
}

void assignCameraRigs(game::GameManager& gm, const CameraRigs& rigs) {
    gm.CameraView = {rigs.innerCamera, rigs.outerCamera};
    gm.cams = {rigs.finish[0], rigs.finish[1], rigs.finish[2]};
}

}  // namespace vr::content
