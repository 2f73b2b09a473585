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
