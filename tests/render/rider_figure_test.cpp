/*
 * Checks the rider figure both as pixels and as pose data. The fixture places a red rider before a
 * black backdrop, and the shot test follows the centre of the red pixels as animator values change
 * between shots, so the upright shot has to come first. The pose test calls stuntPose directly and
 * needs no window.
 */
#include "offscreen.hpp"
#include "platform/ui/animator.hpp"
#include "platform/visual/visual.hpp"
#include "render/rider_figure.hpp"

namespace vr::render::testing {
namespace {

// A rider seen from behind against a plain backdrop.
class RiderShot : public OffscreenTest {
protected:
    void SetUp() override {
        OffscreenTest::SetUp();
        // Without a window the base leaves rt_ null, so nothing below may run.
        if (IsSkipped()) return;
        SceneObject* cam = rt_->create("Camera");
        cam->tag = "MainCamera";
        cam->setPosition({0, 1, -4});
        auto* c = cam->add<visual::Camera>();
        c->clearFlags = visual::ClearFlags::SolidColor;
        c->backgroundColor = {0, 0, 0, 1};
        rider = rt_->create("rider_body");
        rider->setPosition({0, 1, 0});
        auto* skin = rider->add<visual::SkinnedMeshRenderer>();
        skin->localSize = {0.5f, 0.9f, 0.5f};
        skin->sharedMaterial = visual::makeMaterial("rider", {1, 0, 0});
        anim = rider->add<ui::Animator>();
        rt_->frame(1.0 / 60);
    }
    // Centre of the shirt's red pixels, and how many there are.
    Vec2 shirt(const Picture& p, int& count) {
        double sx = 0, sy = 0;
        count = 0;
        for (int y = 0; y < p.img.height; ++y)
            for (int x = 0; x < p.img.width; ++x) {
                Rgb c = p.at(x, y);
                // Shaded red still counts down to 0.3, while the black backdrop never does.
                if (c.r > 0.3f && c.g < 0.1f && c.b < 0.1f) {
                    sx += x;
                    sy += y;
                    ++count;
                }
            }
        // With no red pixel this avoids dividing by zero; the caller must look at `count` before
        // trusting the position.
        return count ? Vec2{static_cast<float>(sx / count), static_cast<float>(sy / count)} : Vec2{};
    }
    SceneObject* rider = nullptr;
    ui::Animator* anim = nullptr;
};

TEST_F(RiderShot, TheFigureWearsTheMaterialLeansAndTakesTheStuntTriggers) {
    int n = 0;
    Vec2 upright = shirt(shoot(), n);
    // This stops the test, as the lean below is measured against this position.
    ASSERT_GT(n, 200) << "the shirt takes the rider's material";
    EXPECT_NEAR(upright.x, kWidth / 2.0f, 20);
    anim->setFloat("lean", 1);
    Vec2 leaning = shirt(shoot(), n);
    EXPECT_GT(leaning.x, upright.x + 5) << "a full lean to the right, seen from behind";
    // The trigger is only consumed when a frame is drawn, so the next shot is taken for its effect
    // and its picture dropped.
    anim->setTrigger("bunnyHop");
    shoot();
    EXPECT_FALSE(anim->isTriggerSet("bunnyHop")) << "the renderer takes the trigger as the clip starts";
}

TEST(RiderFigure, StuntClipsEndAndTheHopLiftsTheHips) {
    // Each clip must be running at 0.1 s and over by 5 s.
    for (std::string_view clip : {"bunnyHop", "manual", "backflip360", "rightflip180"}) {
        RiderPose p;
        EXPECT_TRUE(stuntPose(clip, 0.1f, p)) << clip;
        EXPECT_FALSE(stuntPose(clip, 5.0f, p)) << clip << " ends";
    }
    RiderPose hop;
    stuntPose("bunnyHop", 0.35f, hop);
    EXPECT_LT(hop.crouch, 0) << "mid-hop the rider stands up off the saddle";
    RiderPose still;
    EXPECT_FALSE(stuntPose("crash", 0.1f, still)) << "a crash shows the rag-doll instead";
}

}  // namespace
}  // namespace vr::render::testing
