// The physics layer's own cost against Bullet's.
//
// LevelScene: a level's real scene ridden by the autopilot (its own rays left
// out), with the layer's cost meter on: the time inside the layer's entry
// points (steps, ray casts, syncs, mass updates), less Bullet's world step,
// against that step, per frame, in one run; medians of 100-frame stretches.
//
// OurLayer / BareBullet: one physics step of an endless-run-like scene,
// through our physics layer and through bare Bullet with the same bodies: 60
// static boxes (road and roadside), 40 traffic boxes held on the road and
// driven at a set speed, one body on two wheels, and three ray casts a step
// (left, right, ahead). Cars and the rider that reach the end of the road go
// back 360 m, as the pools of an endless road move them. The bare side asks
// of Bullet what our layer asks: no gyroscopic term, the same friction, rays
// that test the traffic only, and a broadphase tree rebuilt balanced once the
// road is in.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <optional>
#include <vector>

#include "bench_game.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/physics_internal.hpp"

namespace {

using namespace vr;

constexpr float kStep = 0.02f;
constexpr int kLanes = 4;
constexpr int kCars = 40;
constexpr float kRoadEnd = 380, kWrap = 360;

struct Layout {
    std::vector<std::pair<Vec3, Vec3>> statics;  // centre, size
    std::vector<Vec3> cars;
    Layout() {
        for (int i = 0; i < 20; ++i) statics.push_back({{0, -0.5f, i * 20.0f}, {12, 1, 20}});
        for (int i = 0; i < 40; ++i) statics.push_back({{i % 2 ? 8.0f : -8.0f, 1, i * 10.0f}, {1, 2, 1}});
        for (int i = 0; i < kCars; ++i) cars.push_back({-4.5f + 3.0f * (i % kLanes), 0.75f, 20.0f + 15.0f * (i / kLanes)});
    }
};
int points(btCollisionDispatcher& d) {
    int n = 0;
    for (int i = 0; i < d.getNumManifolds(); ++i) n += d.getManifoldByIndexInternal(i)->getNumContacts();
    return n;
}
float laneSpeed(int i) { return 8.0f + 2.0f * static_cast<float>(i % kLanes); }

void BM_OurLayer(benchmark::State& state) {
    Layout lay;
    Runtime rt;
    PhysicsWorld& world = physics::install(rt);
    for (auto& [c, s] : lay.statics) {
        SceneObject* o = rt.create("static");
        o->setPosition(c);
        o->add<BoxCollider>()->size = s;
    }
    std::vector<RigidBody*> cars;
    for (Vec3 p : lay.cars) {
        SceneObject* o = rt.create("car");
        o->setPosition(p);
        o->layer = kTrafficCarLayer;
        o->add<BoxCollider>()->size = {2, 1.5f, 4};
        auto* rb = o->add<RigidBody>();
        rb->setMass(1000);
        rb->setDrag(1);
        rb->setAngularDrag(4);
        rb->setConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationX |
                           RigidbodyConstraints::FreezeRotationZ);
        cars.push_back(rb);
    }
    SceneObject* bike = rt.create("rigid_bike");
    bike->setPosition({0, 0.5f, 0});
    SceneObject* frame = rt.create("frame", bike);
    frame->setLocalPosition({0, 0.4f, 0});
    frame->add<BoxCollider>()->size = {0.2f, 0.4f, 1.4f};
    auto* bikeBody = bike->add<RigidBody>();
    bikeBody->setMass(80);
    bikeBody->setCenterOfMass({0, -0.3f, 0});
    bikeBody->setAngularDrag(20);
    WheelCollider* rear = nullptr;
    for (float z : {0.6f, -0.6f}) {
        SceneObject* w = rt.create("wheel", bike);
        w->setLocalPosition({0, 0, z});
        auto* wc = w->add<WheelCollider>();
        wc->radius = 0.35f;
        wc->suspensionDistance = 0.2f;
        wc->suspensionSpring = {20000, 2500, 0.5f};
        wc->forceAppPointDistance = 0.35f;
        rear = wc;
    }
    rear->motorTorque = 40;
    rt.frame(0);  // bring the scene to life
    const int traffic = layers::bit(kTrafficCarLayer);
    int hits = 0;
    auto step = [&] {
        for (size_t i = 0; i < cars.size(); ++i) {
            SceneObject* o = cars[i]->object();
            if (o->position().z > kRoadEnd) o->setPosition(o->position() - Vec3{0, 0, kWrap});
            cars[i]->setVelocity({0, 0, laneSpeed(static_cast<int>(i))});
        }
        if (bike->position().z > kRoadEnd) bike->setPosition(bike->position() - Vec3{0, 0, kWrap});
        rear->motorTorque = bikeBody->velocity().z < 12 ? 40.0f : 0.0f;  // as the bare side's engine
        Vec3 e = bike->localEulerAngles();
        bike->setLocalEulerAngles({0.1f, 0, e.z});  // the rider's orientation pin: straight down the gap between lanes
        world.physicsWorldStep(kStep);
        Vec3 at = bike->position();
        RaycastHit hit;
        hits += physics::raycast(at, -bike->right(), hit, 2, traffic);
        hits += physics::raycast(at, bike->right(), hit, 2, traffic);
        hits += physics::raycast(at, bike->forward(), hit, 40, traffic);
    };
    for (int i = 0; i < 100; ++i) step();
    for (auto _ : state) step();
    benchmark::DoNotOptimize(hits);

