/*
 * Renders the showcase scene offscreen and judges the picture by the mean colour of small patches,
 * not by comparing it with a stored image. Scene patches are given as fractions of the picture,
 * while UI patches are placed from the rectangle screenRectOf reports, so they follow the layout.
 * The later tests change a button, a slider or an animator, run frames where the change needs
 * them, and compare the same patch before and after.
 */
#include "offscreen.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/ui.hpp"

namespace vr::render::testing {
namespace {

class ShowcaseShot : public OffscreenTest {};

TEST_F(ShowcaseShot, SkyAboveRoadBelowAndTheHudWhereTheUiModelPutsIt) {
    ASSERT_TRUE(load("Render Showcase"));
    Picture p = shoot();
    p.save("showcase");
    EXPECT_GT(p.distinctColours(), 50) << "the picture is nearly blank";
    // The four numbers are two opposite corners with y growing upwards: the sky is sampled between
    // 0.76 and 0.86 of the height, the road between 0.04 and 0.14.
    Rgb sky = p.meanFrac(0.45f, 0.76f, 0.55f, 0.86f);
    EXPECT_TRUE(isSkyBlue(sky)) << sky.r << " " << sky.g << " " << sky.b;
    Rgb road = p.meanFrac(0.3f, 0.04f, 0.4f, 0.14f);
    EXPECT_TRUE(isGreyish(road)) << road.r << " " << road.g << " " << road.b;
    EXPECT_LT(brightness(road), 0.6f);
    Rgb grass = p.meanFrac(0.0f, 0.45f, 0.06f, 0.55f);
    EXPECT_GT(grass.g, grass.b + 0.15f) << "grass beside the road, not fogged away: " << grass.r << " " << grass.g << " " << grass.b;

    Rect panel = screenRectOf(*rt_, "CoinPanel");
    EXPECT_TRUE(rectangleDrawnAt(p, panel));
    Rgb inside = p.mean({panel.x + 8, panel.y + 6, 20, 10});
    EXPECT_GT(inside.b, inside.r + 0.05f) << "the panel's dark blue";
    Rect go = screenRectOf(*rt_, "Accelerator");
    EXPECT_TRUE(rectangleDrawnAt(p, go));
    Rgb button = p.mean({go.center().x - 30, go.y + 8, 60, 10});
    EXPECT_GT(button.g, button.r + 0.3f) << "the button's green";
}

TEST_F(ShowcaseShot, ButtonStateColoursAndSliderValueShowInThePicture) {
    ASSERT_TRUE(load("Render Showcase"));
    Rect go = screenRectOf(*rt_, "Accelerator");
    Rgb normal = shoot().mean({go.center().x - 30, go.y + 8, 60, 10});
    auto* button = rt_->find("Accelerator")->get<ui::Button>();
    button->colors.pressedColor = {0.3f, 0.3f, 0.3f, 1};
    // No pointerUp follows, so the button is still held when the picture is taken; the frame lets
    // the UI act on the press first.
    input::Input::of(*rt_).pointerDown(go.center(), 0);
    rt_->frame(1.0 / 60);
    Rgb pressed = shoot().mean({go.center().x - 30, go.y + 8, 60, 10});
    EXPECT_LT(pressed.g, normal.g * 0.5f) << "pressed buttons take the pressed colour";

    auto* slider = rt_->find("VolumeSlider")->get<ui::Slider>();
    Rect track = screenRectOf(*rt_, "VolumeSlider");
    // Samples a 4 by 4 patch centred on fraction t of the track, just below its middle line, from
    // a new picture each time. At 0.7 the patch lies inside the fill for a value of 0.9 and
    // outside it for 0.2.
    auto fillAt = [&](float t) { return shoot().mean({track.x + track.width * t - 2, track.center().y - 6, 4, 4}); };
    slider->setValue(0.9f);
    Rgb filled = fillAt(0.7f);
    slider->setValue(0.2f);
    Rgb empty = fillAt(0.7f);
    EXPECT_GT(filled.b, empty.b + 0.3f) << "the fill runs from the minimum to the value";
}

TEST_F(ShowcaseShot, AnAnimatorTriggerPopsItsUiElementAndSettles) {
    ASSERT_TRUE(load("Render Showcase"));
    SceneObject* panel = rt_->find("CoinPanel");
    auto* anim = panel->add<ui::Animator>();
    rt_->frame(1.0 / 60);
    Rect r = screenRectOf(*rt_, "CoinPanel");
    Rect beside{r.xMax() + 6, r.center().y - 12, 6, 4};  // just right of the panel, beside its middle
    Picture before = shoot();
    // The second patch lies inside the panel at the same height, and gives the colour that the
    // outer patch should approach once the panel swells over it.
    Rgb plain = before.mean(beside), inside = before.mean({r.xMax() - 12, r.center().y - 12, 6, 4});
    // Sum of the absolute differences over the three channels, so 0 means the same colour.
    auto dist = [](Rgb a, Rgb b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); };
    anim->setTrigger("isCoin");
    for (int i = 0; i < 9; ++i) rt_->frame(1.0 / 60);  // near the top of the swell
    Rgb popped = shoot().mean(beside);
    EXPECT_LT(dist(popped, inside), dist(plain, inside) * 0.5f) << "the swollen panel covers what is beside it";
    // The trigger has now run for 39 frames, 0.65 seconds in all, against 0.15 at the swollen
    // picture.
    for (int i = 0; i < 30; ++i) rt_->frame(1.0 / 60);
    Rgb settled = shoot().mean(beside);
    EXPECT_LT(dist(settled, plain), 0.05f);
    // r was measured before the trigger, so the panel has to be back at its first size and place.
    EXPECT_TRUE(rectangleDrawnAt(shoot(), r));
}

}  // namespace
}  // namespace vr::render::testing
