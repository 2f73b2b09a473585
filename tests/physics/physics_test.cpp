#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>
#include <stdexcept>

#include "platform/physics/physics.hpp"

namespace vr {
namespace {

// Counts the contact and trigger calls its object receives.
struct Recorder : Behaviour {
    VR_CLASS_NO_OPS(Recorder)
    int enter = 0, stay = 0, exit = 0;
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    Contact first;
    Collider* lastOther = nullptr;
    bool throws = false;
    void onContactEnter(const Contact& c) override {
        if (++enter == 1) first = c;
        if (throws) throw std::runtime_error("handler failed");
    }
    void onContactStay(const Contact&) override { ++stay; }
    void onContactExit(const Contact&) override { ++exit; }
    void onTriggerEnter(Collider& c) override {
        ++triggerEnter;
        lastOther = &c;
    }
    void onTriggerStay(Collider&) override { ++triggerStay; }
    void onTriggerExit(Collider& c) override {
        ++triggerExit;
        lastOther = &c;
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override { log::clear(); }

    SceneObject* box(const std::string& name, Vec3 pos, Vec3 size, float mass = 0, SceneObject* parent = nullptr) {
        SceneObject* o = rt.create(name, parent);
        o->setPosition(pos);
        o->add<BoxCollider>()->size = size;
        if (mass > 0) o->add<RigidBody>()->setMass(mass);
        return o;
    }
    SceneObject* floor(float top = 0) { return box("floor", {0, top - 0.5f, 0}, {40, 1, 400}); }
    // Physics steps of 0.02 s, five per frame.
    void steps(int n) {
        for (; n >= 5; n -= 5) rt.frame(0.1);
        if (n > 0) rt.frame(0.02 * n);
    }
    void seconds(float s) { steps(static_cast<int>(std::lround(s / 0.02f))); }

    Runtime rt;
    PhysicsWorld& world = physics::install(rt);
};

TEST_F(PhysicsTest, BoxFallsAndRestsOnTheFloor) {
    SceneObject* ground = floor();
    SceneObject* b = box("crate", {0, 4, 0}, {1, 1, 1}, 2);
    auto* rec = b->add<Recorder>();
    seconds(0.3f);
    EXPECT_LT(b->position().y, 4.0f - 0.3f);  // falling
    EXPECT_LT(b->get<RigidBody>()->velocity().y, -2.0f);
    seconds(3);
    EXPECT_NEAR(b->position().y, 0.5f, 0.02f);
    EXPECT_LT(b->get<RigidBody>()->velocity().magnitude(), 0.05f);
    EXPECT_TRUE(world.touching(*b->get<Collider>(), *ground->get<Collider>()));
    EXPECT_EQ(rec->enter, 1);
    EXPECT_EQ(rec->exit, 0);
    EXPECT_GT(rec->stay, 100);
    ASSERT_EQ(world.lastContacts().size(), 1u);
    EXPECT_FALSE(world.lastContacts()[0].trigger);
    EXPECT_EQ(world.bodies().size(), 1u);
    EXPECT_EQ(world.colliders().size(), 2u);
    EXPECT_EQ(&physics::install(rt), &world);
}

TEST_F(PhysicsTest, ARemovedBodysRecordServesTheNextBodyAsNew) {
    floor();
    // A body unlike the next ones: heavy, damped, its centre of mass off to one side.
    SceneObject* odd = box("odd", {0, 3, 0}, {1, 1, 1}, 5);
    box("arm", {1.2f, 3, 0}, {1.4f, 0.3f, 0.3f}, 0, odd);
    odd->get<RigidBody>()->setDrag(4);
    odd->get<RigidBody>()->setAngularDrag(4);
    seconds(1);
    odd->setActive(false);  // its record is kept for the next body
    SceneObject* a = box("a", {5, 3, 0}, {1, 1, 1}, 1);
    SceneObject* b = box("b", {-5, 3, 0}, {1, 1, 1}, 1);
    for (int i = 0; i < 40; ++i) {
        steps(5);
        SCOPED_TRACE(i);
        ASSERT_NEAR(a->position().y, b->position().y, 1e-4f);
        ASSERT_NEAR(a->position().x - b->position().x, 10, 1e-4f);
        ASSERT_NEAR(a->get<RigidBody>()->velocity().y, b->get<RigidBody>()->velocity().y, 1e-4f);
        ASSERT_LT(Quat::angle(a->rotation(), b->rotation()), 0.01f);
    }
    EXPECT_NEAR(a->position().y, 0.5f, 0.02f);
    odd->setActive(true);  // back, into a reused record of its own
    seconds(2);
    EXPECT_NEAR(odd->position().y, 0.5f, 0.05f);
    EXPECT_EQ(world.bodies().size(), 3u);
}

// Removed records leave empty places that are closed up later: whatever
// stays keeps the order it came in, before that and after, and what comes
// next goes last.
TEST_F(PhysicsTest, RemovalsKeepTheOthersInTheOrderTheyCame) {
    std::vector<SceneObject*> made;
    for (int i = 0; i < 8; ++i) made.push_back(box("b" + std::to_string(i), {3.0f * static_cast<float>(i), 1, 0}, {1, 1, 1}, 1));
    steps(1);
    for (int i : {6, 1, 2}) made[static_cast<size_t>(i)]->setActive(false);
    auto names = [&] {
        std::vector<std::string> bodies, colliders;
        for (RigidBody* b : world.bodies()) bodies.push_back(b->object()->name);
        for (Collider* c : world.colliders()) colliders.push_back(c->object()->name);
        EXPECT_EQ(bodies, colliders);
        return bodies;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"b0", "b3", "b4", "b5", "b7"}));
    box("late", {0, 5, 6}, {1, 1, 1}, 1);
    made[2]->setActive(true);
    steps(1);
    EXPECT_EQ(names(), (std::vector<std::string>{"b0", "b3", "b4", "b5", "b7", "late", "b2"}));
}

TEST_F(PhysicsTest, DragAndAngularDragDampPerStep) {
    struct Case {
        float drag, angularDrag;
    };
    for (Case c : {Case{0, 0}, Case{1, 0.5f}, Case{5, 20}}) {
        SCOPED_TRACE(c.drag);
        SceneObject* o = box("drifter", {0, 100, 0}, {1, 1, 1}, 1);
        auto* rb = o->get<RigidBody>();
        rb->setUseGravity(false);
        rb->setDrag(c.drag);
        rb->setAngularDrag(c.angularDrag);
        rb->setMaxAngularVelocity(100);
        rb->setVelocity({10, 0, 0});
        rb->setAngularVelocity({0, 2, 0});
        steps(50);
        float f = std::pow(1 / (1 + c.drag * 0.02f), 50.0f);
        float fa = std::pow(1 / (1 + c.angularDrag * 0.02f), 50.0f);
        EXPECT_NEAR(rb->velocity().x, 10 * f, 0.01f * 10 * f + 1e-4f);
        EXPECT_NEAR(rb->angularVelocity().y, 2 * fa, 0.01f * 2 * fa + 1e-4f);
        rt.destroy(o);
        rt.frame(0);
    }
}

TEST_F(PhysicsTest, TriggerEnterAndExitOnceStayEveryStepOnBothSides) {
    SceneObject* zone = box("zone", {0, 0, 10}, {4, 4, 4});
    zone->get<BoxCollider>()->isTrigger = true;
    auto* zoneRec = zone->add<Recorder>();
    SceneObject* ball = rt.create("ball");
    ball->add<SphereCollider>()->radius = 0.5f;
    auto* rb = ball->add<RigidBody>();
    rb->setUseGravity(false);
    rb->setVelocity({0, 0, 10});  // 0.2 m a step: inside for z in [7.5, 12.5]
    auto* ballRec = ball->add<Recorder>();
    seconds(2);
    for (Recorder* r : {zoneRec, ballRec}) {
        EXPECT_EQ(r->triggerEnter, 1);
        EXPECT_EQ(r->triggerExit, 1);
        EXPECT_NEAR(r->triggerStay, 24, 1);
        EXPECT_EQ(r->enter, 0);  // a trigger never touches
    }
    EXPECT_EQ(zoneRec->lastOther, ball->get<Collider>());
    EXPECT_EQ(ballRec->lastOther, zone->get<Collider>());
    EXPECT_NEAR(ball->position().z, 20, 0.01f);  // passed straight through
}

TEST_F(PhysicsTest, ABodyOfSeveralCollidersEntersATriggerOnce) {
    // The rider's body carries several colliders; a finish line or checkpoint
    // must hear one entry and one exit, not one per collider.
    SceneObject* zone = box("zone", {0, 0, 10}, {4, 4, 4});
    zone->get<BoxCollider>()->isTrigger = true;
    auto* zoneRec = zone->add<Recorder>();
    SceneObject* bike = box("bike", {0, 0, 0}, {1, 1, 2}, 1);
    box("guard", {0, 0.5f, 1.2f}, {0.5f, 0.5f, 0.5f}, 0, bike);
    box("rider", {0, 1.2f, 0}, {0.5f, 1, 0.5f}, 0, bike);
    auto* rb = bike->get<RigidBody>();
    rb->setUseGravity(false);
    rb->setVelocity({0, 0, 10});
    seconds(2);
    EXPECT_EQ(zoneRec->triggerEnter, 1);
    EXPECT_EQ(zoneRec->triggerExit, 1);
    EXPECT_NEAR(zoneRec->triggerStay, 32, 1);  // one a step while any part is inside (6.45 m at 0.2 m a step)
    // Deactivating part of a body inside leaves it inside; the last part out exits.
    rb->setVelocity({});
    bike->setPosition({0, 0, 10});
    steps(2);
    EXPECT_EQ(zoneRec->triggerEnter, 2);
    bike->findChild("guard")->setActive(false);
    steps(2);
    EXPECT_EQ(zoneRec->triggerExit, 1);
    bike->setActive(false);
    steps(2);
    EXPECT_EQ(zoneRec->triggerExit, 2);
}

TEST_F(PhysicsTest, DeactivatedObjectLeavesTriggersAndStaticPairsNeverFire) {
    SceneObject* zone = box("zone", {0, 0, 0}, {4, 4, 4});
    zone->get<BoxCollider>()->isTrigger = true;
    auto* zoneRec = zone->add<Recorder>();
    SceneObject* rider = box("rider", {0, 0, 0}, {1, 1, 1}, 1);
    rider->get<RigidBody>()->setIsKinematic(true);  // kinematic bodies still trigger
    SceneObject* post = box("post", {1, 0, 0}, {1, 1, 1});  // static: no trigger calls
    auto* postRec = post->add<Recorder>();
    steps(5);
    EXPECT_EQ(zoneRec->triggerEnter, 1);
    EXPECT_EQ(zoneRec->lastOther, rider->get<Collider>());
    EXPECT_EQ(postRec->triggerEnter + postRec->enter, 0);  // the kinematic rider does not touch statics
    rider->setActive(false);
    steps(2);
    EXPECT_EQ(zoneRec->triggerExit, 1);
    int stays = zoneRec->triggerStay;
    steps(5);
    EXPECT_EQ(zoneRec->triggerStay, stays);
    rider->setActive(true);
    steps(1);
    EXPECT_EQ(zoneRec->triggerEnter, 2);
    rider->get<Collider>()->setEnabled(false);  // a disabled collider leaves too
    steps(1);
    EXPECT_EQ(zoneRec->triggerExit, 2);
}

// Neither side of a trigger on a kinematic body over a static collider is
// moved by the world: the touch stands until one of them is moved, by
// however little, whatever the shapes.
TEST_F(PhysicsTest, AStandingTriggerOverAStaticColliderStaysUntilEitherIsMoved) {
    enum class Shape { Box, Sphere, Capsule };
    struct Case {
        const char* name;
        Shape zone, post;
    };
    const Case cases[] = {{"box over box", Shape::Box, Shape::Box},
                          {"sphere over box", Shape::Sphere, Shape::Box},
                          {"box over sphere", Shape::Box, Shape::Sphere},
                          {"sphere over sphere", Shape::Sphere, Shape::Sphere},
                          {"capsule over box", Shape::Capsule, Shape::Box}};
    // Two metres across (a lying capsule along x), centred on its object.
    auto shape = [](SceneObject* o, Shape s) -> Collider* {
        switch (s) {
            case Shape::Box: {
                auto* b = o->add<BoxCollider>();
                b->size = {2, 2, 2};
                return b;
            }
            case Shape::Sphere: {
                auto* b = o->add<SphereCollider>();
                b->radius = 1;
                return b;
            }
            case Shape::Capsule: {
                auto* b = o->add<CapsuleCollider>();
                b->radius = 0.5f;
                b->height = 2;
                b->direction = 0;
                return b;
            }
        }
        return nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime local;
        PhysicsWorld& w = physics::install(local);
        SceneObject* zone = local.create("zone");
        zone->add<RigidBody>()->setIsKinematic(true);
        shape(zone, c.zone)->isTrigger = true;
        auto* rec = zone->add<Recorder>();
        SceneObject* post = local.create("post");
        post->setPosition({1.5f, 0, 0});  // half a metre into the zone
        shape(post, c.post);
        auto run = [&](int n) {
            for (int i = 0; i < n; ++i) local.frame(0.02);
        };
        run(30);
        EXPECT_EQ(rec->triggerEnter, 1);
        EXPECT_EQ(rec->triggerStay, 29);
        EXPECT_TRUE(w.touching(*zone->get<Collider>(), *post->get<Collider>()));
        post->setPosition({2.05f, 0, 0});  // 5 cm clear: the bounds, with their margins, still meet
        run(1);
        EXPECT_EQ(rec->triggerExit, 1);
        run(10);
        EXPECT_EQ(rec->triggerStay, 29);
        post->setPosition({1.9f, 0, 0});
        run(1);
        EXPECT_EQ(rec->triggerEnter, 2);
        zone->setPosition({-0.15f, 0, 0});  // the zone moved off it by as much
        run(1);
        EXPECT_EQ(rec->triggerExit, 2);
        run(10);
        EXPECT_EQ(rec->triggerEnter, 2);
        EXPECT_FALSE(w.touching(*zone->get<Collider>(), *post->get<Collider>()));
    }
}

TEST_F(PhysicsTest, TriggerOnAMovingBodyRidesWithIt) {
    // A car's look-ahead volume: a trigger child of the car's body.
    SceneObject* car = box("car", {0, 0, 0}, {2, 1.5f, 4}, 1000);
    auto* rb = car->get<RigidBody>();
    rb->setUseGravity(false);
    rb->setVelocity({0, 0, 10});
    SceneObject* ahead = rt.create("TriggerVolume", car);
    ahead->setLocalPosition({0, 0, 4});
    auto* volume = ahead->add<BoxCollider>();
    volume->size = {2.6f, 1.5f, 4};
    volume->isTrigger = true;
    auto* carRec = car->add<Recorder>();
    SceneObject* post = box("post", {0, 0, 12}, {1, 1, 1});
    auto* postRec = post->add<Recorder>();
    steps(35);  // the volume reaches the post after 5.5 m, the car itself after 9.5 m
    EXPECT_EQ(postRec->triggerEnter, 1);
    EXPECT_EQ(postRec->lastOther, volume);
    EXPECT_EQ(carRec->triggerEnter, 1);  // the body's object hears of its child's trigger
    EXPECT_EQ(carRec->enter, 0);
    EXPECT_EQ(volume->attachedRigidbody(), rb);
    EXPECT_NEAR(volume->bounds().center.z, car->position().z + 4, 1e-3f);
    steps(25);
    EXPECT_EQ(carRec->enter, 1);  // then the car's own box hits the post
    EXPECT_NEAR(rb->mass(), 1000, 0);
}

// Touch calls go only to classes with a hook for them; a subclass that did
// not declare itself may have any.
struct Quiet : Behaviour {
    VR_CLASS_NO_OPS(Quiet)
};
struct ContactsOnly : Behaviour {
    VR_CLASS_NO_OPS(ContactsOnly)
    void onContactExit(const Contact&) override {}
};
struct UndeclaredTriggerHandler : Quiet {
    int enter = 0;
    void onTriggerEnter(Collider&) override { ++enter; }
};
struct EnterOnly : Behaviour {
    VR_CLASS_NO_OPS(EnterOnly)
    int enter = 0, exit = 0;
    void onTriggerEnter(Collider&) override { ++enter; }
    void onTriggerExit(Collider&) override { ++exit; }
};
struct StayOnly : Behaviour {
    VR_CLASS_NO_OPS(StayOnly)
    int stay = 0;
    void onTriggerStay(Collider&) override { ++stay; }
};

TEST_F(PhysicsTest, TouchCallsReachTheClassesThatHaveHooksForThem) {
    SceneObject* zone = box("zone", {0, 0, 5}, {4, 4, 2});
    zone->get<BoxCollider>()->isTrigger = true;
    auto* quiet = zone->add<Quiet>();
    auto* contactsOnly = zone->add<ContactsOnly>();
    auto* undeclared = zone->add<UndeclaredTriggerHandler>();
    auto* recorder = zone->add<Recorder>();
    auto* enterOnly = zone->add<EnterOnly>();
    auto* stayOnly = zone->add<StayOnly>();
    struct Case {
        const Behaviour* b;
        bool contacts, triggers, contactStays, triggerStays;
    } cases[] = {{quiet, false, false, false, false},      {contactsOnly, true, false, false, false},
                 {undeclared, true, true, true, true},     {recorder, true, true, true, true},
                 {enterOnly, false, true, false, false},   {stayOnly, false, true, false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.b->hearsTouches(false), c.contacts) << c.b->className();
        EXPECT_EQ(c.b->hearsTouches(true), c.triggers) << c.b->className();
        EXPECT_EQ(c.b->hearsStays(false), c.contactStays) << c.b->className();
        EXPECT_EQ(c.b->hearsStays(true), c.triggerStays) << c.b->className();
    }
    SceneObject* car = box("car", {0, 0, 0}, {1, 1, 1}, 10);
    car->get<RigidBody>()->setUseGravity(false);
    car->get<RigidBody>()->setVelocity({0, 0, 10});
    steps(45);  // through the zone and out
    EXPECT_EQ(undeclared->enter, 1);
    EXPECT_EQ(recorder->triggerEnter, 1);
    EXPECT_EQ(recorder->triggerExit, 1);
    EXPECT_EQ(enterOnly->enter, 1);
    EXPECT_EQ(enterOnly->exit, 1);
    EXPECT_EQ(stayOnly->stay, recorder->triggerStay);
    EXPECT_GT(stayOnly->stay, 0);
    // Only a class without a stay hook on the zone: its enter and exit still come.
    for (Behaviour* b : std::initializer_list<Behaviour*>{quiet, contactsOnly, undeclared, recorder, stayOnly})
        rt.destroy(b);
    car->setPosition({0, 0, 0});
    steps(45);
    EXPECT_EQ(enterOnly->enter, 2);
    EXPECT_EQ(enterOnly->exit, 2);
}

TEST_F(PhysicsTest, BoundsClonesAndDestructionMidTouch) {
    SceneObject* ground = floor();
    SceneObject* crate = box("crate", {0, 3, 0}, {2, 1, 4}, 10);
    crate->setEulerAngles({0, 90, 0});
    crate->setLocalScale({1, 2, 1});
    Bounds b = crate->get<BoxCollider>()->bounds();
    EXPECT_NEAR(b.extents.x, 2, 1e-4f);  // 4 along x once turned
    EXPECT_NEAR(b.extents.y, 1, 1e-4f);  // scaled by 2
    EXPECT_NEAR(b.extents.z, 1, 1e-4f);
    SceneObject* copy = rt.clone(*crate, {10, 3, 0}, Quat{});
    seconds(2);
    ASSERT_NE(copy->get<RigidBody>(), nullptr);
    EXPECT_NEAR(copy->position().y, 1, 0.03f);  // its own body, resting on the scaled box's half height
    EXPECT_NEAR(crate->position().y, 1, 0.03f);
    EXPECT_NEAR(copy->position().x, 10, 0.01f);
    EXPECT_EQ(world.bodies().size(), 2u);
    auto* groundRec = ground->add<Recorder>();
    rt.frame(0);
    rt.destroy(crate);  // gone at the end of the frame, while touching
    steps(5);
    EXPECT_EQ(world.bodies().size(), 1u);
    EXPECT_EQ(groundRec->exit, 0);  // a destroyed side says nothing more
    EXPECT_EQ(world.lastContacts().size(), 1u);
    EXPECT_EQ(world.lastContacts()[0].a == copy->get<Collider>() || world.lastContacts()[0].b == copy->get<Collider>(),
              true);
    SceneObject* lone = box("lone", {20, 0.5f, 0}, {1, 1, 1});
    lone->setParent(copy);  // a static collider put under a body becomes part of it
    steps(2);
    EXPECT_EQ(lone->get<Collider>()->attachedRigidbody(), copy->get<RigidBody>());
}

TEST_F(PhysicsTest, ContactReportsNormalRelativeVelocityAndOtherSide) {
    SceneObject* ground = floor();
    ground->tag = "Road";
    auto* groundRec = ground->add<Recorder>();
    SceneObject* bike = box("bike", {0, 1.5f, 0}, {1, 1, 1}, 1);
    bike->tag = "Player";
    auto* rb = bike->get<RigidBody>();
    rb->setUseGravity(false);
    rb->setVelocity({0, -5, 0});
    // The body's collider sits on a child: its calls reach both objects.
    SceneObject* seat = box("seat", {0, 2.5f, 0}, {0.5f, 0.5f, 0.5f}, 0, bike);
    auto* seatRec = seat->add<Recorder>();
    auto* bikeRec = bike->add<Recorder>();
    bikeRec->throws = true;  // a failing handler is logged and the rest goes on
    seconds(1);
    ASSERT_EQ(bikeRec->enter, 1);
    EXPECT_TRUE(log::contains("bike/Recorder.onContactEnter: handler failed"));
    const Contact& c = bikeRec->first;
    EXPECT_EQ(c.object, ground);
    EXPECT_EQ(c.tag(), "Road");
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_EQ(c.collider, ground->get<Collider>());
    EXPECT_EQ(c.thisCollider, bike->get<Collider>());
    ASSERT_GT(c.contactCount(), 0);
    for (const ContactPoint& p : c.contacts) {
        EXPECT_NEAR(p.normal.y, 1, 1e-3f);
        EXPECT_NEAR(p.point.y, 0, 0.15f);
    }
    EXPECT_NEAR(c.relativeVelocity.y, 5, 0.05f);
    EXPECT_NEAR(c.relativeVelocity.x, 0, 1e-3f);
    EXPECT_THROW(c.getContact(c.contactCount()), RuntimeError);

    ASSERT_EQ(groundRec->enter, 1);
    EXPECT_EQ(groundRec->first.object, bike);
    EXPECT_EQ(groundRec->first.tag(), "Player");
    EXPECT_EQ(groundRec->first.rigidbody, rb);
    EXPECT_NEAR(groundRec->first.getContact(0).normal.y, -1, 1e-3f);
    EXPECT_NEAR(groundRec->first.relativeVelocity.y, -5, 0.05f);
    EXPECT_EQ(seatRec->enter, 0);  // the seat never touched the ground
    EXPECT_GE(rb->velocity().y, -0.1f);  // stopped by the ground
}

// A change of structure (a collider coming or going) brings every collider
// it touched up to date: one left without its body stands where it was, one
// whose scale a new parent changed takes its new size.
TEST_F(PhysicsTest, AChangeOfStructureBringsWhatItTouchedUpToDate) {
    SceneObject* post = box("post", {0, 0.5f, 0}, {1, 1, 1}, 5);
    post->get<RigidBody>()->setIsKinematic(true);
    SceneObject* sign = box("sign", {0, 0.5f, 10}, {1, 1, 1});
    SceneObject* big = rt.create("big");
    big->setLocalScale({4, 4, 4});
    steps(2);
    auto hitX = [&](float z) {
        RaycastHit hit;
        return world.raycast({10, 0.5f, z}, {-1, 0, 0}, hit) ? hit.point.x : -100.0f;
    };
    EXPECT_NEAR(hitX(0), 0.5f, 1e-4f);
    EXPECT_NEAR(hitX(10), 0.5f, 1e-4f);
    rt.destroy(post->get<RigidBody>());  // the post's collider now stands on its own
    sign->setParent(big, false);         // four times the size (no scale or shape written)
    steps(1);
    EXPECT_NEAR(hitX(0), 0.5f, 1e-4f);
    EXPECT_NEAR(hitX(40), 2.0f, 1e-3f);  // where the sign is now, its position scaled too
}

TEST_F(PhysicsTest, RayCastsHonourMasksTriggersAndOrigin) {
    layers::define(12, "Pickups");
    EXPECT_EQ(layers::nameToLayer("Pickups"), 12);
    EXPECT_EQ(layers::nameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(layers::nameToLayer("TrafficCarVolume"), kTrafficCarVolumeLayer);
    EXPECT_EQ(layers::nameToLayer("nope"), -1);
    EXPECT_EQ(layers::mask({"Default", "TrafficCar", "nope"}), 1 | (1 << kTrafficCarLayer));
    EXPECT_FALSE(layers::define(2, "Mine"));

    // Along +z: a trigger at 5, an "Ignore Raycast" wall at 10, a car at 15, a wall at 20.
    SceneObject* zone = box("zone", {0, 0, 5}, {2, 2, 1});
    zone->get<Collider>()->isTrigger = true;
    box("hidden", {0, 0, 10}, {2, 2, 1})->layer = kIgnoreRaycastLayer;
    SceneObject* car = box("car", {0, 0, 15}, {2, 2, 1}, 1000);
    car->get<RigidBody>()->setIsKinematic(true);
    SceneObject* body = box("body", {0, 0, 15}, {1, 1, 1}, 0, car);
    for (SceneObject* o : {car, body}) o->layer = kTrafficCarLayer;
    box("wall", {0, 0, 20}, {2, 2, 1});
    rt.frame(0.02);

    struct Case {
        const char* what;
        int mask;
        QueryTriggers triggers;
        float length;
        const char* hit;  // null: no hit
        float distance;
    };
    const int traffic = layers::mask({"TrafficCar"});
    for (const Case& c : {
             Case{"default layers hit triggers", kDefaultRaycastLayers, QueryTriggers::Collide, 100, "zone", 4.5f},
             Case{"triggers ignored", kDefaultRaycastLayers, QueryTriggers::Ignore, 100, "car", 14.5f},
             Case{"all layers", kAllLayers, QueryTriggers::Ignore, 100, "hidden", 9.5f},
             Case{"traffic only", traffic, QueryTriggers::Collide, 100, "car", 14.5f},
             Case{"too short", traffic, QueryTriggers::Collide, 14, nullptr, 0},
             Case{"nothing on the mask", layers::mask({"Pickups"}), QueryTriggers::Collide, 100, nullptr, 0},
             Case{"endless", 1, QueryTriggers::Ignore, INFINITY, "wall", 19.5f},
         }) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        bool got = physics::raycast({0, 0, 0}, {0, 0, 2}, hit, c.length, c.mask, c.triggers);
        ASSERT_EQ(got, c.hit != nullptr);
        EXPECT_EQ(physics::raycast({0, 0, 0}, {0, 0, 1}, c.length, c.mask, c.triggers), got);
        if (!got) continue;
        EXPECT_EQ(hit.object->name, c.hit);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
        EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
        EXPECT_EQ(hit.collider->isTrigger, std::string(c.hit) == "zone");
    }
    RaycastHit hit;
    ASSERT_TRUE(physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 100, traffic));
    EXPECT_EQ(hit.rigidbodyObject, car);
    EXPECT_EQ(hit.rigidbody, car->get<RigidBody>());
    // A ray that starts inside a collider does not hit it.
    ASSERT_TRUE(physics::raycast({0, 0, 20}, {0, 0, -1}, hit, 100, kDefaultRaycastLayers, QueryTriggers::Ignore));
    EXPECT_EQ(hit.object, car);
    // Moving a collider by its transform is seen at once, between steps.
    car->setPosition({0, 0, 30});
    ASSERT_TRUE(physics::raycast({0, 0, 0}, {0, 0, 1}, hit, 100, traffic));
    EXPECT_NEAR(hit.distance, 29.5f, 1e-3f);
    // Bad rays are refused, not cast.
    EXPECT_FALSE(physics::raycast({NAN, 0, 0}, {0, 0, 1}));
    EXPECT_TRUE(log::contains("refused: not finite"));
    EXPECT_FALSE(physics::raycast({0, 0, 0}, {0, 0, 0}));
}