    state.counters["contacts"] = static_cast<double>(world.lastContacts().size());
    state.counters["manifolds"] = world.impl().dispatcher.getNumManifolds();
    state.counters["points"] = points(world.impl().dispatcher);
    state.counters["pairs"] = world.impl().broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
    state.counters["speed"] = bikeBody->velocity().z;
}

void BM_BareBullet(benchmark::State& state) {
    Layout lay;
    constexpr int kTrafficGroup = 64;  // a filter bit of the cars' own, for the rays
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity({0, -9.81f, 0});
    world.setForceUpdateAllAabbs(false);
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    auto add = [&](btCollisionShape* shape, float mass, const btTransform& t, const btVector3& inertia,
                   int group = 0) {
        shapes.emplace_back(shape);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_friction = 0.7746f;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody* b = bodies.back().get();
        b->setWorldTransform(t);
        b->setFlags(b->getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        if (mass > 0) b->setSleepingThresholds(0.1f, 0.1f);
        if (group) world.addRigidBody(b, btBroadphaseProxy::DefaultFilter | group, btBroadphaseProxy::AllFilter);
        else world.addRigidBody(b);
        return b;
    };
    for (auto& [c, s] : lay.statics)
        add(new btBoxShape({s.x / 2, s.y / 2, s.z / 2}), 0, btTransform(btQuaternion::getIdentity(), {c.x, c.y, c.z}), btVector3(0, 0, 0));
    std::vector<btRigidBody*> cars;
    for (Vec3 p : lay.cars) {
        auto* shape = new btBoxShape({1, 0.75f, 2});
        btVector3 inertia;
        shape->calculateLocalInertia(1000, inertia);
        btRigidBody* b = add(shape, 1000, btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}), inertia, kTrafficGroup);
        b->setLinearFactor({1, 0, 1});
        b->setAngularFactor({0, 1, 0});
        b->setDamping(0.63f, 0.98f);  // drag 1 and 4 at the 0.02 s step
        cars.push_back(b);
    }
    // The rider: a frame box on Bullet's own ray-cast vehicle with two wheels.
    auto* compound = new btCompoundShape();
    auto* frameShape = new btBoxShape({0.1f, 0.2f, 0.7f});
    shapes.emplace_back(frameShape);
    compound->addChildShape(btTransform(btQuaternion::getIdentity(), {0, 0.7f, 0}), frameShape);
    btVector3 inertia;
    compound->calculateLocalInertia(80, inertia);
    btRigidBody* bike = add(compound, 80, btTransform(btQuaternion::getIdentity(), {0, 0.2f, 0}), inertia);
    bike->setDamping(0, 0.3f);
    bike->setAngularFactor({0, 1, 0});  // kept upright: the pin and the low centre of mass do it on our side
    bike->setActivationState(DISABLE_DEACTIVATION);
    btDefaultVehicleRaycaster raycaster(&world);
    btRaycastVehicle::btVehicleTuning tuning;
    btRaycastVehicle vehicle(tuning, bike, &raycaster);
    vehicle.setCoordinateSystem(0, 1, 2);
    world.addAction(&vehicle);
    for (float z : {0.6f, -0.6f}) {
        btWheelInfo& w = vehicle.addWheel({0, 0.3f, z}, {0, -1, 0}, {-1, 0, 0}, 0.2f, 0.35f, tuning, z > 0);
        w.m_suspensionStiffness = 250;
        w.m_wheelsDampingRelaxation = 30;
        w.m_wheelsDampingCompression = 30;
        w.m_frictionSlip = 1;
    }
    vehicle.applyEngineForce(40 / 0.35f, 1);
    int hits = 0;
    auto ray = [&](const btVector3& from, const btVector3& dir, float length) {
        btCollisionWorld::ClosestRayResultCallback cb(from, from + dir * length);
        cb.m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
        cb.m_collisionFilterMask = kTrafficGroup;
        world.rayTest(from, from + dir * length, cb);
        return cb.hasHit();
    };
    // The road went in in road order: rebuilt balanced, as our layer does.
    for (btDbvt& set : broadphase.m_sets)
        if (set.m_root) set.optimizeTopDown();
    auto step = [&] {
        for (size_t i = 0; i < cars.size(); ++i) {
            btTransform t = cars[i]->getWorldTransform();
            if (t.getOrigin().z() > kRoadEnd) {
                t.getOrigin().setZ(t.getOrigin().z() - kWrap);
                cars[i]->setCenterOfMassTransform(t);
                world.updateSingleAabb(cars[i]);
            }
            cars[i]->setLinearVelocity({0, 0, laneSpeed(static_cast<int>(i))});
            cars[i]->activate(true);
        }
        btTransform t = bike->getCenterOfMassTransform();
        if (t.getOrigin().z() > kRoadEnd) t.getOrigin().setZ(t.getOrigin().z() - kWrap);
        btScalar yaw, pitch, roll;
        t.getBasis().getEulerZYX(yaw, pitch, roll);
        t.setRotation(btQuaternion(btVector3(0, 0, 1), yaw) * btQuaternion(btVector3(1, 0, 0), 0.0017f));
        bike->setCenterOfMassTransform(t);
        world.updateSingleAabb(bike);
        vehicle.applyEngineForce(bike->getLinearVelocity().z() < 12 ? 40 / 0.35f : 0, 1);
        world.stepSimulation(kStep, 0, kStep);
        btVector3 at = bike->getCenterOfMassPosition();
        const btMatrix3x3& basis = bike->getWorldTransform().getBasis();
        hits += ray(at, -basis.getColumn(0), 2);
        hits += ray(at, basis.getColumn(0), 2);
        hits += ray(at, basis.getColumn(2), 40);
    };
    for (int i = 0; i < 100; ++i) step();
    for (auto _ : state) step();
    benchmark::DoNotOptimize(hits);
    state.counters["speed"] = bike->getLinearVelocity().z();
    state.counters["manifolds"] = dispatcher.getNumManifolds();
    state.counters["points"] = points(dispatcher);
    state.counters["pairs"] = broadphase.getOverlappingPairCache()->getNumOverlappingPairs();
    world.removeAction(&vehicle);
    for (auto& b : bodies) world.removeRigidBody(b.get());
}

