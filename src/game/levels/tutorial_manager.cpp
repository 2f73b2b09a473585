#include "game/levels/tutorial_manager.hpp"

#include "platform/runtime/runtime.hpp"

namespace vr::game {

Ref<TutorialManager> TutorialManager::ins;

void TutorialManager::onStart() { ins = this; }
void TutorialManager::CameraPointer() {}
void TutorialManager::ClickedOnCamera() {}
void TutorialManager::AcceleratorPointer() {}
void TutorialManager::ClickedOnAccelerator() {}

VR_OPERATIONS(TutorialManager) {
    ops.add("CameraPointer", &TutorialManager::CameraPointer);
    ops.add("ClickedOnCamera", &TutorialManager::ClickedOnCamera);
    ops.add("AcceleratorPointer", &TutorialManager::AcceleratorPointer);
    ops.add("ClickedOnAccelerator", &TutorialManager::ClickedOnAccelerator);
}

}  // namespace vr::game
