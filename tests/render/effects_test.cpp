// The renderer's own effects start from what it sees change: a pickup gone
// within reach of the player was taken; one gone far away (a recycled road)
// or still there starts nothing; a rag-doll appearing raises dust once.
#include <gtest/gtest.h>

#include "render/effects.hpp"

namespace vr::render {
namespace {

TEST(Effects, APickupVanishingBesideThePlayerBurstsAndOneFarAwayDoesNot) {
    Effects fx;
    const Vec3 player{0, 1, 10};
    double t = 0;
    auto frame = [&](std::initializer_list<std::pair<uint64_t, Vec3>> pickups) {
        for (auto [key, at] : pickups) fx.see(key, EffectKind::Coin, at);
        fx.endFrame(t, true, player);
        t += 0.02;
    };
    frame({{1, {0, 1, 12}}, {2, {0, 1, 200}}});
    frame({{1, {0, 1, 12}}, {2, {0, 1, 200}}});
    EXPECT_EQ(fx.playing(), 0u) << "nothing changed";
    frame({{1, {0, 1, 12}}});
    EXPECT_EQ(fx.playing(), 0u) << "the far one was recycled, not taken";
    frame({});
    EXPECT_EQ(fx.playing(), 1u) << "the near one was taken";
    std::vector<Particle> parts;
    fx.particles(t, parts);
    EXPECT_FALSE(parts.empty());
    for (int i = 0; i < 50; ++i) frame({});
    EXPECT_EQ(fx.playing(), 0u) << "the burst is over within a second";
}

TEST(Effects, ARagdollAppearingRaisesDustOnce) {
    Effects fx;
    double t = 0;
    fx.endFrame(t, true, {});
    for (int i = 0; i < 5; ++i) {
        fx.see(7, EffectKind::Dust, {0, 0, 0});
        fx.endFrame(t += 0.02, true, {});
    }
    EXPECT_EQ(fx.playing(), 1u);
    fx.endFrame(t += 0.02, true, {});  // hidden again (the restart): no burst of its own
    EXPECT_EQ(fx.playing(), 1u);
}

TEST(Effects, ATakenPickupPopsTheValueTheAppSetAndNothingWithoutOne) {
    EffectValues saved = effectValues();
    effectValues().coin = "+10";
    effectValues().clock.clear();
    Effects fx;
    fx.start(EffectKind::Coin, {0, 1, 5}, 0);
    fx.start(EffectKind::Clock, {0, 1, 5}, 0);
    std::vector<Pop> pops, later;
    fx.pops(0.1, pops);
    ASSERT_EQ(pops.size(), 1u) << "a clock without a value pops nothing";
    EXPECT_EQ(*pops[0].label, "+10");
    fx.pops(0.6, later);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_GT(later[0].at.y, pops[0].at.y) << "it rises";
    EXPECT_GT(later[0].age, pops[0].age);
    effectValues() = saved;
}

// A bomb the player rides onto blows up once, while it is still there; one
// passed a lane away does not; one that vanishes after blowing up does not again.
TEST(Effects, ABombTouchedBlowsUpOnceAndOnePassedByDoesNot) {
    struct Case {
        const char* what;
        float lane;  // the player's x as it rides by the bomb at x = 0
        size_t bursts;
    };
    for (Case c : {Case{"ridden onto", 0.2f, 1}, Case{"passed a lane away", 1.8f, 0}}) {
        Effects fx;
        double t = 0;
        for (float z = -6; z < 6; z += 0.28f) {
            fx.see(1, EffectKind::Bomb, {0, 0.6f, 0});
            fx.endFrame(t += 0.02, true, {c.lane, 0.9f, z});
        }
        EXPECT_EQ(fx.playing(), c.bursts) << c.what;
        fx.endFrame(t += 0.02, true, {c.lane, 0.9f, 6});  // gone from the scene, the player well past
        EXPECT_EQ(fx.playing(), c.bursts) << c.what;
    }
}

TEST(Effects, CrossingTheFinishLineFiresConfettiOnce) {
    Effects fx;
    double t = 0;
    auto at = [&](float z) {
        fx.see(9, EffectKind::Finish, {0, 1, 100});
        fx.endFrame(t += 0.02, true, {1, 0.9f, z});
    };
    at(150);  // first seen beyond it (a respawn past the line): nothing
    at(90);
    EXPECT_EQ(fx.playing(), 0u);
    for (float z = 90; z < 110; z += 0.3f) at(z);
    EXPECT_EQ(fx.playing(), 1u);
    std::vector<Particle> parts;
    fx.particles(t + 3.9, parts);
    ASSERT_FALSE(parts.empty());
    for (const Particle& p : parts) EXPECT_GE(p.model.at(1, 3), 0.0f) << "confetti rests on the road, not under it";
}

TEST(Effects, SpeedLinesOnlyNearTopSpeed) {
    Effects fx;
    const float top = effectValues().topSpeed;
    auto rideAt = [&](float speed) {
        double t = 0;
        float z = 0;
        for (int i = 0; i < 100; ++i) fx.endFrame(t += 0.02, true, {0, 1, z += speed * 0.02f});
        return fx.speedLines();
    };
    EXPECT_EQ(rideAt(0.5f * top), 0.0f);
    EXPECT_GT(rideAt(0.99f * top), 0.9f);
    fx.endFrame(3, false, {});
    EXPECT_EQ(fx.speedLines(), 0.0f) << "no player, no speed";
}

}  // namespace
}  // namespace vr::render
