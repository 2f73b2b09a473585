// The scene left unshaded under opaque UI: the window shows exactly what
// shading everything shows, at full size and stretched from smaller, and a
// panel that goes away leaves no hole behind it.
#include "offscreen.hpp"
#include "platform/ui/ui.hpp"

#include <cstdlib>

namespace vr::render::testing {
namespace {

class UiCoverShot : public OffscreenTest {
protected:
    // Draws a moment covered, then the same moment shaded everywhere; the
    // pixels must agree. What was left unshaded still holds an earlier
    // moment, as in play, so a cover reaching too far shows.
    void expectCoverInvisible(const std::string& what, bool expectCovers) {
        renderer_->ui().setCovering(true);
        renderer_->render();
        fastForward(0.5);
        renderer_->render();
        Image covered = renderer_->readPixels();
        int covers = renderer_->ui().stats().covers;
        renderer_->ui().setCovering(false);
        renderer_->render();
        Image all = renderer_->readPixels();
        renderer_->ui().setCovering(true);
        if (expectCovers) {
            EXPECT_GT(covers, 0) << what << ": nothing was covered";
        }
        ASSERT_EQ(covered.rgba.size(), all.rgba.size());
        for (size_t i = 0; i < covered.rgba.size(); ++i) {
            if (i % 4 == 3) continue;  // the window's alpha is not shown
            if (covered.rgba[i] != all.rgba[i]) {
                size_t px = i / 4;
                ADD_FAILURE() << what << ": differs at pixel (" << px % static_cast<size_t>(all.width) << ", "
                              << px / static_cast<size_t>(all.width) << "), " << int(covered.rgba[i]) << " against "
                              << int(all.rgba[i]);
                return;
            }
        }
    }
};

TEST_F(UiCoverShot, TheWindowShowsWhatShadingEverythingShowsAtEveryScale) {
    struct Case {
        const char* scene;
        bool covers;  // has plain opaque panels large enough at every scale
    };
    for (Case c : {Case{"MainMenu", true}, Case{"Render Showcase", false}}) {
        ASSERT_TRUE(load(c.scene, 3)) << c.scene;
        for (float scale : {1.0f, 0.7f, 0.5f}) {
            renderer_->setRenderScale(scale);
            expectCoverInvisible(std::string(c.scene) + " at " + std::to_string(scale), c.covers);
        }
        renderer_->setRenderScale(1);
    }
}

TEST_F(UiCoverShot, APanelGoneLeavesTheSceneDrawnWhereItWas) {
    ASSERT_TRUE(load("MainMenu", 3));
    renderer_->render();
    int before = renderer_->ui().stats().covers;
    ASSERT_GT(before, 0);
    // Every plain opaque panel hidden: the next frame covers nothing and shades all.
    int hidden = 0;
    for (ui::Image* img : rt_->findBehaviours<ui::Image>())
        if (img->sprite.empty() && img->color.a >= 1 && img->object()->activeSelf()) {
            img->object()->setActive(false);
            ++hidden;
        }
    ASSERT_GT(hidden, 0);
    expectCoverInvisible("panels hidden", false);
    renderer_->render();
    EXPECT_LT(renderer_->ui().stats().covers, before);
}

}  // namespace
}  // namespace vr::render::testing