// What two clock reads cost here, which the meter pays at every timed entry.
double clockPairSeconds() {
    using Clock = physics::CostMeter::Clock;
    constexpr int kReads = 200000;
    auto t0 = Clock::now();
    Clock::time_point last{};
    for (int i = 0; i < kReads; ++i) last = Clock::now();
    benchmark::DoNotOptimize(last);
    return 2 * std::chrono::duration<double>(Clock::now() - t0).count() / kReads;
}

void BM_LevelScene(benchmark::State& state) {
    bench::Game game;
    Runtime& rt = game.rt();
    std::optional<content::Autopilot> pilot;
    auto begin = [&] {
        pilot.reset();
        pilot.emplace(rt, bench::levelPilot(static_cast<int>(state.range(0))));
        pilot->start();
        while (rt.timeSinceLevelLoad() < 2 && !pilot->done()) rt.frame(1.0 / 60);
    };
    begin();
    PhysicsWorld* world = rt.service<PhysicsWorld>();
    physics::CostMeter& meter = world->impl().meter;
    // Each timed entry and each timed call into Bullet pays about one read of
    // the clock inside what it measures; taken off.
    const double read = 0.5 * clockPairSeconds();
    // Per stretch of frames, so a stretch the machine took the core away
    // from moves a median, not the figure.
    constexpr int kStretch = 100;
    std::vector<double> ours, bullet, rays, ratio;
    auto close = [&](int frames) {
        double overhead = read * static_cast<double>(meter.entries + meter.steps + meter.raycasts);
        double o = meter.layer - meter.step - overhead;
        ours.push_back(o * 1e6 / frames);
        bullet.push_back(meter.step * 1e6 / frames);
        rays.push_back(meter.rays * 1e6 / frames);
        if (meter.step > 0) ratio.push_back(o / meter.step);
        meter.reset();
    };
    meter.reset();
    meter.on = true;
    int inStretch = 0;
    double steps = 0, raycasts = 0;
    long frames = 0;
    for (auto _ : state) {
        if (pilot->done()) {
            state.PauseTiming();
            meter.on = false;
            begin();
            meter.reset();
            inStretch = 0;
            meter.on = true;
            state.ResumeTiming();
        }
        rt.frame(1.0 / 60);
        ++frames;
        if (++inStretch == kStretch) {
            steps += static_cast<double>(meter.steps);
            raycasts += static_cast<double>(meter.raycasts);
            close(kStretch);
            inStretch = 0;
        }
    }
    meter.on = false;
    state.counters["ours_us"] = bench::quantile(ours, 0.5);
    state.counters["bullet_step_us"] = bench::quantile(bullet, 0.5);
    state.counters["ray_walks_us"] = bench::quantile(rays, 0.5);
    state.counters["ratio"] = bench::quantile(ratio, 0.5);
    state.counters["steps"] = steps / static_cast<double>(std::max(frames, 1L));
    state.counters["rays"] = raycasts / static_cast<double>(std::max(frames, 1L));
}
BENCHMARK(BM_LevelScene)->Arg(20)->Iterations(6000)->Unit(benchmark::kMicrosecond);

// A fixed number of steps, so both runs cover the same stretch of the scene.
BENCHMARK(BM_OurLayer)->Iterations(3000)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareBullet)->Iterations(3000)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
