// Resting static colliders stay out of the list Bullet walks each step,
// riding volumes placed after a step are not placed again by Bullet, and no
// motion is predicted for swept contacts nobody asked for. The same scene
// stepped in a plain Bullet world and in ours must stay the same bit for bit
// (bodies, pairs and their order) while colliders come and go (each removal
// reorders Bullet's list), statics are woken, bodies pile up on each other
// and one body asks for swept contacts for a while. Ours counts each
// object's pairs as the physics layer's pair cache does, and lets an object
// in none leave without Bullet's look over every pair.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/physics/physics_internal.hpp"

namespace vr {
namespace {

using physics::detail::BodyRecord;
using physics::detail::StepWorld;

template <class World>
struct Scene {
    static constexpr bool kOurs = std::is_same_v<World, StepWorld>;
    using PairCache = std::conditional_t<kOurs, physics::detail::CountedPairCache, btHashedOverlappingPairCache>;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    PairCache pairCache;
    btDbvtBroadphase broadphase{&pairCache};
    btSequentialImpulseConstraintSolver solver;
    World world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape slab{{2, 0.5f, 2}}, post{{0.3f, 1, 0.3f}}, crate{{0.4f, 0.4f, 0.4f}};
    std::vector<std::unique_ptr<btRigidBody>> statics, crates;
    // Look-ahead volumes riding on the first crates, placed after each step
    // as the physics layer places them.
    btBoxShape volume{{0.5f, 0.4f, 1.2f}};
    std::vector<std::unique_ptr<btCollisionObject>> riders;
    // Ours stands every object for a body record, where its pairs are counted.
    std::vector<std::unique_ptr<BodyRecord>> records;
    void stand(btCollisionObject& o) {
        if constexpr (!kOurs) return;
        records.push_back(std::make_unique<BodyRecord>());
        o.setUserIndex(physics::detail::kProxyBody);
        o.setUserPointer(records.back().get());
    }
    // Every object still in ours counts the pairs it is in.
    bool countsRight() {
        btBroadphasePairArray& a = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        auto right = [&](const btCollisionObject& o) {
            const btBroadphaseProxy* p = o.getBroadphaseHandle();
            int n = 0;
            for (int i = 0; p && i < a.size(); ++i) n += a[i].m_pProxy0 == p || a[i].m_pProxy1 == p;
            return !p || static_cast<const BodyRecord*>(o.getUserPointer())->pairs == n;
        };
        for (auto* list : {&statics, &crates})
            for (auto& b : *list)
                if (!right(*b)) return false;
        for (auto& o : riders)
            if (!right(*o)) return false;
        return true;
    }

