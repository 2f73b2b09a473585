// The layer collision matrix: ignored layer pairs neither touch nor
// trigger; ray casts still see both.
#include <gtest/gtest.h>

#include "platform/physics/physics.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr {
namespace {

constexpr int kA = 20, kB = 21;

// Counts entries into a trigger, not the time spent inside it.
struct Counter : Behaviour {
    VR_CLASS_NO_OPS(Counter)
    int triggers = 0;
    void onTriggerEnter(Collider&) override { ++triggers; }
};

struct MatrixBed {
    Runtime rt;
    SceneObject* floor = nullptr;
    SceneObject* box = nullptr;
    Counter* counter = nullptr;
    // The floor's top is at y 0, the trigger zone spans 2.5 to 3.5 and the box starts above both
    // at 5. The two simulated seconds run in the constructor, so a test sees only the outcome.
    explicit MatrixBed(bool ignore) {
        layers::ignoreCollision(kA, kB, ignore);
        physics::install(rt);
        floor = rt.create("floor");
        floor->layer = kA;
        floor->setPosition({0, -0.5f, 0});
        floor->add<BoxCollider>()->size = {10, 1, 10};
        SceneObject* zone = rt.create("zone");
        zone->layer = kA;
        zone->setPosition({0, 3, 0});
        auto* z = zone->add<BoxCollider>();
        z->isTrigger = true;
        z->size = {4, 1, 4};
        box = rt.create("box");
        box->layer = kB;
        box->setPosition({0, 5, 0});
        box->add<BoxCollider>();
        box->add<RigidBody>();
        counter = box->add<Counter>();
        rt.runSeconds(2, 50);
    }
    // The layer matrix outlives the runtime, so the pair is made to collide again for later tests.
    ~MatrixBed() { layers::ignoreCollision(kA, kB, false); }
};

TEST(LayerMatrix, IgnoredLayersPassThroughEachOtherButRaysSeeThem) {
    EXPECT_TRUE(layers::collides(kA, kB));
    {
        MatrixBed bed(true);
        EXPECT_FALSE(layers::collides(kA, kB));
        EXPECT_FALSE(layers::collides(kB, kA));
        EXPECT_TRUE(layers::collides(kA, kA));
        EXPECT_LT(bed.box->position().y, -1.0f);  // fell through the floor
        EXPECT_EQ(bed.counter->triggers, 0);
        // The ray starts at y 2, below the zone, so the floor is what it can hit.
        EXPECT_TRUE(physics::raycast({0, 2, 0}, Vec3::down(), 5, layers::bit(kA)));
    }
    EXPECT_TRUE(layers::collides(kA, kB));
    MatrixBed bed(false);
    // Resting on the floor puts the box's centre half its height above 0. It crossed the zone once
    // on the way down.
    EXPECT_NEAR(bed.box->position().y, 0.5f, 0.05f);
    EXPECT_EQ(bed.counter->triggers, 1);
}

}  // namespace
}  // namespace vr
