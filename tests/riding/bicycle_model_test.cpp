// The bicycle model's step-by-step rules, on the fixture road with the real
// physics. The hub is written directly (no keyboard filler) unless a test
// says otherwise.
#include <cmath>

#include "riding_support.hpp"

namespace vr::riding_test {
namespace {

// The filler writes the hub from axes and keys, so it is off wherever a test writes the hub
// itself.
content::BicycleOptions noKeyboard(bool isplayer = true) {
    content::BicycleOptions o;
    o.keyboard = false;
    o.isplayer = isplayer;
    return o;
}

TEST(BicycleModel, SetUpScalesPowersAndMeasuresTheBicycle) {
    RideBed bed(noKeyboard());
    game::bicycle_code& b = bed.bike();
    // Both singletons must point at this bed's objects, even after earlier tests in the same
    // process have built and dropped theirs.
    EXPECT_EQ(game::bicycle_code::ins.get(), &b);
    EXPECT_EQ(game::pedalControls::ins.get(), &bed.pedals());
    EXPECT_FLOAT_EQ(b.LegsPower, content::bicycle_tuning::LegsPower * 20);
    EXPECT_FLOAT_EQ(b.frontBrakePower, content::bicycle_tuning::frontBrakePower * 30);
    EXPECT_FLOAT_EQ(b.moveSpeedTemp, content::bicycle_tuning::playerSpeed * 10);
    EXPECT_NEAR(game::RidingProbe::baseDistance(b), 1.1f, 1e-5f);
    EXPECT_EQ(game::RidingProbe::normalRearSpring(b), static_cast<int>(content::bicycle_tuning::suspensionSpring));
    // The rear collider sits at 0.95 of its height; the body's centre of mass is the marker.
    EXPECT_NEAR(b.coll_rearWheel->object()->localPosition().y, content::bicycle_tuning::rearWheelPosition.y * 0.95f,
                1e-5f);
    EXPECT_NEAR(bed.body().centerOfMass().y, content::bicycle_tuning::normalCoM, 1e-5f);
}

TEST(BicycleModel, SteeringInputSnapsAboveTheThresholdAndDecaysAtOrBelowIt) {
    RideBed bed(noKeyboard());
    game::bicycle_code& b = bed.bike();
    const float dt = 0.02f;

    bed.hub().Horizontal = 0.1001f;
    bed.frames(1);
    // Above the threshold Pressed jumps to the input and adds 2 x dt of what is left to full lock:
    // 0.1001 + 0.8999 x 0.04 = 0.1361.
    EXPECT_NEAR(b.Pressed, 0.1001f + (1 - 0.1001f) * 2 * dt, 1e-6f);
    EXPECT_FLOAT_EQ(b.Tilt_value, 0.1001f);

    bed.hub().Horizontal = -1;
    bed.frames(1);
    // Full lock leaves nothing to add, and the old positive value plays no part.
    EXPECT_FLOAT_EQ(b.Pressed, -1);

    // Exactly 0.1 counts as released: Pressed decays toward 0.
    for (float h : {0.1f, -0.1f, 0.0f}) {
        b.Pressed = 0.8f;
        bed.hub().Horizontal = h;
        bed.frames(1);
        // One frame takes off 1.5 x 0.02, so 0.8 becomes 0.776; Pressed is set again for each
        // input so that the losses do not add up.
        EXPECT_NEAR(b.Pressed, 0.8f * (1 - 1.5f * dt), 1e-6f) << h;
    }
}

TEST(BicycleModel, SteerPicksTheSensitivityOfTheFirstMatchingBand) {
    RideBed bed(noKeyboard());
    game::bicycle_code& b = bed.bike();
    const float s = 0.02f;
    struct Case {
        float value;
        float sensitivity;  // -1: unchanged
    };
    // Magnitudes under 0.1 or over 1 fall in no band. The others give 0.02 times the factors of
    // their band: 0.25 gives 0.02 x 2.2 x 45 = 1.98, while 0.4 gives 4.84 and -0.4 only 3.
    const Case cases[] = {
        {0.05f, -1},          {-0.05f, -1},         {1.2f, -1},
        {0.1f, s * 40},       {0.2f, s * 40},       {-0.1f, s * 40},
        {0.25f, s * 2.2f * 45}, {0.35f, s * 3 * 50},
        {0.4f, s * 4.4f * 55},  {-0.4f, s * 3 * 50},  // the 0.3 band is open at 0.4 on the right only
        {0.55f, s * 5 * 55},  {0.65f, s * 6.6f * 55}, {0.75f, s * 7 * 45},
        {0.85f, s * 8.8f * 40}, {0.95f, s * 9.9f * 40}, {1.0f, s * 9.9f * 40}, {-1.0f, s * 9.9f * 40},
    };
    for (const Case& c : cases) {
        // A value that no band yields, so an untouched sensitivity shows.
        b.sensitivity = 123;
        b.Steer(c.value);
        EXPECT_FLOAT_EQ(b.sensitivity, c.sensitivity < 0 ? 123 : c.sensitivity) << c.value;
    }
}

TEST(BicycleModel, SideLimitZeroesTheLeanAndSchedulesShakeOffWhileTheSlideStillApplies) {
    RideBed bed(noKeyboard());
    game::bicycle_code& b = bed.bike();
    SceneObject& bike = bed.root();

    Vec3 p = bike.position();
    bike.setPosition({6, p.y, p.z});
    bed.hub().HorizontalMassShift = 2;
    b.Steer(1);
    // Worked out after the call, because Steer(1) picks the sensitivity itself: 0.02 x 9.9 x 40 =
    // 7.92. The slide is then at most 7.92 x 0.02 = 0.158, on top of the 4.4 the bicycle was put
    // back to.
    const float slide = b.sensitivity * 1 * 0.02f * std::min(b.moveDuration * 0.02f, 1.0f);
    EXPECT_NEAR(bike.position().x, 4.4f + slide, 1e-5f);
    EXPECT_GT(slide, 0);
    EXPECT_EQ(bed.hub().HorizontalMassShift, 0);
    EXPECT_TRUE(b.isCallPending("shake_off"));

    // Inside the limits the lean follows the value, capped at 3.
    bike.setPosition({0, p.y, p.z});
    // The lean is six times the value: -0.3 gives -1.8, and 0.9 would give 5.4 but stops at 3.
    b.Steer(-0.3f);
    EXPECT_NEAR(bed.hub().HorizontalMassShift, -1.8f, 1e-5f);
    b.Steer(0.9f);
    EXPECT_EQ(bed.hub().HorizontalMassShift, 3);
}

TEST(BicycleModel, LeanRequestsMoveTheCentreOfMass) {
    RideBed bed(noKeyboard());
    bed.hub().VerticalMassShift = 0.5f;
    bed.hub().Horizontal = -0.5f;  // Pressed -0.52: the steering lean writes -3
    bed.frames(1);
    // The shift along z goes through tmpMassShift, which reaches 0.04 in the first frame; the
    // sideways one is a sixtieth of the lean, -3 / 60 = -0.05.
    EXPECT_NEAR(bed.bike().tmpMassShift, 0.04f, 1e-6f);
    EXPECT_NEAR(bed.body().centerOfMass().z, 0.04f, 1e-6f);
    EXPECT_NEAR(bed.body().centerOfMass().x, -0.05f, 1e-6f);
}

TEST(BicycleModel, WithoutIsplayerThereIsNeverMotorTorque) {
    RideBed bed(noKeyboard(false));
    for (int i = 0; i < 50; ++i) {
        // Written again before each frame: the pedals force the throttle to 0.5 in their physics
        // step, and with is_speed down the model drops playerSpeed to 3.6.
        bed.hub().Vertical = 1;
        bed.bike().playerSpeed = 40;
        bed.frames(1);
        ASSERT_EQ(bed.bike().coll_rearWheel->motorTorque, 0);
    }
    EXPECT_LT(bed.kmh(), 1);
}

TEST(BicycleModel, SpeedReadOutRoundsKilometresPerHourToWholeNumbers) {
    RideBed bed(noKeyboard());
    bed.seconds(1);  // settle on the wheels
    bed.pedals().setEnabled(false);  // its frame call writes 10 into the read-out
    struct Case {
        float metresPerSecond, readOut;
    };
    // The read-out holds a tenth of the rounded speed: 0.14 m/s is 0.504 km/h, rounds to 1 and
    // shows 0.1, while 0.12 m/s is 0.432 km/h and shows 0.
    for (Case c : {Case{0.14f, 0.1f}, Case{0.69f, 0.2f}, Case{0.12f, 0.0f}, Case{10.0f, 3.6f}}) {
        bed.body().setVelocity({0, 0, c.metresPerSecond});
        bed.frames(1);
        EXPECT_NEAR(bed.bike().bikeSpeed, c.readOut, 1e-6f) << c.metresPerSecond;
    }
}

TEST(BicycleModel, AcceleratorGrowsPlayerSpeedToFiftyTimesAndReleaseDropsIt) {
    RideBed bed(noKeyboard());
    game::bicycle_code& b = bed.bike();
    const float p0 = b.playerSpeed;  // released since the first frame: 3 x 60 x dt
    EXPECT_FLOAT_EQ(p0, 180 * 0.02f);
    const float cap = b.moveSpeedTemp * 5;  // 50 x the scene's starting value
    EXPECT_FLOAT_EQ(cap, 50 * content::bicycle_tuning::playerSpeed);
    b.is_speed = true;
    bed.frames(1);
    // Two per cent a frame: 3.6 becomes 3.672.
    EXPECT_NEAR(b.playerSpeed, p0 * 1.02f, 1e-6f);
    EXPECT_NEAR(bed.pedals().pedals, 1 + 0.02f * 0.002f, 1e-7f);

    // Three hundred frames leave room for growth of about 380 times. The speed is compared with
    // the cap before it grows, so the last step may pass the cap by up to 2 per cent, after which
    // the value stands still.
    bed.seconds(6);
    const float capped = b.playerSpeed;
    EXPECT_GE(capped, cap);
    EXPECT_LT(capped, cap * 1.02f + 1e-4f);
    bed.seconds(1);
    EXPECT_EQ(b.playerSpeed, capped);

    b.is_speed = false;
    bed.frames(1);
    EXPECT_FLOAT_EQ(b.playerSpeed, 0.02f * 3 * 60);
    EXPECT_EQ(bed.pedals().pedals, 1);
}

TEST(BicycleModel, RollPastTheCrashAnglesCrashesUntilARestart) {
    RideBed bed(noKeyboard());
    game::bicycle_code& b = bed.bike();
    bed.seconds(0.5);
    ASSERT_FALSE(b.crashed);

    // A roll of 75 degrees is beyond the limit, and one frame is enough to change the damping and
    // the centre of mass and to cut the motor.
    bed.root().setEulerAngles({0, 0, 75});
    bed.frames(1);
    EXPECT_TRUE(b.crashed);
    EXPECT_FLOAT_EQ(bed.body().drag(), 0.1f);
    EXPECT_FLOAT_EQ(bed.body().angularDrag(), 0.01f);
    EXPECT_NEAR(bed.body().centerOfMass().y, content::bicycle_tuning::CoMWhenCrahsed, 1e-6f);
    EXPECT_EQ(b.coll_rearWheel->motorTorque, 0);

    // It stays crashed (even lying still) until a restart request.
    bed.seconds(3);
    EXPECT_TRUE(b.crashed);
    EXPECT_FLOAT_EQ(bed.body().drag(), 0.1f);
    EXPECT_EQ(b.coll_rearWheel->motorTorque, 0);

    bed.hub().restartBike = true;
    bed.frames(1);
    bed.hub().restartBike = false;
    EXPECT_FALSE(b.crashed);
    Vec3 e = bed.root().eulerAngles();
    // Euler angles may wrap, so a roll of 359.5 has to count as half a degree.
    EXPECT_LT(std::min(e.z, 360 - e.z), 1.0f);
    bed.seconds(2);
    EXPECT_FALSE(b.crashed);
}

TEST(BicycleModel, RaisedStuntFlagSuspendsTheCrashTest) {
    RideBed bed(noKeyboard());
    bed.seconds(0.5);
    // Same half second and same 75 degrees as in the crash test, so the flag alone makes the
    // difference.
    bed.pedals().stuntIsOn = true;
    bed.root().setEulerAngles({0, 0, 75});
    bed.frames(1);
    EXPECT_FALSE(bed.bike().crashed);
}

TEST(BicycleModel, FullRestartPutsTheBicycleAtTheCourseOrigin) {
    RideBed bed(noKeyboard());
    game::bicycle_code& b = bed.bike();
    b.is_speed = true;
    bed.seconds(3);
    // Starting from a crash shows that the full restart also clears the crashed state and its
    // centre of mass.
    bed.root().setEulerAngles({0, 0, 90});
    bed.frames(1);
    ASSERT_TRUE(b.crashed);

    bed.hub().restartBike = true;
    bed.hub().fullRestartBike = true;
    bed.rt.frame(1 / kFps);
    // Within one physics step of gravity of the spot.
    Vec3 p = bed.root().position();
    EXPECT_NEAR(p.x, 0, 1e-3f);
    EXPECT_NEAR(p.y, 1.1f, 0.01f);
    EXPECT_NEAR(p.z, -11, 1e-3f);
    EXPECT_FALSE(b.crashed);
    // One 0.02 s step of gravity adds about 0.2 m/s; more would mean that speed from the ride
    // survived.
    EXPECT_LT(bed.body().velocity().magnitude(), 0.25f);
    EXPECT_NEAR(bed.body().centerOfMass().y, b.normalCoM, 1e-6f);
}

TEST(BicycleModel, SliderSetsTheSensitivityByItsBand) {
    RideBed bed(noKeyboard());
    game::bicycle_code& b = bed.bike();
    SceneObject* sliderObj = bed.rt.create("sensitivity");
    auto* slider = sliderObj->add<ui::Slider>();
    // Wider than the bands, so that -0.5 and 1.5 reach slidee() rather than being clamped to 0 and
    // 1.
    slider->minValue = -1;
    slider->maxValue = 2;
    b.sliderValue = slider;
    struct Case {
        float value, sensitivity;  // -1: unchanged
    };
    for (Case c : {Case{0, 3.4f}, Case{0.1f, 3.4f}, Case{0.2f, 3.6f}, Case{0.3f, 3.6f}, Case{0.6f, 4.0f},
                   Case{0.8f, 4.2f}, Case{1, 4.4f}, Case{-0.5f, -1}, Case{1.5f, -1}}) {
        b.sensitivity = 9;
        slider->setValue(c.value);
        b.slidee();
        EXPECT_FLOAT_EQ(b.sensitivity, c.sensitivity < 0 ? 9 : c.sensitivity) << c.value;
    }
}

TEST(BicycleModel, ResetCyclePositionHoldsTheBodyHalfASecond) {
    RideBed bed(noKeyboard());
    bed.bike().speed = 5;
    bed.bike().resetCyclePosition();
    EXPECT_EQ(bed.bike().speed, 0);
    EXPECT_TRUE(bed.body().isKinematic());
    // The two waits, 0.46 s and then 0.52 s in total, straddle the release at half a second.
    bed.seconds(0.46);
    EXPECT_TRUE(bed.body().isKinematic());
    bed.seconds(0.06);
    EXPECT_FALSE(bed.body().isKinematic());
}

TEST(ControlHub, KeyboardControlsFillTheHubFromAxesAndKeys) {
    // The default options keep the keyboard filler on, which is what this test is about.
    RideBed bed;
    game::controlHub& hub = bed.hub();
    input::Input& in = bed.input();
    auto hold = [&](input::Key k, bool down) {
        down ? in.keyDown(k, input::KeySource::Script) : in.keyUp(k, input::KeySource::Script);
    };

    in.setAxis("Vertical", 1);
    in.setAxis("Horizontal", -0.6f);
    bed.rt.frame(1 / kFps);  // per-frame fill comes after the physics step's forced throttle
    // Forward throttle is divided by 1.112, so a full axis gives 0.899.
    EXPECT_NEAR(hub.Vertical, 1 / 1.112f, 1e-6f);
    EXPECT_FLOAT_EQ(hub.Horizontal, -0.6f);
    in.setAxis("Vertical", -0.5f);
    bed.frames(1);
    EXPECT_NEAR(hub.Vertical, -0.5f, 1e-6f);  // braking is not scaled

    // The axis still reads -0.5, so a throttle of 1 shows that this key overrides it.
    hold(input::Key::Alpha2, true);
    bed.frames(1);
    EXPECT_EQ(hub.Vertical, 1);
    EXPECT_TRUE(log::contains("whelee"));
    hold(input::Key::Alpha2, false);

    hold(input::Key::F, true);
    hold(input::Key::Q, true);
    // Twelve frames are enough to reach the cap; on release the shift is back at 0 within one
    // frame instead of easing out.
    bed.frames(12);
    EXPECT_FLOAT_EQ(hub.VerticalMassShift, 1);  // capped
    hold(input::Key::F, false);
    hold(input::Key::Q, false);
    bed.frames(1);
    EXPECT_EQ(hub.VerticalMassShift, 0);

    for (input::Key k : {input::Key::X, input::Key::R, input::Key::RightShift, input::Key::C}) hold(k, true);
    bed.frames(1);
    EXPECT_TRUE(hub.rearBrakeOn);
    EXPECT_TRUE(hub.restartBike);
    EXPECT_TRUE(hub.fullRestartBike);
    EXPECT_TRUE(hub.reverse);
    // The keys are still held, which tells the flags that follow a held key from the one raised
    // only on the press.
    bed.frames(1);
    EXPECT_FALSE(hub.reverse);  // pressed this frame only
    EXPECT_TRUE(hub.rearBrakeOn);
}

TEST(PedalControls, CrankTurnsWithTheSpeedReadOutAndSwaysTheMarker) {
    RideBed bed(noKeyboard());
    game::pedalControls& p = bed.pedals();
    SceneObject& crank = *p.object();
    p.pedals = 1;
    bed.bike().bikeSpeed = 10;
    Quat before = crank.localRotation();
    const float energy = game::RidingProbe::energy(p);
    // Called directly, since a whole frame would let the model rewrite bikeSpeed. With pedals at 1
    // the crank turns 10 / 0.7 = 14.3 degrees.
    p.onPhysicsStep();
    EXPECT_NEAR(Quat::angle(before, crank.localRotation()), 10 / 0.7f, 1e-2f);
    EXPECT_EQ(bed.hub().Vertical, 0.5f);
    // A quaternion component is at most 1 in size, so the marker stays between -0.02 and 1/30 -
    // 0.02 = 0.013; the last check, below 0.02, rests on this.
    EXPECT_NEAR(p.CoM->localPosition().x, std::fabs(crank.localRotation().x) / 30 - 0.02f, 1e-6f);
    EXPECT_NEAR(game::RidingProbe::energy(p), energy + 0.01f, 1e-6f);

    // A marker 0.12 to the side does not lean the rider, and is still overwritten.
    p.veloMan->setLocalEulerAngles({0, 0, 0});
    p.CoM->setLocalPosition({0.12f, -1, 0});
    p.onPhysicsStep();
    EXPECT_NEAR(p.veloMan->localEulerAngles().z, 0, 1e-4f);
    EXPECT_LT(p.CoM->localPosition().x, 0.02f);
}

}  // namespace
}  // namespace vr::riding_test
