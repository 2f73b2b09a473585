#pragma once
// The in-play HUD of the gameplay scene: level number, level score and coin
// balance, progress, health, chances, the two camera views with their
// buttons and effects. Part of GameManager: the field names are the scene's.
#include "platform/runtime/object.hpp"
#include "platform/ui/controls.hpp"
#include "platform/ui/graphics.hpp"
#include "platform/visual/camera.hpp"

namespace vr::game {

struct LevelHud {
    Ref<SceneObject> gameplay;       // in-play HUD root: hidden at the finish, shown on respawn
    Ref<SceneObject> HUD;            // shown when the start fade ends
    Ref<SceneObject> fade;           // full-screen fade at level start
    Ref<ui::Text> levelno;           // "LEVEL: n"
    Ref<SceneObject> hideText;       // hidden in Endless mode
    Ref<ui::Slider> slider;          // level progress bar
    Ref<SceneObject> slider_;        // its object, hidden in Endless mode
    Ref<ui::Text> Gameplay_Score;    // level score in the HUD
    Ref<ui::Text> ScoreUpdate;       // HUD pop-up for the close-pass score
    Ref<ui::Text> ScoreText;         // coin balance on the level-complete panel
    List<Ref<ui::Text>> Texts;       // every text that shows the coin balance
    Ref<ui::Text> CoillisionText;    // remaining chances
    Ref<ui::Image> playerHealth;     // fill amount 0..1 is the rider's health
    List<Ref<visual::Camera>> CameraView;  // [0] inner view, [1] outer view
    List<Ref<SceneObject>> CameraButtons;  // [0], [1]: the two view-switch buttons
    List<Ref<SceneObject>> effectsPartical;  // [0], [1]: effects of the two views
    Ref<SceneObject> CoinCollectEffect;  // its Animator takes the trigger "isCoin"

    void showBalance(int coins);  // ":N" on every balance text
    void showView(int view);      // 0 inner, 1 outer; the other view's button offered
    void showEffectsOf(int view);
};

}  // namespace vr::game