TEST_F(PhysicsTest, KinematicBodiesHoldAndFollowTransformWrites) {
    SceneObject* lift = box("lift", {0, 2, 0}, {4, 0.5f, 4}, 50);
    auto* rb = lift->get<RigidBody>();
    rb->setIsKinematic(true);
    SceneObject* crate = box("crate", {0, 3, 0}, {1, 1, 1}, 5);
    seconds(2);
    EXPECT_NEAR(lift->position().y, 2, 1e-5f);
    EXPECT_NEAR(crate->position().y, 2.75f, 0.03f);  // resting on the lift
    rb->addForce({0, 1000, 0}, ForceMode::Impulse);  // forces do not move it
    steps(5);
    EXPECT_NEAR(lift->position().y, 2, 1e-5f);
    lift->setPosition({0, 1, 0});  // a transform write moves it
    seconds(1);
    EXPECT_NEAR(lift->position().y, 1, 1e-5f);
    EXPECT_NEAR(crate->position().y, 1.75f, 0.03f);
    rb->setIsKinematic(false);
    seconds(0.5f);
    EXPECT_LT(lift->position().y, 0);  // released, it falls
}

TEST_F(PhysicsTest, FrozenAxesHold) {
    SceneObject* car = box("car", {0, 3, 0}, {2, 1, 4}, 100);
    auto* rb = car->get<RigidBody>();
    rb->setConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotationX |
                       RigidbodyConstraints::FreezeRotationZ);
    rb->setVelocity({1, 5, 0});
    for (int i = 0; i < 50; ++i) {
        rb->addTorque({300, 300, 300});
        rb->addForceAtPosition({0, 500, 500}, car->transformPoint({1, 0, 2}));
        steps(1);
    }
    EXPECT_NEAR(car->position().y, 3, 1e-4f);
    EXPECT_GT(car->position().x, 0.9f);
    EXPECT_GT(car->position().z, 1.0f);
    Vec3 up = car->up();
    EXPECT_NEAR(up.y, 1, 1e-4f);  // only yaw turned
    EXPECT_GT(std::fabs(rb->angularVelocity().y), 0.1f);
    EXPECT_NEAR(rb->velocity().y, 0, 1e-5f);
    rb->setConstraints(RigidbodyConstraints::None);
    seconds(0.5f);
    EXPECT_LT(car->position().y, 2.5f);
}

