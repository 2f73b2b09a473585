// A course laid out along the road: hundreds of static colliders that reach
// the broadphase in road order. Ray casts must find the nearest of them
// before the first step and after the steps that move them into Bullet's
// tree of resting proxies, whatever shape those trees are rebuilt into.
#include <gtest/gtest.h>

#include "platform/physics/physics.hpp"
#include "platform/physics/physics_internal.hpp"

namespace vr {
namespace {

constexpr int kPosts = 400;
constexpr float kSpacing = 3;

void expectEveryPostFound(const char* when) {
    for (int i = 0; i < kPosts; ++i) {
        RaycastHit hit;
        const float z = static_cast<float>(i) * kSpacing;
        ASSERT_TRUE(physics::raycast({-5, 0.5f, z}, Vec3::right(), hit, 10)) << when << ", post " << i;
        EXPECT_EQ(hit.object->name, "post" + std::to_string(i)) << when;
        EXPECT_NEAR(hit.distance, 4.75f, 1e-4f) << when;
        // Along the road a ray meets the next post first.
        ASSERT_TRUE(physics::raycast({0, 0.5f, z + 1}, Vec3::forward(), hit, 100)) << when << ", post " << i;
        EXPECT_EQ(hit.object->name, i + 1 < kPosts ? "post" + std::to_string(i + 1) : "end") << when;
    }
}

TEST(Broadphase, RaysFindTheNearestOfACourseLaidInRoadOrder) {
    Runtime rt;
    PhysicsWorld& world = physics::install(rt);
    for (int i = 0; i < kPosts; ++i) {
        SceneObject* post = rt.create("post" + std::to_string(i));
        post->setPosition({0, 0.5f, static_cast<float>(i) * kSpacing});
        post->add<BoxCollider>()->size = {0.5f, 1, 0.5f};
    }
    SceneObject* end = rt.create("end");
    end->setPosition({0, 0.5f, kPosts * kSpacing + 2});
    end->add<BoxCollider>()->size = {20, 1, 0.5f};
    rt.frame(0);
    expectEveryPostFound("before the first step");
    rt.runFrames(10, 0.02);
    expectEveryPostFound("at rest");
    // A tree of this size stays shallow, so a ray walks a few dozen nodes, not hundreds.
    for (const btDbvt& set : world.impl().broadphase.m_sets)
        EXPECT_LT(set.m_root ? btDbvt::maxdepth(set.m_root) : 0, 30);
}

}  // namespace
}  // namespace vr
