// Traffic vehicles and their pool: set-up, the speed rule, the lane-change
// machine, recycling ahead of the rider and the stop zone.
#include <cmath>
#include <set>

#include "content/prefabs/endless_prefabs.hpp"
#include "content/prefabs/pickups_prefabs.hpp"
#include "platform/physics/layers.hpp"
#include "endless_support.hpp"
#include "game/endless/traffic_car.hpp"
#include "game/endless/traffic_controller.hpp"
#include "game/endless/traffic_pooling.hpp"

namespace vr::endless_test {
namespace {

using game::TrafficCar;
using game::TrafficPooling;
using Lines = TrafficCar::ChangingLines;

// Lane centres by line index, from left to right, with gaps of 3.5, 3 and 3.5 units. The tests
// look up a vehicle's currentLine in this table, so its order must match the order in which the
// markers enter pool->lines.
constexpr float kLaneX[] = {-5, -1.5f, 1.5f, 5};

// A bed with four lane markers, a pool whose reference is the rider, and
// vehicle templates (inactive, far behind) built by the prefab.
struct TrafficBed : EndlessBed {
    // By default the bed has one template cloned once, so car() is that single vehicle. Passing
    // lanes as false leaves pool->lines empty, which is a case of its own for the pool. The lambda
    // holds copies of both arguments, while the rider comes from the bed passed to it.
    explicit TrafficBed(int mode = 0, std::vector<int> frequences = {1}, bool lanes = true)
        : EndlessBed(mode, [frequences, lanes](EndlessBed& b, Runtime& r) {
              auto* pool = r.create("TrafficPooling")->add<TrafficPooling>();
              pool->reference = b.fx.rider;
              if (lanes)
                  for (float x : kLaneX) {
                      SceneObject* line = r.create("Line");
                      line->setPosition({x, 0, 0});
                      // The marker's place in this list is its lane number, so the push order
                      // gives lane 0 at x -5 and lane 3 at x 5.
                      pool->lines.push_back(line);
                  }
              for (size_t i = 0; i < frequences.size(); ++i) {
                  content::TrafficCarOptions car;
                  car.name = "Template" + std::to_string(i);
                  car.position = {kLaneX[1], 0.5f, 20};
                  car.maximumSpeed = 12;
                  // Each template is paired with the number of clones wanted from it. All
                  // templates stand on lane 1 at z 20 with a top speed of 12, and the later
                  // expectations start from these numbers.
                  pool->trafficCars.push_back({content::buildTrafficCar(r, car), frequences[i]});
              }
          }) {
        hold();
    }
    TrafficPooling& pool() { return *TrafficPooling::Instance(); }
    // Indexes the running clones in _trafficCars, not the inactive templates in trafficCars. The
    // index is not checked, so it must stay below the sum of the frequencies.
    TrafficCar& car(int i = 0) { return *pool()._trafficCars[i]; }
    void physicsStep() { frame(0.02); }
};

// Pickups' triggers skip the traffic (whose handlers and theirs ignore each
// other) and still meet the rider, the magnet's zone and clearing zones.
TEST(TrafficLayers, PickupsMeetEverythingButTheTraffic) {
    Runtime rt;
    content::buildTrafficCar(rt);
    SceneObject* course = rt.create("Course");
    for (SceneObject* pickup : {content::buildCoinPrefab(rt, course, {}), content::buildClockPrefab(rt, course, {}),
                                content::buildBombPrefab(rt, course, {})})
        EXPECT_EQ(pickup->layer, content::kPickupLayer) << pickup->name;
    // A vehicle has two layers, one for its body and wheels and one for its look-ahead box. Both
    // pairs must be excluded, or a pickup would still set off trigger handlers through the other
    // one.
    EXPECT_FALSE(layers::collides(content::kPickupLayer, kTrafficCarLayer));
    EXPECT_FALSE(layers::collides(content::kPickupLayer, kTrafficCarVolumeLayer));
    for (int other : {kDefaultLayer, kIgnoreRaycastLayer, content::kPickupLayer})
        EXPECT_TRUE(layers::collides(content::kPickupLayer, other)) << other;
    // A bit that is set in the default mask means that a ray cast with that mask can hit the
    // layer; the collision rules above do not take pickups out of it.
    EXPECT_NE(kDefaultRaycastLayers & layers::bit(content::kPickupLayer), 0);  // rays see them as before
}

TEST(Traffic, PoolClonesEachTemplateItsFrequencyInOrder) {
    // Three clones of the first template and two of the second make five: indexes 0 to 2 come from
    // Template0, and 3 and 4 from Template1.
    TrafficBed bed(0, {3, 2});
    TrafficPooling& pool = bed.pool();
    ASSERT_EQ(pool._trafficCars.count(), 5);
    EXPECT_TRUE(pool.animateNow);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(bed.car(i).objectName(), i < 3 ? "Template0(Clone)" : "Template1(Clone)") << i;
        EXPECT_TRUE(bed.car(i).object()->activeSelf());
    }
    // The clones stand where their template stands; the templates stay inactive.
    const Vec3 at = bed.car(0).object()->position();
    EXPECT_EQ(at.x, kLaneX[1]);
    EXPECT_NEAR(at.z, 20, 0.1f);  // one physics step on
    EXPECT_FALSE(pool.trafficCars[0].trafficCar->activeSelf());
}

TEST(Traffic, PrefabVehicleIsTaggedLayeredAndHasItsWheelsAndLookAheadBox) {
    TrafficBed bed;
    TrafficCar& car = bed.car();
    SceneObject& o = *car.object();
    EXPECT_EQ(o.tag, "UseableCars");
    EXPECT_EQ(o.layer, kTrafficCarLayer);
    EXPECT_EQ(car.wheelModels.count(), 4);
    for (const auto& w : car.wheelModels) EXPECT_EQ(w->layer, kTrafficCarLayer);
    // An ASSERT rather than an EXPECT, because the lines below dereference the collider and a
    // missing one would crash the test instead of failing it.
    ASSERT_TRUE(car.triggerCollider);
    EXPECT_TRUE(car.triggerCollider->isTrigger);
    EXPECT_EQ(car.triggerCollider->object()->name, "TriggerVolume");
    EXPECT_EQ(car.triggerCollider->object()->layer, kTrafficCarVolumeLayer);
    RigidBody& body = *car.rigid;
    EXPECT_EQ(body.drag(), 1.0f);
    EXPECT_EQ(body.angularDrag(), 4.0f);
    EXPECT_EQ(body.maxAngularVelocity(), 2.5f);
    // With height, pitch and roll frozen, the body can still travel along x and z and turn about
    // the vertical axis, which is the freedom that steering needs. Dropping a flag would let a
    // vehicle sink, climb or tip over.
    EXPECT_EQ(body.constraints(), RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationX |
                                      RigidbodyConstraints::FreezeRotationZ);
    // The template's top speed of 12 has arrived in _maximumSpeed. This is the base value;
    // maximumSpeed is the working limit that other tests and the stop zone overwrite.
    EXPECT_EQ(car._maximumSpeed, 12.0f);
    // 60 is the free distance of a vehicle with nothing ahead, and recycling restores the same
    // value.
    EXPECT_EQ(car.distance, 60.0f);
    // Its own timers: speed-up every 4 s and lane changes on a drawn timer.
    EXPECT_TRUE(car.isCallPending("SpeedUp"));
    EXPECT_TRUE(car.isCallPending("ChangeLines"));
}

TEST(Traffic, LookAheadBoxIsWiderAndThreeTimesTheBodyReachingAheadOfIt) {
    // A plain bed is used so that no prefab prepares the vehicle. The car gets only a rigid body
    // and one box, and must find its body collider and build its look-ahead box from that.
    EndlessBed bed(0, [](EndlessBed&, Runtime& r) {
        SceneObject* o = r.create("Car");
        o->setPosition({3, 0, 50});
        o->add<RigidBody>();
        auto* body = o->add<BoxCollider>();
        body->size = {2, 1.5f, 4};
        body->center = {0, 0.75f, 0};
        o->add<TrafficCar>();
    });
    TrafficCar& car = *bed.rt.findBehaviour<TrafficCar>();
    BoxCollider& t = *car.triggerCollider;
    EXPECT_EQ(car.bodyCollider.get(), bed.rt.find("Car")->get<BoxCollider>());
    // The width is 1.3 times the body's (2 becomes 2.6), the length three times (4 becomes 12),
    // and the height stays at 1.5.
    EXPECT_EQ(t.size, (Vec3{2.6f, 1.5f, 12}));
    // Around its centre at z 4 the box runs from -2 to 10. The body runs from -2 to 2 on the same
    // axis, so the box starts level with the rear bumper and reaches 8 units past the front one.
    EXPECT_EQ(t.center, (Vec3{0, 0, 4}));
    EXPECT_EQ(t.object()->localPosition(), (Vec3{0, 0.75f, 0}));  // at the body box's centre
    EXPECT_EQ(t.object()->parent(), car.object());
}

TEST(Traffic, SpeedRuleFollowsTheFreeDistanceAndTheTopSpeed) {
    const struct {
        float distance, maximum, desired;
        bool braking;
    } cases[] = {{60, 12, 12, false}, {60, 0, 0, false}, {35, 12, 6, true}, {10, 12, 0, true}, {200, 12, 12, false}};
    for (const auto& c : cases) {
        TrafficBed bed;
        TrafficCar& car = bed.car();
        car.distance = c.distance;
        car.maximumSpeed = c.maximum;
        // The step is called directly, so the chosen distance and top speed are what the rule
        // reads; a new bed for each case keeps an earlier result from leaking in.
        car.onPhysicsStep();
        EXPECT_FLOAT_EQ(car.desiredSpeed, c.desired) << c.distance << " " << c.maximum;
        EXPECT_EQ(car.brakingOn, c.braking) << c.distance;
    }
}

TEST(Traffic, AnImmobilizedVehicleCoastsToAStop) {
    TrafficBed bed;
    TrafficCar& car = bed.car();
    car.desiredSpeed = 10;
    car.immobilized = true;
    car.onPhysicsStep();
    // One step of 0.02 s takes away that fraction of the speed, so 10 becomes 9.8. The speed
    // shrinks in proportion instead of dropping to zero at once.
    EXPECT_FLOAT_EQ(car.desiredSpeed, 10 * (1 - 0.02f));
}

TEST(Traffic, VehiclesDriveAlongTheRoadAndSpinTheirWheels) {
    TrafficBed bed(2);
    TrafficCar& car = bed.car();
    const float z0 = car.object()->position().z;
    bed.seconds(3);
    EXPECT_EQ(car.desiredSpeed, 12.0f);
    // The blend toward 12 balances the body's drag of 1 at 9 units a second.
    EXPECT_NEAR(car.rigid->velocity().z, 9, 0.1f);
    // A steady 9 units a second would cover 27 units in 3 s; the limit of 20 leaves room for the
    // time spent speeding up.
    EXPECT_GT(car.object()->position().z, z0 + 20);
    // The angle advances once per wheel, so each wheel shows its own phase.
    EXPECT_NE(car.wheelModels[0]->localRotation(), car.wheelModels[1]->localRotation());
}

// Ends one vehicle's lane-change machine state after one step from x.
struct LaneCase {
    const char* what;
    // The lane, state and x position given to the vehicle before the step; the two After fields
    // are what one step must leave behind.
    int line;
    Lines state;
    float x;
    int lineAfter;
    Lines stateAfter;
};

TEST(Traffic, LaneChangesEndAtTheEdgesAndCompleteWithinHalfAUnit) {
    // A change past either edge is cancelled and keeps its lane number. Otherwise the next marker
    // decides: going right from lane 1 the target is 1.5, so x 1.0 completes the change and x 0.9
    // does not. All numbers of the 0.5 cases are exact in binary, so they test the limit itself,
    // which counts as arrived.
    const LaneCase cases[] = {
        {"right from the last lane", 3, Lines::Right, kLaneX[3], 3, Lines::Straight},
        {"left from lane 0", 0, Lines::Left, kLaneX[0], 0, Lines::Straight},
        {"right, 0.5 short of the next lane", 1, Lines::Right, kLaneX[2] - 0.5f, 2, Lines::Straight},
        {"right, 0.6 short", 1, Lines::Right, kLaneX[2] - 0.6f, 1, Lines::Right},
        {"left, 0.5 short of the previous lane", 2, Lines::Left, kLaneX[1] + 0.5f, 1, Lines::Straight},
        {"left, 0.6 short", 2, Lines::Left, kLaneX[1] + 0.6f, 2, Lines::Left},
    };
    for (const auto& c : cases) {
        TrafficBed bed(2);
        TrafficCar& car = bed.car();
        car.currentLine = c.line;
        car.changingLines = c.state;
        // The x position is set apart from currentLine on purpose: the machine has to compare the
        // real position with the target marker and may change the number only on arrival.
        car.object()->setPosition({c.x, 0.5f, 100});
        car.onPhysicsStep();
        EXPECT_EQ(car.currentLine, c.lineAfter) << c.what;
        EXPECT_EQ(car.changingLines, c.stateAfter) << c.what;
        // The steering yaw is checked only while a change is still going on: 5 degrees to the
        // right, and the same angle negated to the left.
        if (c.stateAfter == Lines::Right) {
            EXPECT_EQ(car.steeringAngle, Quat::angleAxis(5, Vec3::up())) << c.what;
        }
        if (c.stateAfter == Lines::Left) {
            EXPECT_EQ(car.steeringAngle, Quat::angleAxis(-5, Vec3::up())) << c.what;
        }
    }
}

TEST(Traffic, ALaneChangeRequestIsIgnoredWhileOneIsUnderWay) {
    TrafficBed bed;
    TrafficCar& car = bed.car();
    car.changingLines = Lines::Right;
    car.ChangeLines();
    EXPECT_EQ(car.changingLines, Lines::Right);
    std::set<Lines> seen;
    for (int i = 0; i < 40; ++i) {
        // The state is put back to Straight before each request, since a request made during a
        // change does nothing and the loop would then see one side only.
        car.changingLines = Lines::Straight;
        car.ChangeLines();
        seen.insert(car.changingLines);
    }
    // The side is drawn at random, and forty requests are enough to see both. Straight must be
    // absent from the set: a request made while driving straight always starts a change.
    EXPECT_EQ(seen, (std::set<Lines>{Lines::Right, Lines::Left}));
}

TEST(Traffic, ARequestedChangeDrivesIntoTheNextLaneWhereTheHeadingApplies) {
    const struct {
        int mode;
        // In modes 0 and 1 the vehicle stays on lane 1 with its change still pending after 8 s; in
        // modes 2 and 3 it arrives on lane 2.
        bool completes;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}};
    for (const auto& c : cases) {
        TrafficBed bed(c.mode);
        TrafficCar& car = bed.car();
        car.currentLine = 1;
        car.object()->setPosition({kLaneX[1], 0.5f, 100});
        car.changingLines = Lines::Right;
        // At about 9 units a second a yaw of 5 degrees gives some 0.8 units sideways a second. The
        // 2.5 units to the arrival limit therefore need at least 3 s, and 8 s leave a wide margin.
        bed.seconds(8);
        EXPECT_EQ(car.currentLine, c.completes ? 2 : 1) << c.mode;
        EXPECT_EQ(car.changingLines, c.completes ? Lines::Straight : Lines::Right) << c.mode;
        if (c.completes) {
            // The change ends up to 0.5 short of the marker and the vehicle is not snapped onto
            // it, so the tolerance has to be a little more than that half unit.
            EXPECT_NEAR(car.object()->position().x, kLaneX[2], 0.6f);
        }
        if (c.mode == 0) {  // OneWay never turns
            EXPECT_NEAR(car.object()->position().x, kLaneX[1], 1e-3f);
        }
    }
}

