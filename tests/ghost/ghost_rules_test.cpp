// The ghost's texts and fade, as the player reads and sees them.
#include <gtest/gtest.h>

#include <cmath>

#include "game/ghost/ghost_rules.hpp"

namespace vr::game::ghost {
namespace {

TEST(GhostGap, SignedTenthsPositiveWhenSlower) {
    struct Case {
        float seconds;
        const char* text;
        int sign;  // +1 red, -1 green, 0 white
    };
    for (Case c : {Case{1.3f, "+1.3", 1}, Case{-0.8f, "-0.8", -1}, Case{0.04f, "0.0", 0}, Case{-0.04f, "0.0", 0},
                   Case{0.05f, "+0.1", 1}, Case{-0.06f, "-0.1", -1}, Case{12.96f, "+13.0", 1},
                   Case{-61.25f, "-61.3", -1}, Case{NAN, "0.0", 0}, Case{INFINITY, "0.0", 0}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(formatGap(c.seconds), c.text);
        const Color col = gapColor(c.seconds);
        if (c.sign > 0) {
            EXPECT_GT(col.r, col.g);
        } else if (c.sign < 0) {
            EXPECT_GT(col.g, col.r);
        } else {
            EXPECT_EQ(col, Color::white());
        }
    }
}

TEST(GhostGap, NewBestLineNamesThePreviousBestWhenThereWasOne) {
    EXPECT_EQ(newBestLine(42.71f, std::nullopt), "New best 42.7 s");
    EXPECT_EQ(newBestLine(42.71f, 45.09f), "New best 42.7 s (was 45.1 s)");
    EXPECT_EQ(newBestLine(9.96f, 10.0f), "New best 10.0 s (was 10.0 s)");
}

TEST(GhostFade, ByClearanceFromTheLineOfSightToThePlayer) {
    // Camera behind the player, looking along +z.
    const Vec3 eye{0, 2, -5}, me{0, 1, 0};
    struct Case {
        Vec3 ghost;
        float clearance;
    };
    for (Case c : {Case{{0, 1, 0}, 0},              // on the player
                   Case{{0, 1, 2}, 2},              // ahead on the same line: its distance
                   Case{{0, 1.5f, -2.5f}, 0},       // between the camera and the player, on the sight line
                   Case{{3, 1.5f, -2.5f}, 3},       // beside that line
                   Case{{0, 1, 10}, 10}}) {         // far ahead
        EXPECT_NEAR(sightClearance(c.ghost, me, eye), c.clearance, 1e-4f) << c.ghost.x << " " << c.ghost.z;
    }
    struct Fade {
        float clearance, opacity;
    };
    for (Fade f : {Fade{-1, 0}, Fade{0, 0}, Fade{kFadeNear, 0}, Fade{2, kOpacity / 2}, Fade{kFadeFar, kOpacity},
                   Fade{50, kOpacity}, Fade{NAN, 0}}) {
        EXPECT_NEAR(opacityAt(f.clearance), f.opacity, 1e-5f) << f.clearance;
    }
    // Eased: no step as it passes, always rising with clearance.
    float last = 0;
    for (float c = 0; c <= 4; c += 0.05f) {
        const float o = opacityAt(c);
        EXPECT_GE(o, last);
        EXPECT_LE(o - last, 0.02f);
        last = o;
    }
}

}  // namespace
}  // namespace vr::game::ghost