// Two vehicles in lanes 2.2 apart, each with a look-ahead volume: the faster
// overtakes the slower (each volume sweeping over the other's body), both
// cross a trigger zone, then each runs onto a post of its own. For every
// recorder and kind of call (contact enter, exit, trigger enter, exit), the
// steps its calls came at, with the vehicles' bounds stretched ahead of
// their motion by the given amount.
using CallSteps = std::vector<std::array<std::vector<int>, 4>>;
CallSteps overtaking(float lookAhead) {
    Runtime rt;
    physics::install(rt);
    auto box = [&](const char* name, Vec3 pos, Vec3 size) {
        SceneObject* o = rt.create(name);
        o->setPosition(pos);
        o->add<BoxCollider>()->size = size;
        return o;
    };
    std::vector<Recorder*> recorders;
    const Vec3 starts[] = {{0, 1, 0}, {2.2f, 1, 10}};
    const float speeds[] = {12, 6};
    for (int i = 0; i < 2; ++i) {
        SceneObject* car = box("car", starts[i], {2, 1.5f, 4});
        auto* rb = car->add<RigidBody>();
        rb->setMass(1000);
        rb->setUseGravity(false);
        rb->setBoundsLookAhead(lookAhead);
        rb->setVelocity({0, 0, speeds[i]});
        SceneObject* ahead = rt.create("TriggerVolume", car);
        ahead->setLocalPosition({0, 0, 4});
        ahead->add<BoxCollider>()->isTrigger = true;
        ahead->get<BoxCollider>()->size = {2.6f, 1.5f, 12};
        recorders.push_back(car->add<Recorder>());
    }
    SceneObject* zone = box("zone", {1, 1, 40}, {6, 3, 2});
    zone->get<BoxCollider>()->isTrigger = true;
    recorders.push_back(zone->add<Recorder>());
    recorders.push_back(box("post", {0, 1, 80}, {2, 3, 1})->add<Recorder>());
    recorders.push_back(box("post", {2.2f, 1, 70}, {2, 3, 1})->add<Recorder>());
    CallSteps calls(recorders.size());
    for (int step = 0; step < 600; ++step) {
        rt.frame(0.02);
        for (size_t i = 0; i < recorders.size(); ++i) {
            const Recorder& r = *recorders[i];
            const int counts[] = {r.enter, r.exit, r.triggerEnter, r.triggerExit};
            for (int k = 0; k < 4; ++k)
                while (static_cast<int>(calls[i][k].size()) < counts[k]) calls[i][k].push_back(step);
        }
    }
    return calls;
}

