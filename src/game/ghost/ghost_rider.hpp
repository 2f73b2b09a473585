#pragma once
// The best run of the level, riding along as a see-through rider: it reads
// the run's pose samples by the run clock and hands the pose to the
// renderer's GhostFigure. It has no collider, no tag and no named parts, so
// nothing in the game meets it. It also shows how the player stands against
// it: the gap at each checkpoint and at the finish, and the completion
// panel's new-best line with a button to race the new ghost.
//
// Does nothing at all with the stored choice off (keys::Ghost), outside the
// Levels family, or without a usable best run.
#include <optional>

#include "game/replay/replay.hpp"
#include "platform/runtime/object.hpp"
#include "platform/ui/graphics.hpp"
#include "platform/visual/ghost_figure.hpp"

namespace vr::game {

class GhostRider : public Behaviour {
    VR_CLASS(GhostRider)

    // ---- set in the scene
    Ref<visual::GhostFigure> figure;  // what the renderer draws
    Ref<SceneObject> player;          // the player's bicycle root ("rigid_bike")
    Ref<ui::Text> GapText;            // the gap, over the HUD (the HUD hides at the finish)
    Ref<SceneObject> NewBest;         // the completion panel's new-best line and race button
    Ref<ui::Text> NewBestText;
    float gapShowSeconds = 3;         // real seconds a gap stays up

    // ---- what it does, for scripts (published)
    bool racing = false;  // a best run rides along
    float opacity = 0;    // as drawn this frame
    float lastGap = 0;    // the last gap shown, seconds (+ behind the best run)

    // The stored choice: on unless keys::Ghost holds 0.
    static bool switchedOn();
    static void setSwitchedOn(bool on);

    void onStart() override;
    void onLateFrame() override;

private:
    void takeLayout();
    void pose(float seconds);
    void watchMarks();
    void showGap(float seconds);
    void showNewBest();
    Sequence hideGapLater();

    bool watching_ = false;  // switched on, in the Levels family
    std::optional<replay::Run> best_;
    size_t marksSeen_ = 0;
    bool finishSeen_ = false;
    bool completionSeen_ = false;
    bool layoutTaken_ = false;
    SequenceHandle gapTimer_{};
};

}  // namespace vr::game
