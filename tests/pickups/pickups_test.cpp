// Coins, the magnet and its attraction zone, clocks, bombs, clearing zones
// and hurdles on the level fixture, with the prefabs the scenes place.
#include <climits>
#include <set>
#include <tuple>

#include "../levels/levels_test_support.hpp"
#include "content/prefabs/pickups_prefabs.hpp"
#include "game/pickups/bomb_behaviour.hpp"
#include "game/pickups/clock_behaviour.hpp"
#include "game/pickups/coin_move_toward.hpp"
#include "game/pickups/coins_behaviour.hpp"
#include "game/pickups/coins_movement.hpp"
#include "game/pickups/spinners.hpp"

namespace vr::game::testing {
namespace {

// The fixture for pickups on a level. Tests place prefabs through startWith, then either call
// onTriggerEnter by hand, which needs no riding and fixes the moment of the touch, or move objects
// together and let play run the contacts.
class Pickups : public LevelTest {
protected:
    // Builds `place` into the fixture before its first frame, then starts it.
    void startWith(const std::string& mode, int level, std::function<void(Runtime&)> place) {
        // The hook has to be set before start. It keeps a copy of place, but the tests' lambdas
        // hold references to their own locals, so it must not run again once those are gone. A
        // later startWith replaces both the hook and course.
        beforeStart = [this, place] {
            course = rt.create("Course");
            course->setPosition({0, 0, 5});  // pickups sit off its origin, so local and world differ
            place(rt);
        };
        start(mode, level);
    }
    // Seconds of play with the time running, at 50 frames a second.
    void play(double s) {
        // A bomb's touch leaves the time scale at 0, so time is set running here; otherwise the
        // waits after a crash would count nothing.
        rt.setTimeScale(1);
        seconds(s, 50);
    }
    // Asks the whole parent chain, so an object under a switched-off parent counts as hidden even
    // if its own flag is on.
    static bool shown(SceneObject* o) { return o->activeInHierarchy(); }

