// Parallel rays walked together must answer exactly as the same rays cast one
// after another: the same collider (also where two are met at the very same
// distance), bit for bit the same distance, point and normal.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/physics/physics.hpp"

namespace vr {
namespace {

// A busy stretch of road: shapes of every kind, turned, on two layers,
// triggers, pairs of boxes exactly on top of each other, and a moving body
// of several shapes.
void buildRoad(Runtime& rt) {
    uint32_t seed = 12345;
    auto next = [&seed](float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 240; ++i) {
        SceneObject* o = rt.create("thing" + std::to_string(i));
        o->setPosition({next(-4, 4), next(0, 1.5f), next(0, 300)});
        if (i % 3 == 0) o->setEulerAngles({0, next(0, 90), next(-20, 20)});
        o->layer = i % 7 == 0 ? kIgnoreRaycastLayer : 0;
        switch (i % 4) {
            case 0: o->add<BoxCollider>()->size = {next(0.2f, 2), next(0.2f, 2), next(0.2f, 2)}; break;
            case 1: o->add<SphereCollider>()->radius = next(0.1f, 1); break;
            case 2: {
                auto* c = o->add<CapsuleCollider>();
                c->radius = next(0.1f, 0.5f);
                c->height = next(0.5f, 3);
                c->direction = i % 3;
                break;
            }
            default: {
                auto* t = o->add<BoxCollider>();
                t->size = {1, 1, 1};
                t->isTrigger = true;
            }
        }
    }
    // Met at the same distance: which one a ray keeps is the walk's order.
    for (int i = 0; i < 12; ++i)
        for (int twin = 0; twin < 2; ++twin) {
            SceneObject* o = rt.create("twin" + std::to_string(i) + (twin ? "b" : "a"));
            o->setPosition({-3.5f + 0.6f * static_cast<float>(i), 0.5f, 150 + 7 * static_cast<float>(i)});
            o->add<BoxCollider>()->size = {0.8f, 1, 0.8f};
        }
    SceneObject* cart = rt.create("cart");
    cart->setPosition({0, 3, 40});
    cart->add<RigidBody>();
    for (int i = 0; i < 3; ++i) {
        SceneObject* part = rt.create("cart" + std::to_string(i), cart);
        part->setLocalPosition({static_cast<float>(i) - 1, 0, 0});
        part->add<BoxCollider>()->size = {0.9f, 0.5f, 2};
    }
}

struct RaySet {
    const char* what;
    Vec3 direction;
    float reach;
    int mask;
    QueryTriggers triggers;
};

void expectSameAsOneByOne(const char* when) {
    const std::array<RaySet, 6> sets = {{
        {"ahead, as the autopilot looks", Vec3::forward(), 60, kDefaultRaycastLayers, QueryTriggers::Ignore},
        {"ahead, triggers too", Vec3::forward(), 400, kDefaultRaycastLayers, QueryTriggers::Collide},
        {"ahead, every layer, no end", Vec3::forward() * 3, INFINITY, ~0, QueryTriggers::Collide},
        {"across", Vec3::right(), 9, kDefaultRaycastLayers, QueryTriggers::Ignore},
        {"down", Vec3::down(), 5, kDefaultRaycastLayers, QueryTriggers::Collide},
        {"slanted", Vec3{0.3f, 0.01f, 1}, 80, kDefaultRaycastLayers, QueryTriggers::Ignore},
    }};
    for (const RaySet& set : sets)
        for (float z0 : {-5.0f, 37.0f, 149.5f, 210.0f}) {
            std::vector<Vec3> from;
            for (int i = 0; i < 17; ++i) {
                const float x = -4 + 0.5f * static_cast<float>(i);
                from.push_back(set.direction.y < 0 ? Vec3{x, 4, z0 + 3 * static_cast<float>(i)} : Vec3{x, 0.5f, z0});
            }
            std::vector<RaycastHit> together(from.size());
            std::unique_ptr<bool[]> found(new bool[from.size()]);
            physics::raycastParallel(from.data(), from.size(), set.direction, together.data(), found.get(), set.reach,
                                     set.mask, set.triggers);
            int hits = 0;
            for (size_t i = 0; i < from.size(); ++i) {
                RaycastHit alone;
                const bool got = physics::raycast(from[i], set.direction, alone, set.reach, set.mask, set.triggers);
                const std::string where = std::string(when) + ", " + set.what + ", from z " + std::to_string(z0) +
                                          ", ray " + std::to_string(i);
                ASSERT_EQ(found[i], got) << where;
                if (!got) continue;
                ++hits;
                const RaycastHit& both = together[i];
                EXPECT_EQ(both.collider, alone.collider) << where << ": " << alone.object->name;
                EXPECT_EQ(both.rigidbody, alone.rigidbody) << where;
                EXPECT_EQ(0, std::memcmp(&both.distance, &alone.distance, sizeof alone.distance)) << where;
                EXPECT_EQ(0, std::memcmp(&both.point, &alone.point, sizeof alone.point)) << where;
                EXPECT_EQ(0, std::memcmp(&both.normal, &alone.normal, sizeof alone.normal)) << where;
            }
            if (set.reach >= 60 && z0 < 200) {
                EXPECT_GT(hits, 0) << when << ", " << set.what << " meets nothing";
            }
        }
}

TEST(ParallelRays, AnswerAsTheSameRaysOneByOne) {
    Runtime rt;
    physics::install(rt);
    buildRoad(rt);
    rt.frame(0);
    expectSameAsOneByOne("before the first step");
    rt.runFrames(30, 0.02);  // the resting shapes move to the broadphase's fixed tree, the cart falls
    expectSameAsOneByOne("after steps");
    // Moved and reparented since the last step: the first cast brings the
    // world up to date, and finds more to do (a collider now under a body).
    rt.find("thing8")->setPosition({0, 0.5f, 30});
    rt.find("thing9")->setParent(rt.find("cart"));
    rt.find("thing10")->setActive(false);
    expectSameAsOneByOne("after moves between steps");
}

TEST(ParallelRays, RefusesWhatASingleCastRefuses) {
    Runtime rt;
    physics::install(rt);
    rt.create("wall")->add<BoxCollider>()->size = {10, 10, 1};
    rt.frame(0);
    const struct {
        const char* what;
        Vec3 origin;
        Vec3 direction;
        float reach;
    } cases[] = {
        {"a non-finite origin", {NAN, 0, -5}, Vec3::forward(), 10},
        {"no direction", {0, 0, -5}, Vec3{}, 10},
        {"no reach", {0, 0, -5}, Vec3::forward(), 0},
        {"a reach that is not a number", {0, 0, -5}, Vec3::forward(), NAN},
    };
    for (const auto& c : cases) {
        const Vec3 from[2] = {{0, 0, -5}, c.origin};
        RaycastHit hits[2];
        bool found[2] = {true, true};
        physics::raycastParallel(from, 2, c.direction, hits, found, c.reach);
        RaycastHit alone;
        EXPECT_EQ(found[0], physics::raycast(from[0], c.direction, alone, c.reach)) << c.what;
        EXPECT_FALSE(found[1]) << c.what;
    }
}

}  // namespace
}  // namespace vr