TEST(Traffic, AVehicleExactlyFortyFiveBehindStaysAndOneFurtherIsMovedAhead) {
    TrafficBed bed;
    TrafficCar& car = bed.car();
    // With the rider at z 100 the limit lies at z 55. The comparison is strict: 45 behind stays,
    // while 54.99, which is 45.01 behind, is moved.
    bed.bike().setPosition({0, 1, 100});
    car.object()->setPosition({kLaneX[0], 0.5f, 55});
    bed.pool().AnimateTraffic();
    EXPECT_EQ(car.object()->position().z, 55.0f);
    car.object()->setPosition({kLaneX[0], 0.5f, 54.99f});
    bed.pool().AnimateTraffic();
    // The new place is measured from the rider and not from the vehicle: 100 plus at least 200
    // gives 300 or more.
    EXPECT_GE(car.object()->position().z, 300.0f);
}

TEST(Traffic, ReAlignedVehicleLandsOnALaneAheadWithItsHeightHeadingAndANewTopSpeed) {
    TrafficBed bed;
    TrafficCar& car = bed.car();
    SceneObject& o = *car.object();
    const Quat heading = Quat::euler(0, 7, 0);
    std::set<int> lanes;
    for (int i = 0; i < 60; ++i) {
        // Every pass first spoils the state, with a place between the lanes, a change under way, a
        // blocked view and some speed, so each check below proves that recycling really reset that
        // value.
        o.setPositionAndRotation({0, 0.5f, -50}, heading);
        car.changingLines = Lines::Left;
        car.immobilized = true;
        car.distance = 20;
        car.rigid->setVelocity({0, 0, 9});
        bed.pool().ReAlignTraffic(car);
        const Vec3 p = o.position();
        const float ahead = p.z - bed.bike().position().z;
        // Lane number and position must agree after the move, because the lane-change machine
        // works out its next target from currentLine.
        EXPECT_EQ(p.x, kLaneX[car.currentLine]);
        // The offset is a whole number of units from 200 to 389, both ends allowed.
        EXPECT_EQ(ahead, std::floor(ahead));
        EXPECT_GE(ahead, 200);
        EXPECT_LE(ahead, 389);
        EXPECT_EQ(p.y, 0.5f);
        EXPECT_LT(Quat::angle(o.rotation(), heading), 0.01f);
        // The new top speed is drawn between 1 and 1.5 times the base of 12. Drawing from the
        // base, not from the last result, keeps it from creeping upwards over many recyclings.
        EXPECT_GE(car.maximumSpeed, 12.0f);
        EXPECT_LE(car.maximumSpeed, 18.0f);
        EXPECT_EQ(car.changingLines, Lines::Straight);
        EXPECT_FALSE(car.immobilized);
        EXPECT_EQ(car.distance, 60.0f);
        EXPECT_EQ(car.spawnProtection, 0.0f);
        // Without this reset the vehicle would carry its old speed of 9 to the new place.
        EXPECT_EQ(car.rigid->velocity(), Vec3::zero());
        lanes.insert(car.currentLine);
    }
    EXPECT_EQ(lanes.size(), 4u);
}

