// Screenshots of the game's own scenes: what the picture must hold, from the
// scene and UI model, not byte comparisons.
#include "offscreen.hpp"
#include "platform/ui/ui.hpp"

namespace vr::render::testing {
namespace {

class GameShot : public OffscreenTest {
protected:
    // Buttons on top at their centre (nothing covers them) with an opaque plain or sprite image.
    std::vector<SceneObject*> visibleButtons() {
        std::vector<SceneObject*> out;
        ui::UiSystem& uis = ui::UiSystem::of(*rt_);
        for (ui::Button* b : rt_->findBehaviours<ui::Button>()) {
            auto* img = b->object()->get<ui::Image>();
            ui::RectTransform* r = b->object()->get<ui::RectTransform>();
            if (!img || !r || !b->isActiveAndEnabled() || img->drawColor().a < 0.99f) continue;
            if (uis.pointerTarget(r->screenRect().center()) == b->object()) out.push_back(b->object());
        }
        return out;
    }
};

TEST_F(GameShot, MainMenuDrawsEveryButtonWhereTheUiModelPutsIt) {
    ASSERT_TRUE(load("MainMenu", 30));
    Picture p = shoot();
    p.save("main_menu");
    EXPECT_GT(p.distinctColours(), 8) << "the picture is nearly blank";
    std::vector<SceneObject*> buttons = visibleButtons();
    ASSERT_GE(buttons.size(), 3u) << "the menu shows its buttons";
    for (SceneObject* b : buttons) {
        Rect r = b->get<ui::RectTransform>()->screenRect();
        EXPECT_TRUE(rectangleDrawnAt(p, r, 3)) << b->name;
        // The face takes the image's colour (a plain or lightly shaded sprite).
        Color want = b->get<ui::Image>()->drawColor();
        Rgb got = p.mean({r.x + 6, r.y + 4, 12, 4});
        EXPECT_NEAR(got.r, want.r, 0.12f) << b->name;
        EXPECT_NEAR(got.g, want.g, 0.12f) << b->name;
        EXPECT_NEAR(got.b, want.b, 0.12f) << b->name;
    }
}

}  // namespace
}  // namespace vr::render::testing

#include "game/offers/reward_offer_manager.hpp"

namespace vr::render::testing {
namespace {

// The reward-offer dialog is built at run time over whatever scene plays;
// it draws like any UI: the backdrop dims the game, the dialog and its two
// buttons sit where the model puts them, and the title shows.
TEST_F(GameShot, RewardOfferDialogDrawsOverTheGame) {
    ASSERT_TRUE(load("Render Showcase"));
    Rgb before = shoot().meanFrac(0.02f, 0.3f, 0.12f, 0.4f);
    game::RewardOfferManager* offers = game::RewardOfferManager::Instance();
    ASSERT_NE(offers, nullptr);
    offers->ShowLevelCompletionOffer();
    rt_->runFrames(2);
    ASSERT_NE(rt_->find("RewardOfferPanel"), nullptr);
    Picture p = shoot();
    p.save("reward_offer");
    Rgb dimmed = p.meanFrac(0.02f, 0.3f, 0.12f, 0.4f);
    EXPECT_LT(brightness(dimmed), brightness(before) * 0.75f) << "the backdrop dims the game";
    Rect dialog = screenRectOf(*rt_, "Dialog");
    EXPECT_TRUE(rectangleDrawnAt(p, dialog));
    for (const char* name : {"Watch Video", "No Thanks"}) {
        Rect b = screenRectOf(*rt_, name);
        EXPECT_TRUE(rectangleDrawnAt(p, b, 3)) << name;
        Rgb face = p.mean({b.x + 4, b.y + 3, 10, 4});
        EXPECT_GT(face.b, face.r + 0.4f) << name << ": the buttons' blue";
    }
    // The title's white letters stand out on the dark dialog.
    Rect title = screenRectOf(*rt_, "Title");
    int bright = 0;
    for (int y = static_cast<int>(title.y); y < static_cast<int>(title.yMax()); ++y)
        for (int x = static_cast<int>(title.x); x < static_cast<int>(title.xMax()); ++x) bright += brightness(p.at(x, y)) > 0.8f;
    EXPECT_GT(bright, 30);
}

}  // namespace
}  // namespace vr::render::testing