TEST_F(PhysicsTest, BoundsLookAheadLeavesTouchesWhereTheyWere) {
    const CallSteps plain = overtaking(0);
    ASSERT_EQ(plain[2][2].size(), 4u);  // both volumes and both bodies crossed the zone
    ASSERT_EQ(plain[3][0].size(), 1u);  // and the faster vehicle ran onto its post
    const CallSteps stretched = overtaking(0.5f);
    EXPECT_EQ(overtaking(4), stretched);  // however far: only the pairs start sooner
    for (size_t i = 0; i < plain.size(); ++i)
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(stretched[i][k].size(), plain[i][k].size()) << i << " " << k;
            for (size_t n = 0; n < plain[i][k].size(); ++n) {
                const int late = plain[i][k][n] - stretched[i][k][n];
                // Enters on the same step; an exit where the shapes' bounds
                // part, which the plain broadphase may see a step later.
                if (k % 2 == 0) EXPECT_EQ(late, 0) << i << " " << k << " " << n;
                else EXPECT_TRUE(late == 0 || late == 1) << i << " " << k << " " << n << ": " << late;
            }
        }

    auto* rb = box("b", {0, 0, 0}, {1, 1, 1}, 1)->get<RigidBody>();
    for (float bad : {-0.5f, 4.5f, std::nanf(""), INFINITY}) {
        log::clear();
        rb->setBoundsLookAhead(bad);
        EXPECT_EQ(rb->boundsLookAhead(), 0) << bad;
        EXPECT_TRUE(log::contains("bounds look-ahead")) << bad;
    }
    rb->setBoundsLookAhead(2);
    EXPECT_EQ(RigidBody(*rb).boundsLookAhead(), 2);  // copied with the other settings
}

