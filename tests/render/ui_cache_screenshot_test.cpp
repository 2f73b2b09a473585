// The UI's kept picture: after any change the window shows what drawing the
// UI straight shows, never a stale panel, text or colour.
#include "offscreen.hpp"
#include "platform/ui/ui.hpp"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdlib>

namespace vr::render::testing {
namespace {

class UiCacheShot : public OffscreenTest {
protected:
    // Draws the same state straight, then through the kept picture.
    void expectKeptMatchesStraight(const char* what, bool changed) {
        renderer_->ui().setCaching(false);
        renderer_->render();
        Image straight = renderer_->readPixels();
        renderer_->ui().setCaching(true);
        // A colour the picture never has: every pixel must be drawn again, none left from before.
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer_->render();
        Image kept = renderer_->readPixels();
        const UiStats& st = renderer_->ui().stats();
        EXPECT_FALSE(st.direct) << what << ": the kept picture was not used";
        if (changed) {
            EXPECT_GT(st.redrawnTiles, 0) << what;
        } else {
            EXPECT_EQ(st.redrawnTiles, 0) << what << ": nothing changed, nothing to draw again";
        }
        ASSERT_EQ(kept.rgba.size(), straight.rgba.size());
        int worst = 0;
        size_t at = 0;
        for (size_t i = 0; i < kept.rgba.size(); ++i) {
            if (i % 4 == 3) continue;  // the window's alpha is not shown
            int d = std::abs(int(kept.rgba[i]) - int(straight.rgba[i]));
            if (d > worst) worst = d, at = i / 4;
        }
        EXPECT_LE(worst, 2) << what << ": differs by " << worst << " at pixel (" << at % static_cast<size_t>(kept.width) << ", "
                            << at / static_cast<size_t>(kept.width) << ")";
        if (changed && !last_.rgba.empty()) {
            EXPECT_NE(straight.rgba, last_.rgba) << what << ": the change shows nowhere";
        }
        last_ = straight;
    }
    // A frame of the game without drawing it, so the next draw is the first after a change.
    void step() { fastForward(1.0 / 50.0); }
    Image last_;
};

// At full size, and smaller where the scene is stretched under the kept
// picture in the same pass.
TEST_F(UiCacheShot, EveryChangeShowsAtOnceAsDrawingStraightWould) {
    for (float scale : {1.0f, 0.6f}) {
        SCOPED_TRACE("render scale " + std::to_string(scale));
        ASSERT_TRUE(load("Render Showcase", 3));
        renderer_->setRenderScale(scale);
        last_ = {};
        expectKeptMatchesStraight("as loaded", false);

        rt_->find("CoinText")->get<ui::Text>()->text = "Coins 9999";
        step();
        expectKeptMatchesStraight("a text changed", true);

        rt_->find("CoinPanel")->get<ui::Image>()->color = {0.8f, 0.1f, 0.1f, 1};
        step();
        expectKeptMatchesStraight("a colour changed", true);

        rt_->find("VolumeSlider")->get<ui::Slider>()->setValue(0.1f);
        step();
        expectKeptMatchesStraight("a slider moved", true);

        rt_->find("CoinPanel")->setActive(false);
        step();
        expectKeptMatchesStraight("a panel hidden", true);
        rt_->find("TimerText")->setActive(false);
        step();
        expectKeptMatchesStraight("a text hidden", true);

        renderer_->render();
        expectKeptMatchesStraight("unchanged again", false);
    }
}

}  // namespace
}  // namespace vr::render::testing
