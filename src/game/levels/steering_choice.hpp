#pragma once
// The steering choice inside a level (buttons or tilt), its indicators, the
// "3, 2, 1" countdown panel and the one-time tutorials, with the stored keys
// they answer to. Part of GameManager: the field names are the scene's; the
// timing (what follows what, by operation name) stays on GameManager.
#include "platform/runtime/object.hpp"
#include "platform/ui/controls.hpp"
#include "platform/ui/graphics.hpp"

namespace vr::input {
class TiltRig;
}

namespace vr::game {

struct SteeringChoice {
    Ref<SceneObject> MainMeunu;      // carries the on-screen controls' tilt rig
    Ref<SceneObject> Control1;       // button-steering indicator
    Ref<SceneObject> control2;       // tilt-steering indicator
    Ref<ui::Button> HandleBtn;       // in-level choice: button steering
    Ref<ui::Button> tiltBtn;         // in-level choice: tilt steering
    List<Ref<SceneObject>> left_right;  // [0], [1] steering buttons; [2] shown by tilt(); [3] by buttons()
    Ref<SceneObject> controllerPanal;  // countdown panel before riding resumes
    Ref<ui::Text> Controller_Count;  // countdown digits "3", "2", "1"
    Ref<SceneObject> buttonTutorial;
    Ref<SceneObject> tiltTutorial;
    Ref<SceneObject> TutorialPanal;
    Ref<ui::Text> Tutorial;          // tutorial instruction
    bool tutorialRewardUnlocked = false;  // "TutorialRewardComplete" is 1
    static constexpr const char* TutorialRewardKey = "TutorialRewardComplete";

    enum class Choice { None, Buttons, Tilt };
    static Choice storedChoice();  // "handle" wins over "tilt"
    static void remember(Choice c);  // the two keys; buttons also confirm ("check")
    static void forget();          // the app left the foreground
    static bool confirmed();       // "check" is 1

    void showSteeringButtons(bool on);
    void showIndicator(Choice c);
    void offerOther(Choice c);     // the chosen steering's button locked, the other's free
    // Opens the tutorial of `c` once per install; false when it was shown before.
    bool openTutorialOnce(Choice c);
    void closeTutorial(Choice c);
    // The layouts of the HUD's own steering toggle (left_right[2] and [3]).
    void showToggleLayout(Choice c);
    input::TiltRig& tiltRig() const;  // the rig on MainMeunu

    // The tutorial gate of the start offers: read at set-up, set once.
    void readTutorialReward();
    void markTutorialRewardComplete();
};

}  // namespace vr::game