TEST_F(PhysicsTest, CentreOfMassAndInertiaTensor) {
    SceneObject* o = box("block", {0, 10, 0}, {1, 1, 1}, 6);
    auto* rb = o->get<RigidBody>();
    rb->setUseGravity(false);
    rt.frame(0);
    EXPECT_NEAR(rb->inertiaTensor().x, 1, 1e-3f);  // m (b^2 + c^2) / 12
    EXPECT_EQ(rb->centerOfMass(), Vec3{});
    Vec3 saved = rb->inertiaTensor();
    rb->setCenterOfMass({0, -1, 0});
    EXPECT_NEAR(rb->inertiaTensor().x, 1 + 6, 1e-3f);  // computed tensor follows the centre
    EXPECT_NEAR(rb->worldCenterOfMass().y, 9, 1e-5f);
    rb->setInertiaTensor(saved);
    rb->setCenterOfMass({0, -0.5f, 0.2f});
    EXPECT_EQ(rb->inertiaTensor(), saved);  // a written tensor stays
    EXPECT_EQ(rb->centerOfMass(), (Vec3{0, -0.5f, 0.2f}));
    // A push through the centre of mass does not spin it.
    rb->addForceAtPosition({0, 0, 60}, rb->worldCenterOfMass(), ForceMode::Impulse);
    steps(10);
    EXPECT_NEAR(rb->velocity().z, 10, 1e-3f);
    EXPECT_LT(rb->angularVelocity().magnitude(), 1e-4f);
    EXPECT_NEAR(o->position().y, 10, 1e-4f);  // the object does not jump when the centre moves
}

