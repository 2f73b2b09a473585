// The endless run: mode fixing, the audio fade-in, run statistics, near
// misses, the impact rule, the end of a run and the best score.
#include <cmath>

#include "endless_support.hpp"
#include "platform/audio/audio.hpp"

namespace vr::endless_test {
namespace {

using game::GamePlayHandler;
using game::PlayerHandler;
using Mode = GamePlayHandler::Mode;

TEST(EndlessRun, ModeIndexOutsideZeroToThreeLeavesOneWay) {
    const struct {
        int index;
        Mode mode;
    } cases[] = {{0, Mode::OneWay}, {1, Mode::TwoWay}, {2, Mode::TimeAttack}, {3, Mode::Bomb},
                 {4, Mode::OneWay}, {-1, Mode::OneWay}};
    // Each case builds a fresh scene, so Instance must point at the newest handler and not at one
    // left from the case before.
    for (const auto& c : cases) {
        EndlessBed bed(c.index);
        EXPECT_EQ(bed.handler().mode, c.mode) << c.index;
        EXPECT_EQ(GamePlayHandler::Instance(), &bed.handler());
        EXPECT_EQ(bed.handler().player.get(), bed.fx.bicycle);
    }
}

// The volume follows the time since the level loaded, less half a second, held between 0 and 1:
// silent at 0.49 s, about 0.5 at 1.0 s, just under 1 at 1.48 s. The tolerance of 0.03 equals three
// of the 0.01 s frames.
TEST(EndlessRun, SoundFadesInOverOneSecondFromHalfASecond) {
    EndlessBed bed;
    EXPECT_EQ(audio::listenerVolume(), 0.0f);
    EXPECT_FALSE(audio::listenerPaused());
    EXPECT_EQ(bed.rt.timeScale(), 1.0f);
    while (bed.rt.timeSinceLevelLoad() < 0.49) bed.frame(0.01);
    EXPECT_EQ(audio::listenerVolume(), 0.0f);
    while (bed.rt.timeSinceLevelLoad() < 1.0) bed.frame(0.01);
    EXPECT_NEAR(audio::listenerVolume(), 0.5f, 0.03f);
    while (bed.rt.timeSinceLevelLoad() < 1.48) bed.frame(0.01);
    EXPECT_LT(audio::listenerVolume(), 1.0f);
    bed.seconds(0.1, 100);
    EXPECT_EQ(audio::listenerVolume(), 1.0f);  // exactly, no overshoot
}

TEST(EndlessRun, TimeLeftRunsOutOnlyInTimeAttackAndEndsTheRun) {
    for (int mode : {0, 1, 2, 3}) {
        EndlessBed bed(mode);
        bed.hold();
        // The fraction shows that the stored score is cut, not rounded: 1234.9 is kept as 1234.
        bed.player().score = 1234.9f;
        int died = 0;
        PlayerHandler::OnPlayerDied.add(bed.run, [&](PlayerHandler&) { ++died; });
        bed.seconds(60, 10);
        if (mode != 2) {
            EXPECT_EQ(bed.player().timeLeft, 100.0f) << mode;
            EXPECT_FALSE(bed.player().gameOver) << mode;
            continue;
        }
        // 100 - 60 = 40, give or take two frames of 0.1 s.
        EXPECT_NEAR(bed.player().timeLeft, 40.0f, 0.2f);
        // The clock needs only 40 of these 45 seconds. It must stop at 0 instead of running to -5,
        // and the rest gives the delayed save its second of real time while the time scale is 0.
        bed.seconds(45, 10);
        EXPECT_EQ(bed.player().timeLeft, 0.0f);
        EXPECT_TRUE(bed.player().gameOver);
        EXPECT_EQ(died, 1);
        EXPECT_TRUE(bed.rt.findIncludingInactive("FailPanel")->activeSelf());
        EXPECT_EQ(bed.rt.timeScale(), 0.0f);
        // The best score lands after one second of real time, game stopped or not.
        EXPECT_EQ(bed.store().getInt(keys::BestScoreTimeAttack), 1234);
    }
}

TEST(EndlessRun, StatisticsMeasureDistanceHighSpeedAndTheLeftHalfInOneWay) {
    for (int mode : {0, 1}) {
        EndlessBed bed(mode);
        bed.hold();
        PlayerHandler& p = bed.player();
        p.minimumSpeedForHighSpeed = 10;
        bed.fx.bicycle->playerSpeed = 10;
        bed.bike().setPosition({-1, 1, 0});
        // Takes in the jump to the new place. The distance is cleared only afterwards, so that the
        // move of 100 units below is measured alone.
        bed.frame();
        p.distance = 0;
        bed.bike().setPosition({-1, 1, 100});
        bed.frame();
        // Distance is counted in thousands of units: 100 units add 0.1.
        EXPECT_NEAR(p.distance, 0.1f, 1e-5f);
        EXPECT_EQ(p.speed, 10.0f);
        bed.seconds(1);
        // One second plus the two single frames of 0.02 s before it gives 1.04. The speed equals
        // the threshold exactly and still counts.
        EXPECT_NEAR(p.highSpeedTotal, 1.04f, 0.03f);
        // At x = -1 the rider is in the left half, which counts as the opposite direction in
        // one-way mode but not in two-way.
        EXPECT_NEAR(p.opposideDirectionTotal, mode == 0 ? 1.04f : 0.0f, 0.03f) << mode;
        bed.fx.bicycle->playerSpeed = 4;  // below half the threshold
        bed.frame();
        // Slowing down ends the current stretches, while the totals keep what was gathered.
        EXPECT_EQ(p.highSpeedCurrent, 0.0f);
        EXPECT_EQ(p.opposideDirectionCurrent, 0.0f);
        EXPECT_GT(p.highSpeedTotal, 1.0f);
    }
}

TEST(EndlessRun, NearMissAwardGrowsWithTheComboBetweenOneAndTwentyTimes) {
    // The factor is combo / 1.5, held between 1 and 20, times 100. Combo 1 gives 0.67, raised to
    // 1; combo 2 gives 1.33; combo 3 gives 2; combo 30 gives 20; and combo 45 would give 30 but is
    // cut to 20.
    const struct {
        int combo;
        float award;
    } cases[] = {{0, 100}, {1, 100}, {2, 133.33333f}, {3, 200}, {30, 2000}, {45, 2000}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(PlayerHandler::nearMissAward(c.combo), c.award) << c.combo;
}

// The stand-in rider stands at the origin; a vehicle beside it, then gone.
struct NearMissBed : EndlessBed {
    NearMissBed() {
        hold();
        bike().setPosition({0, 1, 0});
        car = box(rt, "Car", {-2, 1, 0});
        rt.frame(0);  // the box joins the world; no physics step
        player().speed = 25;  // above the fixture's threshold of 20
    }
    // Calls the check directly, so one step is one pass of the rays. A full frame would also
    // overwrite the speed set above with the bicycle's own.
    void step() { player().CheckNearMiss(); }
    SceneObject* car;
};

TEST(EndlessRun, AVehicleLeavingASideRayScoresOnceAtTheFirstStepWithoutIt) {
    for (float side : {-1.0f, 1.0f}) {
        NearMissBed bed;
        PlayerHandler& p = bed.player();
        // Each side remembers the name of the vehicle its ray last hit; an empty name means none.
        std::string& marker = side < 0 ? p.currentTrafficCarNameLeft : p.currentTrafficCarNameRight;
        bed.car->setPosition({side * 1.8f, 1, 0});
        // Staying beside the vehicle sets the marker but earns nothing, however many steps it
        // lasts.
        for (int i = 0; i < 3; ++i) bed.step();
        EXPECT_EQ(marker, "Car");
        EXPECT_EQ(p.score, 0.0f);
        // Thirty units back takes the box clear of the side ray, and this change from hit to no
        // hit is what earns the award.
        bed.car->setPosition({side * 1.8f, 1, -30});
        bed.step();
        EXPECT_EQ(p.score, 100.0f) << side;
        EXPECT_TRUE(marker.empty());
        // The marker was emptied with the award, so a further step without a vehicle has nothing
        // left to pay for.
        bed.step();
        EXPECT_EQ(p.score, 100.0f);
        // With a combo the award grows.
        p.combo = 3;
        bed.car->setPosition({side * 1.8f, 1, 0});
        bed.step();
        bed.car->setPosition({side * 1.8f, 1, -30});
        bed.step();
        // 100 from the first pass plus 200 for combo 3.
        EXPECT_EQ(p.score, 300.0f);
    }
}

TEST(EndlessRun, NoAwardAtExactlyTheThresholdSpeedButTheMarkerClears) {
    NearMissBed bed;
    PlayerHandler& p = bed.player();
    bed.step();
    ASSERT_EQ(p.currentTrafficCarNameLeft, "Car");
    // The speed must exceed the threshold; being equal to it is not enough.
    p.speed = bed.gm().minSpeedForGainScore;
    bed.car->setPosition({-2, 1, -30});
    bed.step();
    EXPECT_EQ(p.score, 0.0f);
    // The pass is forgotten although it earned nothing, so speeding up afterwards cannot claim it
    // late.
    EXPECT_TRUE(p.currentTrafficCarNameLeft.empty());
}

TEST(EndlessRun, SideRaysSeeOnlySolidTrafficWithinTwoUnits) {
    // The box is 2 wide, so its near face lies one unit closer than its centre: 0.9 away for -1.9,
    // and 2.1 away, just out of reach, for -3.1.
    const struct {
        const char* what;
        Vec3 at;
        int layer;
        bool trigger;
        bool seen;
    } cases[] = {{"within 2", {-1.9f, 1, 0}, kTrafficCarLayer, false, true},
                 {"beyond 2", {-3.1f, 1, 0}, kTrafficCarLayer, false, false},
                 {"other layer", {-1.9f, 1, 0}, 0, false, false},
                 {"trigger volume", {-1.9f, 1, 0}, kTrafficCarLayer, true, false}};
    for (const auto& c : cases) {
        NearMissBed bed;
        bed.car->layer = c.layer;
        bed.car->get<BoxCollider>()->isTrigger = c.trigger;
        bed.car->setPosition(c.at);
        bed.step();
        EXPECT_EQ(!bed.player().currentTrafficCarNameLeft.empty(), c.seen) << c.what;
    }
}

// Counts the lane-change requests it is asked for.
class LaneProbe : public Behaviour {
    VR_CLASS(LaneProbe)
    int asked = 0;
    void ChangeLines() { ++asked; }
};
// Registering the operation by name lets the rider's check reach a class that exists only in this
// test.
VR_OPERATIONS(LaneProbe) { ops.add("ChangeLines", &LaneProbe::ChangeLines); }

TEST(EndlessRun, TheForwardRayAsksTheVehicleAheadToChangeLanesEveryStep) {
    NearMissBed bed;
    // The box is 4 long, so its centre sits 2 beyond the face that the ray meets.
    bed.car->setPosition({0, 1, 39.5f + 2});  // its back face 39.5 ahead
    auto* probe = bed.car->add<LaneProbe>();
    bed.rt.frame(0);  // created
    for (int i = 0; i < 3; ++i) bed.step();
    // No marker holds the request back as it does for side rays: three steps make three requests.
    EXPECT_EQ(probe->asked, 3);
    // A face at 40.5 goes unseen where 39.5 was seen, which puts the end of the ray between the
    // two.
    bed.car->setPosition({0, 1, 40.5f + 2});
    bed.step();
    EXPECT_EQ(probe->asked, 3);
}

// Builds a contact with two points whose normals can differ, because the impact rule looks at the
// last normal as well as the first.
Contact contactWith(SceneObject& other, Vec3 relativeVelocity, Vec3 firstNormal, Vec3 lastNormal) {
    Contact c;
    c.object = &other;
    c.relativeVelocity = relativeVelocity;
    c.contacts.push_back({{}, firstNormal, 0, nullptr, nullptr});
    c.contacts.push_back({{}, lastNormal, 0, nullptr, nullptr});
    return c;
}

TEST(EndlessRun, ImpactRuleIgnoresGlancingContactsAndFreezesOnHardTrafficHits) {
    // What counts is the speed along a normal. "Soft" has 15 along the first and 9 along the last,
    // both under 20. "Last normal only" has 0 along the first but 30 along the last, which is
    // enough. A hard hit resets the combo on either layer tested, while freezing also needs the
    // traffic layer.
    const struct {
        const char* what;
        Vec3 velocity;
        Vec3 n1, nk;
        int layer;
        bool comboReset;
        bool frozen;
    } cases[] = {
        // Threshold 20. Along the side of the vehicle: nothing along the normals.
        {"glancing", {0, 0, 30}, {1, 0, 0}, {1, 0, 0}, kTrafficCarLayer, false, false},
        {"soft", {-15, 0, 5}, {1, 0, 0}, {0.8f, 0, 0.6f}, kTrafficCarLayer, false, false},
        {"hard, traffic", {-30, 0, 0}, {1, 0, 0}, {1, 0, 0}, kTrafficCarLayer, true, true},
        {"hard, last normal only", {0, 0, -30}, {1, 0, 0}, {0, 0, 1}, kTrafficCarLayer, true, true},
        {"hard, not traffic", {-30, 0, 0}, {1, 0, 0}, {1, 0, 0}, 0, true, false},
        // Straight down onto the road: the normals along up cancel the push.
        {"landing", {0, -30, 0}, {0, 1, 0}, {0, 1, 0}, kTrafficCarLayer, true, true},
    };
    for (const auto& c : cases) {
        EndlessBed bed;
        PlayerHandler& p = bed.player();
        // A combo above zero is needed to make a reset visible.
        p.combo = 5;
        SceneObject* other = box(bed.rt, "Other", {0, 1, 10}, {1, 1, 1}, c.layer);
        p.onContactEnter(contactWith(*other, c.velocity, c.n1, c.nk));
        EXPECT_EQ(p.combo == 0, c.comboReset) << c.what;
        EXPECT_EQ(bed.bike().get<RigidBody>()->isKinematic(), c.frozen) << c.what;
    }
}

TEST(EndlessRun, ARealHitByAVehicleFreezesTheBicycle) {
    // The bed is not held here: hold() makes the body kinematic, and the final check would then
    // pass without a hit.
    EndlessBed bed;
    SceneObject* car = box(bed.rt, "Truck", {0, 0.8f, 6}, {2, 1.5f, 4});
    auto* body = car->add<RigidBody>();
    body->setUseGravity(false);
    body->setMass(2000);
    bed.frame();
    // The truck's front starts at z 4; at 30 units a second it covers 15 in the half second, well
    // past the rider at the origin.
    body->setVelocity({0, 0, -30});
    bed.seconds(0.5);
    EXPECT_TRUE(bed.bike().get<RigidBody>()->isKinematic());
}

TEST(EndlessRun, GameOverKeepsTheHigherOfStoredAndRunScoreUnderTheModesKey) {
    const struct {
        int mode;
        int stored;  // < 0: none
        float score;
        int kept;
    } cases[] = {{0, -1, 310.7f, 310}, {1, 500, 300, 500}, {2, 500, 700.9f, 700}, {3, 0, 99.5f, 99}};
    for (const auto& c : cases) {
        EndlessBed bed(c.mode);
        bed.hold();
        const std::string_view key = keys::BestScoreByMode[static_cast<size_t>(c.mode)];
        // A negative value leaves the key unset, which differs from a stored 0.
        if (c.stored >= 0) bed.store().setInt(key, c.stored);
        bed.player().score = c.score;
        bed.player().EndRun();
        bed.player().EndRun();  // once per run
        bed.seconds(0.9);
        // At 0.9 s the save is still pending, so the key exists only where the test itself stored
        // it.
        EXPECT_EQ(bed.store().hasKey(key), c.stored >= 0) << c.mode;
        bed.seconds(0.2);
        // At 1.1 s the higher score is in place: 500 survives a run of 300, and 700.9 replaces it
        // as 700.
        EXPECT_EQ(bed.store().getInt(key), c.kept) << c.mode;
        EXPECT_TRUE(bed.player().gameOver);
    }
}

TEST(EndlessRun, TheLevelControllersFailureEndsTheRun) {
    EndlessBed bed;
    bed.hold();
    bed.player().score = 250;
    bed.gm().GameFailed();
    // The rider reacts to the level controller's failure within one frame, with no direct call to
    // EndRun.
    bed.frame();
    EXPECT_TRUE(bed.player().gameOver);
    const float scoreAtEnd = bed.player().score;
    // Time runs again, so an unchanged score below is due to the ended run and not to a stopped
    // clock.
    bed.rt.setTimeScale(1);
    bed.seconds(1.5);
    EXPECT_EQ(bed.store().getInt(keys::BestScoreOneWay), 250);
    EXPECT_EQ(bed.player().score, scoreAtEnd);
}

TEST(EndlessRun, NoHandlerIsCalledOnceItsSceneIsGone) {
    EndlessBed bed;
    bed.hold();
    PlayerHandler& p = bed.player();
    p.score = 800;
    // Destroys the rider with its scene, so p must not be used from here on.
    bed.rt.loadScene("Elsewhere");
    bed.frame();
    // The old rider is gone; raise the event as a later rider would.
    SceneObject* o = bed.rt.create("later rider");
    auto* later = o->add<PlayerHandler>();
    PlayerHandler::OnPlayerDied.invoke(*later);
    // An unusual value, so that a leftover handler setting the time scale on the next load would
    // show.
    bed.rt.setTimeScale(0.5f);
    bed.rt.loadScene("Elsewhere");
    // Longer than the one-second save delay, so a best score written by a leftover handler would
    // have arrived by now.
    bed.seconds(2);
    EXPECT_FALSE(bed.store().hasKey(keys::BestScoreOneWay));
    EXPECT_EQ(bed.rt.timeScale(), 0.5f);  // no scene-loaded reaction from the old handler
}

}  // namespace
}  // namespace vr::endless_test
