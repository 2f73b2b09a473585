#pragma once
// Cameras and lights of a scene.
#include "platform/runtime/geometry.hpp"
#include "platform/runtime/object.hpp"

namespace vr::visual {

enum class ClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Behaviour {
    VR_CLASS_NO_OPS(Camera)
    VR_CLONABLE(Camera)

    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;  // higher draws later (on top)
    bool orthographic = false;
    float orthographicSize = 5;
    ClearFlags clearFlags = ClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
    Rect viewport{0, 0, 1, 1};  // normalised
    // The gradient sky a Skybox camera clears to, top and horizon (fog fades
    // to the horizon); alpha 0: the renderer's own day sky.
    Color skyZenith{0, 0, 0, 0}, skyHorizon{0, 0, 0, 0};

    // The first enabled camera on an active object tagged "MainCamera", or null.
    static Camera* main();
    // Enabled cameras on active objects, lowest depth first.
    static std::vector<Camera*> allCameras();
};

enum class LightType { Directional, Point, Spot };
// How a light is applied: chosen by the renderer, per pixel or per vertex.
enum class LightRenderMode { Auto, ForcePixel, ForceVertex };

class Light : public Behaviour {
    VR_CLASS_NO_OPS(Light)
    VR_CLONABLE(Light)

    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;
    bool shadows = false;
    LightRenderMode renderMode = LightRenderMode::Auto;
    int cullingMask = ~0;  // layers this light lights; 0 lights nothing
};

}  // namespace vr::visual
