#include "content/ghost_builder.hpp"

#include "content/shop_materials.hpp"
#include "content/ui_builder.hpp"
#include "game/ghost/ghost_rider.hpp"
#include "game/levels/game_manager.hpp"
#include "platform/ui/ui.hpp"

namespace vr::content {

void buildGhost(Runtime& rt, const RideRig& rig) {
    using uib::kCenter;
    using uib::kTop;
    game::GameManager& gm = *rig.screen.manager;
    SceneObject& canvas = *rig.screen.canvas;

    SceneObject* obj = rt.create("Ghost");
    auto* figure = obj->add<visual::GhostFigure>();
    // The player's own looks, so the chosen bicycle and rider race themselves.
    figure->bicycleMaterial = bicycleMaterial();
    figure->riderMaterial = riderMaterial();
    auto* ghost = obj->add<game::GhostRider>();
    ghost->figure = figure;
    ghost->player = rig.bicycle.root;

    // The gap: under the HUD's top rows, over the road; it outlives the HUD at
    // the finish, and the panels cover it (just above the in-play group).
    SceneObject& hud = uib::group(canvas, "GhostHud", kCenter, uib::kReferenceScreen);
    ui::rectOf(hud).stretch();
    hud.add<ui::SafeArea>();
    if (SceneObject* gameplay = gm.gameplay.get()) hud.setSiblingIndex(gameplay->siblingIndex() + 1);
    ui::Text& gap = uib::label(hud, "GhostGap", "", kTop, {400, 100}, {0, -400}, 72);
    // A portrait screen has the buttons' row across that height: under them.
    uib::portrait(*gap.object(), kTop, {400, 100}, {0, -760});
    gap.fontStyle = ui::FontStyle::Bold;
    gap.alignment = ui::TextAnchor::MiddleCenter;
    gap.raycastTarget = false;
    gap.object()->setActive(false);
    ghost->GapText = &gap;

    // Beside "Next" on a landscape screen: the line to its left, the button to its right;
    // on a portrait one the line over the score and the button under "Replay".
    SceneObject& complete = *gm.Refrence[game::facts::kCompletePanel];
    SceneObject& best = uib::group(complete, "NewBest", kCenter, uib::kReferenceScreen);
    ui::rectOf(best).stretch();
    // Narrow beside "Next", so the previous best wraps onto a line of its own.
    ui::Text& line = uib::label(best, "NewBestText", "", kCenter, {340, 150}, {-470, 170}, 38);
    uib::portrait(*line.object(), kCenter, {900, 80}, {0, 460});
    line.color = {1.0f, 0.85f, 0.3f, 1};
    line.fontStyle = ui::FontStyle::Bold;
    line.alignment = ui::TextAnchor::MiddleCenter;
    ui::Button& race = uib::button(best, "RaceGhostButton", "Race the ghost", kCenter, {420, 150}, {560, 170},
                                   {0.15f, 0.55f, 0.65f, 1});
    uib::portrait(*race.object(), kCenter, {420, 150}, {0, -510});
    uib::onClick(race, *gm.object(), "Buttons", std::string("Restart"));
    gm.Button.push_back(&race);
    best.setActive(false);
    ghost->NewBest = &best;
    ghost->NewBestText = &line;
}

}  // namespace vr::content
