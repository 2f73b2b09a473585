#pragma once
// The riding views and the finish-line cameras of the level and endless
// scenes, built around the player's bicycle.
//
//   CameraView[0] "InnerCamera": hangs from the bicycle (a close, leaning view), off
//   CameraView[1] "Camera":      SmoothFollow on a mount behind the bicycle
//                                ("CamMount"); also the camera the crash drift moves
//   cams[0] "FinishCam0":        PlayerFollow high behind the rider, looking at it
//   cams[1] "FinishCam1":        rides on "Camera"; left behind at the finish,
//                                it watches the rider roll on
//   cams[2] "FinishCam2":        CameraOrbit around the rider, turning by itself
// The finish cameras start inactive and draw over the riding views.
#include <array>

#include "platform/runtime/runtime.hpp"

namespace vr::visual {
class Camera;
}
namespace vr::game {
class GameManager;
class SmoothFollow;
class CameraOrbit;
}  // namespace vr::game

namespace vr::content {

struct CameraRigOptions {
    Vec3 mount{0, 2.4f, -6.5f};       // "CamMount", local to the bicycle
    float followSmoothing = 2.5f;     // SmoothFollow.SmoothFactor: sideways ease, per second
    Vec3 inner{0, 1.9f, -3.0f};       // "InnerCamera", local to the bicycle
    float innerPitch = 12;            // degrees down
    float finishOrbitDistance = 7;
    float finishOrbitTurn = 0.15f;    // CameraOrbit.rotationSpeed
};

struct CameraRigs {
    SceneObject* mount = nullptr;  // "CamMount" (SmoothFollow.hoodCam)
    SceneObject* outer = nullptr;  // "Camera", tag "MainCamera"
    SceneObject* inner = nullptr;  // "InnerCamera", tag "MainCamera", inactive
    visual::Camera* outerCamera = nullptr;
    visual::Camera* innerCamera = nullptr;
    game::SmoothFollow* follow = nullptr;
    game::CameraOrbit* finishOrbit = nullptr;
    std::array<SceneObject*, 3> finish{};  // "FinishCam0".."FinishCam2", inactive
};

// Builds the rigs into the scene being built; bicycle is "rigid_bike".
CameraRigs buildCameraRigs(Runtime& rt, SceneObject& bicycle, const CameraRigOptions& options = {});

// Wires the rigs into the level controller: CameraView and cams.
void assignCameraRigs(game::GameManager& gm, const CameraRigs& rigs);

}  // namespace vr::content
