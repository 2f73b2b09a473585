#pragma once
// Hand pointers of the first level: the accelerator hint shown at start and
// the camera-button hint the scene shows and clears. It reads the level
// controller's CurrentLevel before its first frame, so a scene creates it
// after the GameManager.
#include "platform/runtime/object.hpp"

namespace vr::game {

class TutorialManager : public Behaviour {
    VR_CLASS(TutorialManager)

    List<Ref<SceneObject>> BlackScreen;  // [0]: dimming overlay for the camera hint
    List<Ref<SceneObject>> HandPointer;  // [0]: at the camera button; [1]: at the accelerator
    List<Ref<SceneObject>> Disbale;      // [0] and [1] swap while the camera hint shows
    static Ref<TutorialManager> ins;     // registered before the first frame

    void onStart() override;

    void CameraPointer();
    void ClickedOnCamera();
    void AcceleratorPointer();
    void ClickedOnAccelerator();
};

}  // namespace vr::game