TEST_F(PhysicsTest, BadInputIsRefusedAndReportedOnce) {
    SceneObject* o = box("crate", {0, 10, 0}, {1, 1, 1}, 1);
    auto* rb = o->get<RigidBody>();
    rt.frame(0.02);
    Vec3 before = o->position();
    rb->setVelocity({NAN, 0, 0});
    rb->addForce({0, INFINITY, 0});
    EXPECT_EQ(log::count("crate/RigidBody: non-finite"), 2u);
    rb->setMass(0);
    rb->setMass(-3);
    EXPECT_EQ(log::count("crate/RigidBody: mass"), 1u);
    EXPECT_EQ(rb->mass(), 1);
    SceneObject* flat = box("flat", {5, 0, 0}, {1, 0, 1});
    SceneObject* lone = rt.create("lone");
    lone->add<WheelCollider>();
    steps(3);
    steps(3);
    EXPECT_EQ(log::count("flat/BoxCollider: box has no size"), 1u);
    EXPECT_EQ(log::count("lone/WheelCollider: no rigid body"), 1u);
    EXPECT_TRUE(std::isfinite(o->position().y));
    EXPECT_LT(o->position().y, before.y);
    o->setPosition({NAN, 0, 0});
    steps(1);
    EXPECT_TRUE(log::contains("crate/RigidBody: non-finite pose"));
    EXPECT_TRUE(rb->velocity().finite());
    RaycastHit hit;
    EXPECT_TRUE(physics::raycast({5, 5, 0}, {0, -1, 0}, hit));  // the sliver is still there
    EXPECT_EQ(hit.object, flat);
}

