#include "render/render_scale.hpp"

#include <gtest/gtest.h>

#include "offscreen.hpp"

#include <cmath>
#include <vector>

namespace {

using vr::render::RenderScaler;

// A machine whose frame costs `fixedMs` plus `pixelMs` at full scale, scaled
// by the pixels drawn; `noise` adds a repeating spread of slow frames.
float settle(RenderScaler& s, double fixedMs, double pixelMs, int frames, double noise = 0) {
    for (int i = 0; i < frames; ++i) {
        double wobble = noise * ((i * 7) % 10) / 10.0;
        s.frame(fixedMs + pixelMs * s.scale() * s.scale() + wobble);
    }
    return s.scale();
}

TEST(RenderScaler, StaysAtFullSizeWhileFramesFitAndStepsDownWhenTheyRunLate) {
    RenderScaler fits;
    EXPECT_EQ(settle(fits, 1, 10, 600), 1.0f);

    RenderScaler late;
    float s = settle(late, 1, 24, 600);  // 25 ms at full size: needs about 0.75
    EXPECT_LT(s, 0.85f);
    EXPECT_GE(s, 0.5f);
    EXPECT_LE(1 + 24 * s * s, 1000.0 / 60 * 0.92) << "the frames fit once it settles, at " << s;
}

TEST(RenderScaler, NeverGoesBelowItsFloorAndIgnoresNonsenseTimes) {
    RenderScaler s;
    EXPECT_EQ(settle(s, 40, 40, 900), 0.5f);
    for (double bad : {-1.0, double(NAN), double(INFINITY)}) EXPECT_EQ(s.frame(bad), 0.5f);
}

TEST(RenderScaler, SettledItHoldsItsScaleDespiteNoiseAndComesBackWhenTheLoadGoes) {
    RenderScaler s;
    settle(s, 1, 22, 600, 1.5);
    float settled = s.scale();
    std::vector<float> seen;
    for (int i = 0; i < 1200; ++i) {
        double wobble = 1.5 * ((i * 7) % 10) / 10.0;
        seen.push_back(s.frame(1 + 22 * s.scale() * s.scale() + wobble));
    }
    int changes = 0;
    for (size_t i = 1; i < seen.size(); ++i) changes += seen[i] != seen[i - 1];
    EXPECT_EQ(changes, 0) << "flickers around " << settled;
    EXPECT_LT(settled, 1.0f);

    // The load goes: back to full size within a few seconds.
    EXPECT_EQ(settle(s, 1, 6, 400), 1.0f);
}

TEST(RenderScaler, FarOverBudgetItDropsTwoStepsAWindowAndNearItOne) {
    struct Case {
        double fullMs;  // a frame at full size, all of it pixels
        int windows;    // decisions until it settles
        float settled;
    };
    for (Case c : {Case{60, 3, 0.5f}, Case{40, 2, 0.6f}, Case{18, 1, 0.9f}}) {
        RenderScaler s;
        settle(s, 0, c.fullMs, static_cast<int>(RenderScaler::kWindow) * c.windows);
        EXPECT_FLOAT_EQ(s.scale(), c.settled) << c.fullMs << " ms at full size";
        EXPECT_FLOAT_EQ(settle(s, 0, c.fullMs, 600), c.settled) << c.fullMs << " ms: it stays";
    }
}

TEST(RenderScaler, StopsSteppingDownOnceAStepShowsTheFrameIsMostlyWorkThatDoesNotShrink) {
    struct Case {
        double fixedMs, pixelMs;  // late at full size either way
        float lowest, highest;    // where it may settle
    };
    for (Case c : {Case{15, 4, 0.9f, 0.9f}, Case{12, 8, 0.6f, 0.6f}, Case{2, 20, 0.7f, 0.8f}}) {
        RenderScaler s;
        float settled = settle(s, c.fixedMs, c.pixelMs, 600);
        EXPECT_GE(settled, c.lowest) << c.fixedMs << " + " << c.pixelMs;
        EXPECT_LE(settled, c.highest) << c.fixedMs << " + " << c.pixelMs;
        EXPECT_EQ(settle(s, c.fixedMs, c.pixelMs, 600), settled) << c.fixedMs << " + " << c.pixelMs << ": it stays";
    }
}

TEST(RenderScaler, AFewHitchesInAWindowDoNotLowerIt) {
    RenderScaler s;
    for (int i = 0; i < 300; ++i) s.frame(i % 30 == 0 ? 120.0 : 8.0);  // a scene load now and then
    EXPECT_EQ(s.scale(), 1.0f);
}

// The scene drawn at half size fills the whole window, as at full size, and
// the UI over it keeps its sharp edges.
class RenderScaleShot : public vr::render::testing::OffscreenTest {};

TEST_F(RenderScaleShot, AtHalfScaleTheSceneStillFillsTheWindowUnderASharpUi) {
    using namespace vr::render::testing;
    ASSERT_TRUE(load("Render Showcase"));
    Picture full = shoot();
    renderer_->setRenderScale(0.5f);
    renderer_->render();  // the same moment, smaller
    Picture half{renderer_->readPixels()};
    renderer_->setRenderScale(1);
    half.save("render_scale_half");
    for (int gy = 0; gy < 4; ++gy)
        for (int gx = 0; gx < 4; ++gx) {
            float x0 = gx / 4.0f, y0 = gy / 4.0f;
            Rgb a = full.meanFrac(x0, y0, x0 + 0.25f, y0 + 0.25f), b = half.meanFrac(x0, y0, x0 + 0.25f, y0 + 0.25f);
            EXPECT_LT(std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b), 0.08f) << "cell " << gx << "," << gy;
        }
    for (const char* name : {"CoinPanel", "Accelerator"}) EXPECT_TRUE(rectangleDrawnAt(half, screenRectOf(*rt_, name))) << name;
    EXPECT_EQ(renderer_->renderScale(), 1.0f);
    renderer_->setRenderScale(0.1f);
    EXPECT_EQ(renderer_->renderScale(), vr::render::kMinRenderScale);
}

}  // namespace