    // Null until the hook in startWith has run. The placing lambdas read it through the fixture
    // when they are called, after it is set, so they can name it as parent.
    SceneObject* course = nullptr;
};

// Touches a coin by hand in three modes and follows it through payment, hiding and return. The
// stored balance and the score of the run are checked apart, since one touch has to raise both.
TEST_F(Pickups, CoinPaysTenAndComesBackAtItsPlaceByMode) {
    // mode, respawn seconds (0: spent where it stands)
    const std::tuple<const char*, double> cases[] = {{"Levels", 15}, {"Endless", 25}, {"Shop", 0}};
    for (const auto& [mode, respawn] : cases) {
        SCOPED_TRACE(mode);
        SceneObject* coin = nullptr;
        // Written again for each mode, as the case before left 110 here and each one expects to go
        // from 100 to 110.
        store().setInt(keys::Score, 100);
        startWith(mode, 3, [&](Runtime& r) { coin = content::buildCoinPrefab(r, course, {1, 1, 20}); });
        auto& c = *coin->get<CoinsBehaviour>();
        const Vec3 start = coin->localPosition();
        // This sets the world position, while start is a local one. With the course at z 5 the two
        // differ, so a coin that saved one kind and restored the other would come back 5 off and
        // fail the check below.
        coin->setPosition({0, 1, 3});  // pulled off its place by a magnet
        coin->get<coinMoveToward>()->setEnabled(true);
        // Differs from the stored 100 on purpose: ten more gives 30 here and 110 in the store, so
        // mixing up the two shows at once.
        gm().score = 20;

        c.onTriggerEnter(*fx.checkpoint->object()->get<BoxCollider>());  // not the rider
        EXPECT_EQ(store().getInt(keys::Score), 100);
        c.onTriggerEnter(riderCollider());
        c.onTriggerEnter(riderCollider());  // a second collider of the rider in the same step
        EXPECT_EQ(store().getInt(keys::Score), 110);
        EXPECT_EQ(gm().score, 30);
        EXPECT_EQ(text(gm().Gameplay_Score), ":30");
        EXPECT_EQ(gm().CoinCollectEffect->get<ui::Animator>()->firedNames().back(), "isCoin");
        EXPECT_FALSE(c.isonce);
        // Outside the two timed modes the coin stays visible but spent. Thirty seconds is past the
        // longest respawn in the table, 25, so a timer started by mistake would have rearmed it by
        // then.
        if (respawn == 0) {
            EXPECT_TRUE(shown(coin));
            play(30);
            EXPECT_FALSE(c.isonce);
            continue;
        }
        EXPECT_FALSE(shown(coin));
        EXPECT_FALSE(coin->get<coinMoveToward>()->enabled());
        EXPECT_EQ(coin->localPosition(), start);
        // Brackets the respawn from both sides: for 15 seconds the coin is still hidden at 14.9
        // and back at 15.1.
        play(respawn - 0.1);
        EXPECT_FALSE(shown(coin));
        play(0.2);
        EXPECT_TRUE(shown(coin));
        EXPECT_TRUE(c.isonce);
        EXPECT_FALSE(coin->get<coinMoveToward>()->enabled());  // flies again only when a zone says so
    }
}

TEST_F(Pickups, CoinBalanceSaturatesAtTheTop) {
    SceneObject* coin = nullptr;
    // Ten more would pass INT_MAX by 6, and signed overflow is undefined in C++, so the sum has to
    // be limited before it is made, not mended afterwards.
    store().setInt(keys::Score, INT_MAX - 4);
    startWith("Levels", 3, [&](Runtime& r) { coin = content::buildCoinPrefab(r, course, {0, 1, 20}); });
    coin->get<CoinsBehaviour>()->onTriggerEnter(riderCollider());
    EXPECT_EQ(store().getInt(keys::Score), INT_MAX);
}

// Follows one magnet from pickup to the end of its zone. The countdown starts with the first coin
// to enter, and a coin already flying no longer needs the zone.
TEST_F(Pickups, MagnetZoneEndsSevenSecondsAfterTheFirstCoinAndFlightGoesOn) {
    content::MagnetZone zone;
    SceneObject *magnet = nullptr, *first = nullptr, *second = nullptr;
    startWith("Levels", 3, [&](Runtime& r) {
        zone = content::buildMagnetZonePrefab(r, fx.rider, 10);
        magnet = content::buildMagnetPrefab(r, nullptr, {0, 1, 0}, zone);  // under the rider: taken at once
        first = content::buildCoinPrefab(r, nullptr, {0, 1, 40});
        second = content::buildCoinPrefab(r, nullptr, {2, 1, 60});
    });
    play(0.1);
    // The search covers inactive objects too, so null means the magnet is gone and not merely
    // switched off.
    EXPECT_EQ(rt.findIncludingInactive("Magnet"), nullptr);  // taken for good
    EXPECT_TRUE(shown(zone.zone));
    EXPECT_TRUE(shown(zone.effect));
    EXPECT_FALSE(zone.movement->ischeck);  // the countdown waits for a coin
    play(2);
    EXPECT_TRUE(shown(zone.zone));

    // Slow enough that neither coin arrives while the zone is timed: from 9.5 away the first
    // covers only about 3.5 in seven seconds. Arriving early would collect it and spoil the flight
    // checks below.
    for (SceneObject* coin : {first, second}) coin->get<coinMoveToward>()->speed = 0.5f;
    const Vec3 rider = fx.rider->position();
    first->setPosition(rider + Vec3{0, 0, 9.5f});
    play(3);
    EXPECT_TRUE(zone.movement->ischeck);
    EXPECT_TRUE(first->get<coinMoveToward>()->enabled());
    // Enters about 3 seconds after the first. If it restarted the countdown, the zone would last
    // until about 10 seconds and still be shown at the 7.1 second check.
    second->setPosition(rider + Vec3{0, 0, 9.5f});
    // Brings the time since the first coin to 6.8 seconds, just short of the end.
    play(3.8);
    EXPECT_TRUE(second->get<coinMoveToward>()->enabled());
    EXPECT_TRUE(shown(zone.zone));
    play(0.3);  // 7 s after the first coin entered; the second does not extend it
    EXPECT_FALSE(shown(zone.zone));
    EXPECT_FALSE(shown(zone.effect));
    // The countdown is back at its full length when the zone closes, so the next use does not
    // begin with what was left of this one.
    EXPECT_EQ(zone.movement->timeLeft, CoinsMovement::kDuration);

    // Both keep flying until they reach the rider.
    const Vec3 a = first->position(), b = second->position();
    // The zone is off by now, so the half unit covered in this second comes from the coins' own
    // flight, at speed 0.5.
    play(1);
    EXPECT_NEAR(Vec3::distance(a, first->position()), 0.5f, 1e-3f);
    EXPECT_NEAR(Vec3::distance(b, second->position()), 0.5f, 1e-3f);
    const int before = store().getInt(keys::Score);
    // Enough for both: the second coin, the further one, has about 7 left to go, and 16 seconds at
    // 0.5 cover 8. Two coins at ten each make the 20.
    play(16);
    EXPECT_EQ(store().getInt(keys::Score), before + 20);
    EXPECT_FALSE(shown(first));
    EXPECT_FALSE(shown(second));
}

// A frame's step is 5 * 0.02 = 0.1. A coin 0.05 away must land on the rider without overshooting,
// one at 0.1 lies right on the limit, and one at 3 must end 2.9 away.
TEST_F(Pickups, FlyingCoinMovesItsStepOrLandsOnTheRider) {
    // distance to the rider, flight speed; one frame of 1/50 s
    const std::tuple<float, float> cases[] = {{0.05f, 5}, {0.1f, 5}, {3, 5}};
    startWith("Levels", 3, [](Runtime&) {});
    for (const auto& [distance, speed] : cases) {
        SCOPED_TRACE(distance);
        SceneObject* coin = rt.create("Flyer");  // no collider: nothing collects it
        auto* flight = coin->add<coinMoveToward>();
        flight->speed = speed;
        coin->setPosition(fx.rider->position() + Vec3{0, 0, distance});
        play(0.02);
        const float step = speed * 0.02f;
        const Vec3 rider = fx.rider->position();
        if (distance <= step) EXPECT_EQ(coin->position(), rider);
        else EXPECT_NEAR(Vec3::distance(coin->position(), rider), distance - step, 1e-3f);
        // The test sets no target, so the flight has to have found the rider by itself.
        EXPECT_EQ(flight->target.get(), fx.rider);
    }
}

// The second touch comes before any time passes, so 40 and not 50 shows that a spent clock ignores
// it. The return is bracketed at 11.9 and 12.1 seconds after the touch.
TEST_F(Pickups, ClockAddsTenSecondsAndReturnsAfterTwelve) {
    SceneObject* clock = nullptr;
    startWith("Levels", 3, [&](Runtime& r) { clock = content::buildClockPrefab(r, course, {-1, 1, 30}); });
    auto& c = *clock->get<ClockBehaviour>();
    const Vec3 start = clock->localPosition();
    fx.timer->x = 30;
    c.onTriggerEnter(riderCollider());
    c.onTriggerEnter(riderCollider());
    EXPECT_EQ(fx.timer->x, 40);
    EXPECT_FALSE(shown(clock));
    EXPECT_EQ(clock->localPosition(), start);
    play(11.9);
    EXPECT_FALSE(shown(clock));
    play(0.2);
    EXPECT_TRUE(shown(clock));
    EXPECT_TRUE(c.isonce);
}

// The first four cases show that the stored level decides, with the limit between 1 and 2,
// whichever of the two modes is played. The Shop part then covers a clock that pays but does not
// hide.
TEST_F(Pickups, ClocksAreAbsentBelowLevelTwoInEveryModeAndSpentOutsideBoth) {
    // mode, stored level, shown from the start
    const std::tuple<const char*, int, bool> cases[] = {
        {"Levels", 1, false}, {"Endless", 1, false}, {"Levels", 2, true}, {"Endless", 5, true}};
    for (const auto& [mode, level, expected] : cases) {
        SCOPED_TRACE(std::string(mode) + " " + std::to_string(level));
        SceneObject* clock = nullptr;
        startWith(mode, level, [&](Runtime& r) { clock = content::buildClockPrefab(r, course, {0, 1, 30}); });
        EXPECT_EQ(shown(clock), expected);
    }
    SceneObject* clock = nullptr;
    startWith("Shop", 3, [&](Runtime& r) { clock = content::buildClockPrefab(r, course, {0, 1, 30}); });
    const int x = fx.timer->x;
    clock->get<ClockBehaviour>()->onTriggerEnter(riderCollider());
    EXPECT_EQ(fx.timer->x, x + 10);
    EXPECT_TRUE(shown(clock));
    // Well past the twelve seconds after which a clock returns elsewhere, so this one is spent for
    // good and not just waiting.
    play(20);
    EXPECT_FALSE(clock->get<ClockBehaviour>()->isonce);
}

// Both waits count from the touch. For Levels the bomb is seen at 0.9 seconds, hidden at 1.1 and
// 24.9, and back at 25.1; for Endless it is hidden at once and at 24.8, and back at 25.
TEST_F(Pickups, BombFailsTheRunHidesByModeAndRearmsAfterTwentyFive) {
    // mode, seconds it stays visible after the touch (0: gone at once)
    const std::tuple<const char*, double> cases[] = {{"Levels", 1}, {"Endless", 0}};
    for (const auto& [mode, visible] : cases) {
        SCOPED_TRACE(mode);
        SceneObject* bomb = nullptr;
        startWith(mode, 3, [&](Runtime& r) { bomb = content::buildBombPrefab(r, course, {2, 0.6f, 25}); });
        ASSERT_EQ(bomb->childCount(), 2);
        SceneObject* blast = bomb->child(1);
        blast->setActive(true);  // as a blast effect would
        // Child 0 is switched off and child 1 on, the reverse of an armed bomb, so the last two
        // checks pass only if rearming resets both.
        bomb->child(0)->setActive(false);
        fx.rider->get<visual::TrailRenderer>()->emitting = true;

        bomb->get<BombBehaviour>()->onTriggerEnter(riderCollider());
        EXPECT_TRUE(active("FailPanel"));
        EXPECT_EQ(rt.timeScale(), 0.0f);
        EXPECT_FALSE(trailEmitting());
        EXPECT_EQ(blast->localPosition(), bomb->localPosition());
        if (visible > 0) {
            EXPECT_TRUE(shown(bomb));
            play(visible - 0.1);  // time runs again, as after a respawn
            EXPECT_TRUE(shown(bomb));
            play(0.2);
        }
        EXPECT_FALSE(shown(bomb));
        play(25 - visible - 0.2);
        EXPECT_FALSE(shown(bomb));
        play(0.2);
        EXPECT_TRUE(shown(bomb));
        EXPECT_TRUE(bomb->get<BombBehaviour>()->isonce);
        EXPECT_TRUE(shown(bomb->child(0)));
        EXPECT_FALSE(shown(blast));
    }
}

// A coin's turning look far from the rider waits, then turns on to where
// it would be: carried near, it matches one that turned all along.
TEST_F(Pickups, AFarCoinsLookCatchesUpWhenItComesNear) {
    SceneObject *nearCoin = nullptr, *farCoin = nullptr, *carrier = nullptr;
    startWith("Levels", 3, [&](Runtime& r) {
        nearCoin = content::buildCoinPrefab(r, course, {2, 0.6f, 30});
        carrier = r.create("Carrier");
        carrier->setPosition({0, 0, 2000});
        farCoin = content::buildCoinPrefab(r, carrier, {-2, 0.6f, 2000});
    });
    SceneObject* nearLook = nearCoin->findChild("Spin");
    SceneObject* farLook = farCoin->findChild("Spin");
    play(1);
    // The count is kept to compare with the one after the move: exactly one more then means that
    // the far coin was waiting and has joined, and nothing else changed.
    const size_t windowed = rt.windowCount();
    EXPECT_LT(windowed, rt.reachCount());
    EXPECT_GT(Quat::angle(nearLook->localRotation(), farLook->localRotation()), 5.0f);  // one turned, one waited
    // Moves only the parent. The coin's own local position stays as it is, so its nearness has to
    // be judged from where it stands in the world.
    carrier->setPosition({0, 0, 5});
    // A single frame, in which the far look must make up the whole second it waited. Turning on by
    // just this frame's 0.02 seconds would leave it more than the allowed half degree behind.
    play(0.02);
    EXPECT_EQ(rt.windowCount(), windowed + 1);
    EXPECT_LT(Quat::angle(nearLook->localRotation(), farLook->localRotation()), 0.5f);
}

TEST_F(Pickups, BombOutsideBothFamiliesFailsOnceAndStays) {
    SceneObject* bomb = nullptr;
    startWith("Shop", 3, [&](Runtime& r) { bomb = content::buildBombPrefab(r, course, {0, 0.6f, 25}); });
    auto& b = *bomb->get<BombBehaviour>();
    b.onTriggerEnter(riderCollider());
    EXPECT_TRUE(active("FailPanel"));
    // Longer than the 25 seconds of rearming in the other modes, so a bomb that stays spent here
    // has no timer running.
    play(30);
    EXPECT_TRUE(shown(bomb));
    EXPECT_FALSE(b.isonce);
}

TEST_F(Pickups, BombRecoveryPutsTheRiderBackAfterTwoSeconds) {
    SceneObject* bomb = nullptr;
    RotateBehaviour* tumble = nullptr;
    startWith("Levels", 3, [&](Runtime& r) {
        bomb = content::buildBombPrefab(r, course, {0, 0.6f, 25});
        tumble = fx.rider->add<RotateBehaviour>();
    });
    auto& b = *bomb->get<BombBehaviour>();
    // Sets up by hand the state a crash leaves: the rider tipped over and both flags down. The
    // recovery can then be called directly, without a touch.
    fx.rider->setEulerAngles({0, 0, 80});
    b.ishit = false;
    fx.bicycle->is_speed = false;
    b.off_Rotate();
    // These three take effect within the call itself. The flags, the bicycle and the upright pose
    // are checked only after the two seconds, at 2.1.
    EXPECT_TRUE(active("ControllerPanel"));
    EXPECT_FALSE(tumble->enabled());
    EXPECT_TRUE(riderBody().isKinematic());
    play(1.9);
    EXPECT_FALSE(b.ishit);
    play(0.2);
    EXPECT_TRUE(b.ishit);
    EXPECT_TRUE(fx.bicycle->enabled());
    EXPECT_TRUE(fx.bicycle->is_speed);
    EXPECT_NEAR(Vec3::distance(fx.rider->eulerAngles(), Vec3::zero()), 0, 1e-3f);

    b.revive();
    EXPECT_TRUE(active("RevivePanel"));
    EXPECT_EQ(rt.timeScale(), 0.0f);
}

TEST_F(Pickups, ClearingZoneSwitchesOffCourseObjectsOnly) {
    // tag, switched off
    const std::tuple<const char*, bool> cases[] = {
        {"coins", true},  {"hurdle", true}, {"checkpoint", true}, {"magnet", true}, {"Ramp", true},
        {"clock", true},  {"bomb", true},   {"CoinShow", false},  {"power", false}, {"Untagged", false}};
    std::vector<SceneObject*> objects;
    startWith("Levels", 3, [&](Runtime& r) {
        for (const auto& [tag, off] : cases) {
            SceneObject* o = r.create(std::string("Tagged ") + tag);
            o->tag = tag;
            o->setPosition({0, 1, 60});
            o->add<SphereCollider>()->isTrigger = true;
            objects.push_back(o);
        }
        // A real prefab beside the plain tagged balls, so the tag and collider it is built with
        // are tested too. It is given an empty zone, as none is needed here.
        content::buildMagnetPrefab(r, nullptr, {1, 1, 60}, {});
        content::buildClearingZonePrefab(r, nullptr, {0, 1, 60}, {10, 4, 4});
    });
    fx.rider->setPosition({0, 1, 60});  // the rider rides through it too
    play(0.1);
    // The objects were added while walking the same table, so index i names the same row in both.
    for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(shown(objects[i]), !std::get<1>(cases[i])) << objects[i]->name;
    // The magnet must be switched off and still exist: shown follows the pointer it gets without a
    // null check.
    EXPECT_FALSE(shown(rt.findIncludingInactive("Magnet")));
    EXPECT_TRUE(shown(fx.rider));
}

// Hurdles outside the level fixture: the rule depends on the scene's name.
class Hurdles : public ::testing::Test {
protected:
    // The store is one instance shared by the whole process, so a mode or level left by an earlier
    // test would decide whether hurdles are removed here.
    void SetUp() override { ProgressStore::instance().resetForTests(); }
    Runtime rt;
};

// Loads three scenes under different modes and levels. Removal takes an early level in Levels mode
// without the CoinShow tag: up to 5 in LevelScene 4, up to 4 in LevelScene 9. The sideways range
// goes with the scene.
TEST_F(Hurdles, RemovedOnEarlyLevelsByScenePlacedAtRandomOtherwise) {
    struct Case {
        const char* scene;
        const char* mode;
        int level;
        bool keep;  // tagged "CoinShow"
        bool removed;
        float lo, hi;
    };
    const Case cases[] = {
        {"LevelScene 4", "Levels", 5, false, true, 0, 0},   {"LevelScene 4", "Levels", 6, false, false, -2, 3.6f},
        {"LevelScene 4", "Levels", 1, true, false, -2, 3.6f}, {"LevelScene 4", "Endless", 1, false, false, -2, 3.6f},
        {"LevelScene 9", "Levels", 4, false, true, 0, 0},   {"LevelScene 9", "Levels", 5, false, false, -4.2f, 4.2f},
        {"LevelScene 9", "Levels", 2, true, false, -4.2f, 4.2f}, {"Endless 2", "Endless", 1, false, false, -4.2f, 4.2f},
    };
    physics::install(rt);
    SceneObject* hurdle = nullptr;
    // The scene builders read this when a scene is loaded, not when it is registered, so it must
    // point at the current case before loadScene.
    const Case* now = nullptr;
    for (const char* name : {"LevelScene 4", "LevelScene 9", "Endless 2"})
        rt.addScene(name, [&](Runtime& r) {
            content::HurdleOptions options;
            options.keep = now->keep;
            options.obstacle = false;
            // x 9 lies outside both ranges, so a hurdle left where it was built fails the range
            // check. Height and distance must stay at 0.5 and 70.
            hurdle = content::buildHurdlePrefab(r, nullptr, {9, 0.5f, 70}, options);
        });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.mode + " " + std::to_string(c.level) + (c.keep ? " CoinShow" : ""));
        now = &c;
        // Mode and level are stored before the load, since the hurdle decides from them as its
        // scene starts.
        ProgressStore::instance().setString(keys::Mode, c.mode);
        ProgressStore::instance().setInt(keys::Levels, c.level);
        rt.loadScene(c.scene);
        rt.frame(0.02);
        ASSERT_NE(hurdle, nullptr);
        EXPECT_EQ(hurdle->activeSelf(), !c.removed);
        // Removed rows carry 0 and 0 as a range only to fill the table; it is not looked at.
        if (c.removed) continue;
        std::set<float> seen;
        for (int i = 0; i < 40; ++i) {  // placed anew each time it is enabled
            const Vec3 p = hurdle->position();
            EXPECT_GE(p.x, c.lo);
            EXPECT_LE(p.x, c.hi);
            EXPECT_EQ(p.y, 0.5f);
            EXPECT_EQ(p.z, 70.0f);
            seen.insert(p.x);
            hurdle->setActive(false);
            hurdle->setActive(true);
            rt.frame(0.02);
        }
        // More than 20 different places in 40 tries rules out a fixed spot or a short cycle, yet
        // leaves room for chance repeats.
        EXPECT_GT(seen.size(), 20u);
    }
}

}  // namespace
}  // namespace vr::game::testing
