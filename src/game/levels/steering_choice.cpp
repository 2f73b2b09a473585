/*
 * Keeps the player's choice of buttons or tilt in the progress store and makes the level's
 * controls match it. The static methods read and write the stored keys; the methods that take a
 * Choice to set indicators, buttons and layouts do not store it, so a caller must both remember a
 * choice and show it. Tutorials and their reward gate have keys of their own, which forget leaves
 * alone.
 */
#include "game/levels/steering_choice.hpp"

#include "game/core/keys.hpp"
#include "platform/input/controls.hpp"
#include "platform/runtime/error.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::game {

namespace {
ProgressStore& progress() { return ProgressStore::instance(); }
using Choice = SteeringChoice::Choice;
}  // namespace

Choice SteeringChoice::storedChoice() {
    if (progress().getInt(keys::Handle) == 1) return Choice::Buttons;
    if (progress().getInt(keys::Tilt) == 1) return Choice::Tilt;
    return Choice::None;
}

void SteeringChoice::remember(Choice c) {
    // None matches neither branch and leaves the stored keys as they are; forget is what clears
    // them.
    if (c == Choice::Buttons) {
        progress().setInt(keys::Check, 1);
        progress().setInt(keys::Tilt, 0);
        progress().setInt(keys::Handle, 1);
    } else if (c == Choice::Tilt) {
        progress().setInt(keys::Tilt, 1);
        progress().setInt(keys::Handle, 0);
    }
}

// The choice lasts only while the app stays in the foreground.
void SteeringChoice::forget() {
    progress().setInt(keys::Check, 0);
    progress().setInt(keys::Tilt, 0);
    progress().setInt(keys::Handle, 0);
}

bool SteeringChoice::confirmed() { return progress().getInt(keys::Check) == 1; }

void SteeringChoice::showSteeringButtons(bool on) {
    left_right[0]->setActive(on);
    left_right[1]->setActive(on);
}

void SteeringChoice::showIndicator(Choice c) {
    Control1->setActive(c == Choice::Buttons);
    control2->setActive(c == Choice::Tilt);
}

void SteeringChoice::offerOther(Choice c) {
    // With Choice::None both comparisons are false, so both buttons lock.
    tiltBtn->interactable = c == Choice::Buttons;
    HandleBtn->interactable = c == Choice::Tilt;
}

bool SteeringChoice::openTutorialOnce(Choice c) {
    const bool buttons = c == Choice::Buttons;
    const auto key = buttons ? keys::Initial1 : keys::Initial2;
    // The key's presence decides, not its value, and each steering has its own key, so both
    // tutorials can open once.
    if (progress().hasKey(key)) return false;
    TutorialPanal->setActive(true);
    (buttons ? buttonTutorial : tiltTutorial)->setActive(true);
    Tutorial->text = buttons ? "PRESS LEFT AND RIGHT BUTTON TO MOVE THE CHARACTER."
                             : "MOVE THE DEVICE LEFT AND RIGHT TO MOVE THE CHARACTER.";
    progress().setInt(key, keys::TutorialShownValue);
    progress().save();
    return true;
}

void SteeringChoice::closeTutorial(Choice c) {
    // Pass the choice the tutorial was opened with, or that tutorial's own object stays active.
    TutorialPanal->setActive(false);
    (c == Choice::Buttons ? buttonTutorial : tiltTutorial)->setActive(false);
}

void SteeringChoice::showToggleLayout(Choice c) {
    // Anything but Tilt, None included, gives the button layout.
    const bool tilt = c == Choice::Tilt;
    showSteeringButtons(!tilt);
    left_right[3]->setActive(!tilt);
    left_right[2]->setActive(tilt);
}

input::TiltRig& SteeringChoice::tiltRig() const {
    input::TiltRig* rig = MainMeunu->getInChildren<input::TiltRig>(true);
    if (!rig) raise(MainMeunu->name + " has no tilt rig");
    return *rig;
}

void SteeringChoice::readTutorialReward() {
    tutorialRewardUnlocked =
        progress().getInt(keys::TutorialRewardComplete, keys::TutorialRewardCompleteDefault) == 1;
    // A stored tutorial key also proves that a tutorial was shown, so the gate is opened and saved
    // here.
    if (!tutorialRewardUnlocked && (progress().hasKey(keys::Initial1) || progress().hasKey(keys::Initial2)))
        markTutorialRewardComplete();
}

void SteeringChoice::markTutorialRewardComplete() {
    if (tutorialRewardUnlocked) return;
    tutorialRewardUnlocked = true;
    progress().setInt(keys::TutorialRewardComplete, 1);
    progress().save();
}

}  // namespace vr::game