// ---------------------------------------------------------------- wheels

struct TwoWheeler {
    SceneObject* root;
    RigidBody* body;
    WheelCollider* front;
    WheelCollider* rear;
};

class WheelTest : public PhysicsTest {
protected:
    // A light two-wheeled body: a frame box and two wheels 1.2 m apart.
    TwoWheeler make(float comHeight, float roll = 0, float x = 0) {
        TwoWheeler t;
        t.root = rt.create("rigid_bike");
        t.root->setPosition({x, 0.8f, 0});
        t.root->setEulerAngles({0, 0, roll});
        SceneObject* frame = rt.create("frame", t.root);
        frame->setLocalPosition({0, 0.4f, 0});
        frame->add<BoxCollider>()->size = {0.2f, 0.4f, 1.4f};
        t.body = t.root->add<RigidBody>();
        t.body->setMass(80);
        t.body->setCenterOfMass({0, comHeight, 0});
        auto wheel = [&](const char* name, float z) {
            SceneObject* w = rt.create(name, t.root);
            w->setLocalPosition({0, 0, z});
            auto* wc = w->add<WheelCollider>();
            wc->radius = 0.35f;
            wc->suspensionDistance = 0.2f;
            wc->suspensionSpring = {20000, 2500, 0.5f};
            wc->forceAppPointDistance = 0.35f;  // at the axle
            return wc;
        };
        t.front = wheel("coll_front_wheel", 0.6f);
        t.rear = wheel("coll_rear_wheel", -0.6f);
        return t;
    }
};

