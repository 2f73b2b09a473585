// Riding as a player feels it, measured with the real physics on the fixture
// road: the accelerator from a standstill, full steering, releasing, a ramp
// jump and the stunts.
#include <algorithm>
#include <cmath>

#include "game/riding/collision_manager.hpp"
#include "riding_support.hpp"

namespace vr::riding_test {
namespace {

// Euler angles read back between 0 and 360, so a lean of -10 degrees arrives as 350; taking the
// smaller of 350 and 10 gives the size of the lean without its side.
float rollDegrees(const SceneObject& o) {
    float z = o.eulerAngles().z;
    return std::min(z, 360 - z);
}

TEST(Ride, AcceleratorFromAStandstillReachesCruisingSpeedWithoutACrash) {
    RideBed bed;
    bed.seconds(0.5);  // settle on the wheels
    bed.bike().is_speed = true;
    float top = 0;
    // Ten seconds at 50 frames each. The highest speed is kept apart from the final one, so an
    // overshoot that settles again still breaks the upper bound.
    for (int i = 0; i < 10 * 50; ++i) {
        bed.frames(1);
        ASSERT_FALSE(bed.bike().crashed) << "frame " << i;
        top = std::max(top, bed.kmh());
    }
    EXPECT_GE(bed.kmh(), 30);
    EXPECT_LE(top, 60);
    EXPECT_LT(rollDegrees(bed.root()), 10);
    // With no steering input the bicycle must not drift off the middle line.
    EXPECT_NEAR(bed.root().position().x, 0, 0.5f);
}

TEST(Ride, FullSteeringHoldsTheBicycleWithinTheRoadEdges) {
    RideBed bed;
    bed.seconds(0.5);
    bed.bike().is_speed = true;
    bed.seconds(3);
    // The second side starts from the opposite edge, so its four seconds have to cover the whole
    // width of the road.
    for (float side : {1.0f, -1.0f}) {
        bed.input().setAxis("Horizontal", side);
        float extreme = 0;
        for (int i = 0; i < 4 * 50; ++i) {
            bed.frames(1);
            ASSERT_FALSE(bed.bike().crashed);
            extreme = std::max(extreme, std::fabs(bed.root().position().x));
        }
        // Each step clamps to the edge and then slides once more, so the
        // bicycle stands at most one step's slide beyond it.
        const float slide = bed.bike().sensitivity * 0.02f * std::min(bed.bike().moveDuration * 0.02f, 1.0f);
        // The last term leaves room for rounding, since position and bound are computed along
        // different float paths.
        EXPECT_LE(extreme, 4.4f + slide + 1e-3f) << side;
        EXPECT_NEAR(bed.root().position().x, 4.4f * side, 0.3f) << side;
        EXPECT_FLOAT_EQ(bed.bike().Pressed, side);
    }
    bed.input().setAxis("Horizontal", 0);
    bed.seconds(1);
    EXPECT_NEAR(bed.bike().Pressed, 0, 0.5f);
    EXPECT_LT(rollDegrees(bed.root()), 20);
}

TEST(Ride, ReleasingTheAcceleratorDropsTheThrottleAndTheBicycleSlows) {
    RideBed bed;
    bed.bike().is_speed = true;
    bed.seconds(8);
    const float cruising = bed.kmh();
    bed.bike().OnRelease();
    bed.frames(1);
    // One frame after the release the value is already 180 * 0.02 = 3.6; the bicycle's own speed
    // takes longer, hence the three seconds below.
    EXPECT_FLOAT_EQ(bed.bike().playerSpeed, 180 * 0.02f);
    bed.seconds(3);
    EXPECT_LT(bed.kmh(), cruising * 0.85f);
    EXPECT_FALSE(bed.bike().crashed);
}

TEST(Ride, PowerRampLaunchesTheBicycleAndItLandsUpright) {
    // The callback runs after the road is built and before the bicycle, so the ramp is in place
    // when the ride starts.
    RideBed bed({}, [](Runtime& rt) { content::riding_fixture::buildRamp(rt); });
    game::CollisionManager& jumps = *bed.bicycle.collisionManager;
    bed.bike().is_speed = true;
    // These states hold during part of the jump only, so each is sampled after every frame and
    // latched once seen.
    bool jumped = false, wheelOff = false, frontInAir = false;
    float peak = 0;
    // Ends 60 past the ramp or after 14 seconds, whichever is first; the distance check after the
    // loop tells an arrival from a timeout.
    for (int i = 0; i < 14 * 50 && bed.root().position().z < content::riding_fixture::kRampZ + 60; ++i) {
        bed.frames(1);
        ASSERT_FALSE(bed.bike().crashed) << "frame " << i << " z " << bed.root().position().z;
        jumped = jumped || jumps.isjump;
        wheelOff = wheelOff || !bed.bike().coll_frontWheel->enabled();
        frontInAir = frontInAir || game::RidingProbe::frontWheelInAir(bed.bike());
        // Heights before this point are ignored, otherwise riding up the ramp itself could pass
        // for a flight.
        if (bed.root().position().z > content::riding_fixture::kRampZ + 6) peak = std::max(peak, bed.root().position().y);
    }
    EXPECT_TRUE(jumped);
    EXPECT_TRUE(wheelOff);
    EXPECT_TRUE(frontInAir);
    EXPECT_GT(peak, 2.0f);  // airborne beyond the lip (riding height is about 1)
    EXPECT_GT(bed.root().position().z, content::riding_fixture::kRampZ + 60);
    bed.seconds(3);
    EXPECT_FALSE(bed.bike().crashed);
    EXPECT_TRUE(bed.bike().coll_frontWheel->enabled());
    EXPECT_FALSE(jumps.isjump);
    EXPECT_LT(bed.root().position().y, 1.2f);
    EXPECT_GT(bed.kmh(), 25);
    EXPECT_FALSE(game::RidingProbe::frontWheelInAir(bed.bike()));
}

// Frames (at 50 a second) during which the stunt flag stays raised after fn.
int flagFrames(RideBed& bed, void (game::pedalControls::*stunt)()) {
    (bed.pedals().*stunt)();
    // The flag is read before the frame is stepped, so the frame following the call counts too:
    // 0.1 s gives 5. All 100 frames run whatever happens, which lets a stunt of up to two seconds
    // finish before the next one is started.
    int raised = 0;
    for (int i = 0; i < 100; ++i) {
        if (bed.pedals().stuntIsOn) ++raised;
        bed.frames(1);
    }
    return raised;
}

TEST(Stunts, BackFlipAndHalfTurnRaiseTheStuntFlagForTheirLength) {
    RideBed bed;
    bed.bike().is_speed = true;
    bed.seconds(2);
    EXPECT_EQ(flagFrames(bed, &game::pedalControls::StuntBackFlip360), 5);   // 0.1 s
    EXPECT_EQ(flagFrames(bed, &game::pedalControls::StuntTurnLeft180), 60);  // 1.2 s
    // 25 frames are half a second, whatever the method's name says.
    EXPECT_EQ(flagFrames(bed, &game::pedalControls::StuntHoldForOneSecond), 25);
    EXPECT_FALSE(bed.bike().crashed);
    const auto& fired = bed.bicycle.riderAnimation->fired();
    EXPECT_NE(std::find(fired.begin(), fired.end(), "backflip360"), fired.end());
    // The half turn is looked up as rightflip180, although it was started through
    // StuntTurnLeft180.
    EXPECT_NE(std::find(fired.begin(), fired.end(), "rightflip180"), fired.end());
}

TEST(Stunts, HoldStartedWithAHalfTurnLeavesTheFlagToTheTurn) {
    RideBed bed;
    bed.seconds(1);
    game::pedalControls& p = bed.pedals();
    p.StuntTurnLeft180();
    p.StuntHoldForOneSecond();
    bed.seconds(0.7);
    EXPECT_TRUE(p.stuntIsOn);  // the hold ended at 0.5 s and found the turn running
    EXPECT_TRUE(game::RidingProbe::inStunt(p));
    // 1.25 s in all, just past the turn's 1.2 s.
    bed.seconds(0.55);
    EXPECT_FALSE(p.stuntIsOn);
}

TEST(Stunts, KeysStartStuntsAndTwoQuickHopsOverlap) {
    RideBed bed;
    bed.bike().is_speed = true;
    bed.seconds(2);
    const float restY = bed.root().position().y;
    // The key stays down for one whole frame and up for another, so two taps in a row read as two
    // presses. A tap costs 0.04 s, short enough for the next stunt to start while the last still
    // runs.
    auto tap = [&](input::Key k) {
        bed.input().keyDown(k, input::KeySource::Script);
        bed.frames(1);
        bed.input().keyUp(k, input::KeySource::Script);
        bed.frames(1);
    };
    tap(input::Key::Space);
    tap(input::Key::Space);
    EXPECT_EQ(bed.rt.sequenceCount(), 2u);  // both hops still running
    tap(input::Key::N);
    tap(input::Key::Alpha2);
    const auto& fired = bed.bicycle.riderAnimation->fired();
    // Exact counts: a press held over a frame must fire its trigger once, not repeatedly.
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "bunnyHop"), 2);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "backflip360"), 1);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), "manual"), 1);
    EXPECT_TRUE(bed.bike().crashed == false);

    // The hop and shift lifts the bicycle and moves it right, and it rides on.
    const float x0 = bed.root().position().x;
    tap(input::Key::B);
    float peak = 0;
    // The lift is over before the two seconds are, so the highest point is collected on the way.
    for (int i = 0; i < 100; ++i) {
        bed.frames(1);
        peak = std::max(peak, bed.root().position().y);
    }
    EXPECT_GT(peak, restY + 0.5f);
    EXPECT_GT(bed.root().position().x, x0 + 1);
    EXPECT_FALSE(bed.bike().crashed);
}

}  // namespace
}  // namespace vr::riding_test
