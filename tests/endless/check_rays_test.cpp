// Opponent steering rays: the on/off dodge timer, sideways dodging within
// the corridor, the rider probes and riding at the opponent's power.
#include <algorithm>
#include <cmath>

#include "endless_support.hpp"
#include "game/endless/check_rays.hpp"

namespace vr::endless_test {
namespace {

using game::CheckRays;

// Compares whole lines, so a bare probe name such as "left" is not found inside a longer message.
bool hasLine(const std::string& line) {
    const auto& lines = log::lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// An opponent at the origin whose bicycle model stands still (disabled);
// the stand-in rider waits far behind unless a test places it.
struct RaysBed : EndlessBed {
    // With body set, the opponent gets a weightless rigid body and a small sphere, needed where
    // its velocity is read; otherwise only its position moves.
    explicit RaysBed(bool body = false)
        : EndlessBed(0, [body](EndlessBed& b, Runtime& r) {
              b.fx.rider->setPosition({0, 1, -200});
              SceneObject* o = r.create("Opponent");
              o->setPosition({0, 1, 0});
              if (body) {
                  auto* rb = o->add<RigidBody>();
                  rb->setUseGravity(false);
                  o->add<SphereCollider>()->radius = 0.3f;
              }
              // Disabled, it still holds opponent_power, which the tests read and set.
              o->add<game::bicycle_code>()->setEnabled(false);
              auto* rays = o->add<CheckRays>();
              rays->origin = 5;
              rays->speed = 2;
          }) {
        // The base constructor has already loaded the scene, so the rider exists by now.
        hold();
    }
    CheckRays& rays() { return *rt.findBehaviour<CheckRays>(); }
    SceneObject& opponent() { return *rays().object(); }
    float power() { return opponent().get<game::bicycle_code>()->opponent_power; }
};

TEST(OpponentRays, DodgingStartsOffAndAlternatesEveryThreeSeconds) {
    RaysBed bed;
    CheckRays& r = bed.rays();
    EXPECT_FALSE(r.canMove);
    EXPECT_TRUE(r.rand == 1 || r.rand == 2);
    EXPECT_EQ(bed.power(), 1.0f);  // rides at the normal pace until it meets the rider
    // The checks sit a tenth of a second around the switches at 3 s and 6 s: off at 2.9, on at
    // 3.1, off again at 6.1.
    bed.seconds(2.9);
    EXPECT_FALSE(r.canMove);
    bed.seconds(0.2);
    EXPECT_TRUE(r.canMove);
    bed.seconds(3);
    EXPECT_FALSE(r.canMove);
}

TEST(OpponentRays, AnObstacleAheadOpensAWindowAndSlidesTheOpponentToTheCorridorEdge) {
    RaysBed bed;
    // Twenty wide, so it still stands ahead of the opponent after a slide of three units to either
    // side.
    box(bed.rt, "Wall", {0, 1, 3}, {20, 2, 1}, 0);
    bed.frame();
    CheckRays& r = bed.rays();
    // Turns dodging on at once instead of waiting for the timer; the window itself opens only in
    // the next frame, when the wall is seen.
    r.TurnMoveOn();
    EXPECT_FALSE(r.movement);
    bed.frame();
    EXPECT_TRUE(r.movement);
    // rand picks the side: 1 slides towards positive x, 2 towards negative x.
    const float side = r.rand == 1 ? 1.0f : -1.0f;
    EXPECT_NEAR(bed.opponent().position().x, side * 0.02f * 2, 1e-4f);
    EXPECT_NEAR(bed.opponent().localEulerAngles().y, 0.01f, 1e-3f);
    bed.seconds(2);  // 4 units at 2 a second, stopped at the edge
    const float x = bed.opponent().position().x;
    EXPECT_GE(side * x, 3.0f);
    // The edge may be overshot by one frame's move, 0.02 s x 2 = 0.04, hence the 0.05.
    EXPECT_LE(side * x, 3.0f + 0.05f);
    bed.seconds(2.1);
    EXPECT_FALSE(r.movement);  // the window closed after 4 s
}

TEST(OpponentRays, WithDodgingOffObstaclesMoveNothing) {
    RaysBed bed;
    box(bed.rt, "Wall", {0, 1, 3}, {20, 2, 1}, 0);
    // Two seconds end before the timer first turns dodging on at 3 s.
    bed.seconds(2);
    EXPECT_EQ(bed.opponent().position().x, 0.0f);
    EXPECT_FALSE(bed.rays().movement);
}

TEST(OpponentRays, TheRiderSetsPowerAndDodgingByWhereItIs) {
    const struct {
        const char* probe;
        Vec3 at;
        float power;
        bool canMove;
    } cases[] = {{"front", {0, 1, 3}, 1.7f, true},
                 {"back", {0, 1, -3}, 1.0f, true},
                 {"right", {3, 1, 0}, 1.7f, false},
                 {"left", {-3, 1, 0}, 1.7f, false}};
    for (const auto& c : cases) {
        RaysBed bed;
        CheckRays& r = bed.rays();
        // Both values start different from the expected ones, so a pass means the probe wrote
        // them.
        r.canMove = !c.canMove;
        bed.opponent().get<game::bicycle_code>()->opponent_power = 0.5f;
        bed.bike().setPosition(c.at);
        // A frame this short leaves the three-second dodge timer no part in the result.
        bed.frame(0.001);
        EXPECT_EQ(bed.power(), c.power) << c.probe;
        EXPECT_EQ(r.canMove, c.canMove) << c.probe;
        EXPECT_TRUE(hasLine(c.probe)) << c.probe;
        EXPECT_EQ(bed.opponent().position().x, 0.0f) << c.probe;  // the rider is no obstacle
    }
}

TEST(OpponentRays, TheOpponentRidesAtItsPowerAlongItsHeading) {
    RaysBed bed(true);
    CheckRays& r = bed.rays();
    r.rideSpeed = 8;
    bed.seconds(0.5);
    EXPECT_NEAR(bed.opponent().get<RigidBody>()->velocity().z, 8, 1e-3f);
    // Placed relative to the opponent, which has ridden on for half a second; 2.5 ahead is within
    // the front probe's reach.
    bed.bike().setPosition(bed.opponent().position() + Vec3{0, 0, 2.5f});
    bed.frame();
    bed.frame();
    EXPECT_EQ(bed.power(), 1.7f);
    // The front probe raises the power from 1 to 1.7, so 8 becomes 13.6 units a second.
    EXPECT_NEAR(bed.opponent().get<RigidBody>()->velocity().z, 8 * 1.7f, 1e-2f);
}

}  // namespace
}  // namespace vr::endless_test
