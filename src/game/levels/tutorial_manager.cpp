/*
 * Switches the hand pointers for the accelerator and camera hints, each with one operation to show
 * it and one to clear it. On level 1 the accelerator hint is scheduled from onStart; the camera
 * hint waits for its operation to be called.
 */
#include "game/levels/tutorial_manager.hpp"

#include "game/core/level_api.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

Ref<TutorialManager> TutorialManager::ins;

void TutorialManager::onStart() {
    ins = this;
    // Scheduled by operation name, so the string must match the one registered below.
    if (const LevelApi level = runningLevel(); level && level.currentLevel() == 1) callLater("AcceleratorPointer", 0.1f);
}

void TutorialManager::AcceleratorPointer() { HandPointer[1]->setActive(true); }

void TutorialManager::ClickedOnAccelerator() { HandPointer[1]->setActive(false); }

void TutorialManager::CameraPointer() {
    BlackScreen[0]->setActive(true);
    HandPointer[0]->setActive(true);
    Disbale[1]->setActive(true);
    Disbale[0]->setActive(false);
}

void TutorialManager::ClickedOnCamera() {
    BlackScreen[0]->setActive(false);
    HandPointer[0]->setActive(false);
    Disbale[0]->setActive(true);
    Disbale[1]->setActive(false);
    // Time runs at normal speed again once the camera hint is answered.
    runtime().setTimeScale(1);
}

VR_OPERATIONS(TutorialManager) {
    ops.add("CameraPointer", &TutorialManager::CameraPointer);
    ops.add("ClickedOnCamera", &TutorialManager::ClickedOnCamera);
    ops.add("AcceleratorPointer", &TutorialManager::AcceleratorPointer);
    ops.add("ClickedOnAccelerator", &TutorialManager::ClickedOnAccelerator);
}

}  // namespace vr::game
