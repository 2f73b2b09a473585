// Resting static colliders stay out of the list Bullet walks each step. The
// same scene stepped in a plain Bullet world and in ours must stay the same
// bit for bit while colliders come and go (each removal reorders Bullet's
// list), statics are woken and bodies pile up on each other.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/physics/physics_internal.hpp"

namespace vr {
namespace {

using physics::detail::StepWorld;

template <class World>
struct Scene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape slab{{2, 0.5f, 2}}, post{{0.3f, 1, 0.3f}}, crate{{0.4f, 0.4f, 0.4f}};
    std::vector<std::unique_ptr<btRigidBody>> statics, crates;

    btRigidBody* addStatic(btCollisionShape* shape, btVector3 at) {
        statics.push_back(std::make_unique<btRigidBody>(0, nullptr, shape));
        btRigidBody* b = statics.back().get();
        b->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        world.addRigidBody(b, 1, -1);
        return b;
    }
    void addCrate(btVector3 at) {
        btVector3 inertia;
        crate.calculateLocalInertia(1, inertia);
        crates.push_back(std::make_unique<btRigidBody>(1, nullptr, &crate, inertia));
        btRigidBody* b = crates.back().get();
        b->setWorldTransform(btTransform(btQuaternion(0.1f, 0.2f, 0, 1).normalized(), at));
        world.addRigidBody(b, 1, -1);
    }
    Scene() {
        world.setForceUpdateAllAabbs(false);
        for (int i = 0; i < 12; ++i) addStatic(&slab, {0, -0.5f, 4.0f * static_cast<float>(i)});
        for (int i = 0; i < 40; ++i) addStatic(&post, {-1.5f + 0.1f * static_cast<float>(i % 30), 1, 1.1f * static_cast<float>(i)});
        // Piles of crates (islands of several bodies), some on the posts.
        for (int i = 0; i < 10; ++i) addCrate({-1.0f + 0.3f * static_cast<float>(i % 4), 3.0f + 0.9f * static_cast<float>(i), 2.0f * static_cast<float>(i % 5)});
    }
    ~Scene() {
        for (auto& b : crates)
            if (b->isInWorld()) world.removeRigidBody(b.get());
        for (auto& b : statics)
            if (b->isInWorld()) world.removeRigidBody(b.get());
    }
    void at(int step) {
        if (step == 40)
            for (int i : {3, 17, 18, 25, 0, 51}) world.removeRigidBody(statics[static_cast<size_t>(i)].get());
        if (step == 60)
            for (int i = 0; i < 3; ++i) addStatic(&post, {0.5f, 0.5f, 3.0f * static_cast<float>(i)});
        if (step == 80) {
            // Moved under the crates, and woken so they meet it.
            btRigidBody* b = statics[20].get();
            b->setWorldTransform(btTransform(btQuaternion::getIdentity(), {-0.6f, 0.2f, 4}));
            world.updateSingleAabb(b);
            b->activate(true);
            if constexpr (std::is_same_v<World, StepWorld>) world.woken();
        }
        if (step == 100) world.removeRigidBody(crates[4].get());
        if (step == 120) addCrate({0, 4, 8});
    }
};

TEST(StepWorld, StepsExactlyAsBulletsOwnWorld) {
    Scene<btDiscreteDynamicsWorld> plain;
    Scene<StepWorld> ours;
    for (int step = 0; step < 200; ++step) {
        plain.at(step);
        ours.at(step);
        plain.world.stepSimulation(0.02f, 0, 0.02f);
        ours.world.stepSimulation(0.02f, 0, 0.02f);
        ASSERT_EQ(plain.crates.size(), ours.crates.size());
        for (size_t i = 0; i < plain.crates.size(); ++i) {
            const btTransform& a = plain.crates[i]->getWorldTransform();
            const btTransform& b = ours.crates[i]->getWorldTransform();
            ASSERT_EQ(0, std::memcmp(&a, &b, sizeof a)) << "crate " << i << " at step " << step;
            const btVector3 va = plain.crates[i]->getLinearVelocity(), vb = ours.crates[i]->getLinearVelocity();
            ASSERT_EQ(0, std::memcmp(&va, &vb, sizeof va)) << "crate " << i << " at step " << step;
        }
    }
    // The crates came to rest on the statics: real contacts were solved.
    EXPECT_GT(plain.dispatcher.getNumManifolds(), 3);
    // Only what is awake is walked: the crates and the one woken static.
    EXPECT_EQ(ours.world.getNumCollisionObjects(), static_cast<int>(ours.crates.size()) - 1 + 1);
    EXPECT_EQ(ours.world.everyCount(), static_cast<size_t>(plain.world.getNumCollisionObjects()));
}

}  // namespace
}  // namespace vr