TEST(Traffic, APoolWithoutLaneMarkersLeavesItsTrafficAloneAndSaysSoOnce) {
    TrafficBed bed(0, {2}, false);
    // The vehicles start near z 20, some 480 behind the rider and far over the limit of 45, so
    // recycling is due all the time and only the missing markers hold it back.
    bed.bike().setPosition({0, 1, 500});
    bed.seconds(1);
    // Two vehicles over a second of frames must still give a single message, so the log is not
    // flooded.
    EXPECT_EQ(log::count("no lane markers"), 1u);
    EXPECT_LT(bed.car().object()->position().z, 100.0f);
    // A lane change on such a road has no lane to go to.
    bed.car().changingLines = Lines::Right;
    bed.car().onPhysicsStep();
    EXPECT_EQ(bed.car().changingLines, Lines::Straight);
}

TEST(Traffic, StopZoneHoldsItsVehicleWhileTheRiderIsInside) {
    TrafficBed bed;
    SceneObject* zoneObj = bed.rt.create("StopZone");
    auto* zone = zoneObj->add<game::TrafficController>();
    // The zone acts on the one vehicle assigned here, and the test calls its handlers directly, so
    // nothing has to overlap physically.
    zone->cars = &bed.car();
    zone->MaxSpeed = 9;
    SceneObject* stranger = box(bed.rt, "Stranger", {0, 0, 0}, {1, 1, 1}, 0);
    bed.rt.frame(0);
    EXPECT_EQ(game::TrafficController::ins.get(), zone);
    Collider& riderCollider = *bed.bike().get<BoxCollider>();
    Collider& other = *stranger->get<BoxCollider>();

    zone->onTriggerEnter(other);
    // Entering with a collider that is not the rider's leaves the vehicle at its 12.
    EXPECT_EQ(bed.car().maximumSpeed, 12.0f);
    zone->onTriggerEnter(riderCollider);
    EXPECT_EQ(bed.car().maximumSpeed, 0.0f);
    bed.car().onPhysicsStep();
    EXPECT_EQ(bed.car().desiredSpeed, 0.0f);
    // Something else may raise the limit while the rider is inside; the stay handler puts it back
    // to 0.
    bed.car().maximumSpeed = 5;
    zone->onTriggerStay(riderCollider);
    EXPECT_EQ(bed.car().maximumSpeed, 0.0f);
    zone->onTriggerExit(other);
    // A stranger leaving must not release the vehicle while the rider is still in the zone.
    EXPECT_EQ(bed.car().maximumSpeed, 0.0f);
    zone->onTriggerExit(riderCollider);
    // The vehicle is released with the zone's own MaxSpeed of 9; the 12 it had before is not
    // remembered.
    EXPECT_EQ(bed.car().maximumSpeed, 9.0f);
}

}  // namespace
}  // namespace vr::endless_test