TEST_F(WheelTest, RearMotorTorqueDrivesStraightAndTheBodyCoastsToAStop) {
    floor();
    TwoWheeler t = make(-0.3f);
    seconds(1);
    ASSERT_TRUE(t.front->isGrounded());
    ASSERT_TRUE(t.rear->isGrounded());
    WheelHit hit;
    ASSERT_TRUE(t.rear->getGroundHit(hit));
    EXPECT_NEAR(hit.force, 40 * 9.81f, 40);  // each wheel carries half the weight
    EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
    // Resting at the spring's target: half the travel.
    EXPECT_NEAR(t.root->position().y, 0.35f + 0.1f, 0.02f);
    EXPECT_LT(t.body->velocity().magnitude(), 0.02f);

    t.rear->motorTorque = 60;
    seconds(4);
    float speed = t.body->velocity().z;
    EXPECT_GT(speed, 5);  // at most (60 / 0.35) / 80 m/s^2, less rolling and bearing losses
    EXPECT_NEAR(t.root->position().x, 0, 0.02f);
    EXPECT_NEAR(t.body->velocity().x, 0, 0.02f);
    EXPECT_NEAR(t.root->forward().x, 0, 0.003f);  // no yaw
    EXPECT_NEAR(t.rear->rpm(), speed / (2 * kPi * 0.35f) * 60, 5);
    EXPECT_NEAR(t.front->rpm(), t.rear->rpm(), 5);

    t.rear->motorTorque = 0;
    seconds(2);
    float coasting = t.body->velocity().z;
    EXPECT_GT(coasting, speed * 0.5f);  // rolls on, slowly losing speed
    EXPECT_LT(coasting, speed);
    float z = t.root->position().z;
    seconds(40);
    EXPECT_LT(std::fabs(t.body->velocity().z), 0.01f);  // and stops
    EXPECT_GT(t.root->position().z, z + 5);
    EXPECT_NEAR(t.root->position().x, 0, 0.05f);
    EXPECT_NEAR(t.root->up().y, 1, 1e-3f);

    t.rear->brakeTorque = 500;  // a held brake keeps it still on a push
    t.body->addForce({0, 0, 100});
    seconds(1);
    EXPECT_LT(std::fabs(t.body->velocity().z), 0.05f);
}

TEST_F(WheelTest, CentreOfMassBelowTheAxlesKeepsItUpright) {
    floor();
    // Side by side, both leaning 8 degrees: only the low one rights itself.
    TwoWheeler low = make(-0.3f, 8, -5);
    TwoWheeler high = make(0.6f, 8, 5);
    low.rear->motorTorque = high.rear->motorTorque = 20;
    float worst = 0;
    for (int i = 0; i < 50; ++i) {
        steps(5);
        worst = std::max(worst, std::acos(std::min(1.0f, low.root->up().y)) * kRad2Deg);
    }
    EXPECT_LT(worst, 9);  // swings about the axle line, never further than it started
    low.body->setAngularDrag(3);
    seconds(5);
    EXPECT_GT(low.root->up().y, std::cos(1 * kDeg2Rad));  // and settles upright when damped
    EXPECT_NEAR(low.root->position().x, -5, 0.3f);
    EXPECT_GT(low.body->velocity().z, 1);
    EXPECT_LT(high.root->up().y, std::cos(30 * kDeg2Rad));  // fallen over
}

TEST_F(WheelTest, AirborneWheelSpinsFromItsMotor) {
    TwoWheeler t = make(-0.3f);
    t.root->setPosition({0, 50, 0});
    t.body->setUseGravity(false);
    t.rear->motorTorque = 10;
    seconds(0.5f);
    EXPECT_FALSE(t.rear->isGrounded());
    WheelHit hit;
    EXPECT_FALSE(t.rear->getGroundHit(hit));
    EXPECT_NEAR(t.rear->rpm(), 39, 3);  // 10 N m on 1.2 kg m^2 for 0.5 s
    EXPECT_NEAR(t.front->rpm(), 0, 1e-3f);
    t.front->motorTorque = NAN;  // refused once, taken as no torque
    steps(3);
    EXPECT_EQ(log::count("coll_front_wheel/WheelCollider: non-finite"), 1u);
    EXPECT_EQ(t.front->motorTorque, 0);
    EXPECT_TRUE(t.root->position().finite());
}

}  // namespace
}  // namespace vr
