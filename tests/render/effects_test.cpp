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
    for (int i = 0; i < 40; ++i) frame({});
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

}  // namespace
}  // namespace vr::render