    btRigidBody* addStatic(btCollisionShape* shape, btVector3 at) {
        statics.push_back(std::make_unique<btRigidBody>(0, nullptr, shape));
        btRigidBody* b = statics.back().get();
        b->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        stand(*b);
        world.addRigidBody(b, 1, -1);
        return b;
    }
    void addCrate(btVector3 at) {
        btVector3 inertia;
        crate.calculateLocalInertia(1, inertia);
        crates.push_back(std::make_unique<btRigidBody>(1, nullptr, &crate, inertia));
        btRigidBody* b = crates.back().get();
        b->setWorldTransform(btTransform(btQuaternion(0.1f, 0.2f, 0, 1).normalized(), at));
        stand(*b);
        world.addRigidBody(b, 1, -1);
    }
    Scene() {
        world.setForceUpdateAllAabbs(false);
        for (int i = 0; i < 12; ++i) addStatic(&slab, {0, -0.5f, 4.0f * static_cast<float>(i)});
        for (int i = 0; i < 40; ++i) addStatic(&post, {-1.5f + 0.1f * static_cast<float>(i % 30), 1, 1.1f * static_cast<float>(i)});
        // Piles of crates (islands of several bodies), some on the posts.
        for (int i = 0; i < 10; ++i) addCrate({-1.0f + 0.3f * static_cast<float>(i % 4), 3.0f + 0.9f * static_cast<float>(i), 2.0f * static_cast<float>(i % 5)});
        for (int i = 0; i < 4; ++i) {
            riders.push_back(std::make_unique<btCollisionObject>());
            btCollisionObject& o = *riders.back();
            o.setCollisionShape(&volume);
            o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            o.forceActivationState(DISABLE_DEACTIVATION);
            place(i, 1.0f);
            stand(o);
            world.addCollisionObject(&o, 1, -1);
        }
    }
    void place(int i, float ahead) {
        btCollisionObject& o = *riders[static_cast<size_t>(i)];
        const btTransform t = crates[static_cast<size_t>(i)]->getWorldTransform() * btTransform(btQuaternion::getIdentity(), {0, 0, ahead});
        o.setWorldTransform(t);
        o.setInterpolationWorldTransform(t);
        if (o.getBroadphaseHandle()) world.updateSingleAabb(&o);
    }
    // After a step: every volume follows its crate, except on some steps
    // (left for Bullet's own pass) and one that reaches further on others.
    void placeVolumes(int step) {
        for (int i = 0; i < static_cast<int>(riders.size()); ++i)
            if ((step + i) % 7 != 0) place(i, i == 2 && step % 5 == 0 ? 1.6f : 1.0f);
    }
    ~Scene() {
        for (auto& o : riders) world.removeCollisionObject(o.get());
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
        // Swept contacts asked for by one crate: Bullet's own look ahead.
        if (step == 140) {
            btRigidBody& c = *crates[5];
            c.setCcdMotionThreshold(0.01f);
            c.setCcdSweptSphereRadius(0.2f);
            c.setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, 3, 4}));
            c.setLinearVelocity({0.5f, -20, 0});
            c.activate(true);
        }
        if (step == 170) crates[5]->setCcdMotionThreshold(0);
    }
    // The broadphase's pairs, in the order Bullet keeps them.
    std::vector<std::pair<int, int>> pairs() {
        std::vector<std::pair<int, int>> out;
        btBroadphasePairArray& a = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < a.size(); ++i) out.emplace_back(a[i].m_pProxy0->getUid(), a[i].m_pProxy1->getUid());
        return out;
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
        plain.placeVolumes(step);
        ours.placeVolumes(step);
        ASSERT_EQ(plain.pairs(), ours.pairs()) << "at step " << step;
        ASSERT_TRUE(ours.countsRight()) << "at step " << step;
        ASSERT_EQ(plain.broadphase.m_sets[1].m_leaves, ours.broadphase.m_sets[1].m_leaves) << "at step " << step;
        ASSERT_EQ(plain.crates.size(), ours.crates.size());
        for (size_t i = 0; i < plain.crates.size(); ++i) {
            const btTransform& a = plain.crates[i]->getWorldTransform();
            const btTransform& b = ours.crates[i]->getWorldTransform();
            ASSERT_EQ(0, std::memcmp(&a, &b, sizeof a)) << "crate " << i << " at step " << step;
            const btVector3 va = plain.crates[i]->getLinearVelocity(), vb = ours.crates[i]->getLinearVelocity();
            ASSERT_EQ(0, std::memcmp(&va, &vb, sizeof va)) << "crate " << i << " at step " << step;
            ASSERT_EQ(plain.crates[i]->getHitFraction(), ours.crates[i]->getHitFraction()) << "crate " << i << " at step " << step;
        }
    }
    // The volumes placed after a step were not placed again by Bullet's pass.
    EXPECT_GT(ours.world.skippedBounds(), 400u);
    // The crates came to rest on the statics: real contacts were solved.
    EXPECT_GT(plain.dispatcher.getNumManifolds(), 3);
    // Only what is awake is walked: the crates and the one woken static.
    EXPECT_EQ(ours.world.getNumCollisionObjects(), static_cast<int>(ours.crates.size() + ours.riders.size()) - 1 + 1);
    EXPECT_EQ(ours.world.everyCount(), static_cast<size_t>(plain.world.getNumCollisionObjects()));
}

}  // namespace
}  // namespace vr
