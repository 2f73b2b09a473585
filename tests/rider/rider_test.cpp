/*
 * Feeds the rider animation stunt names and bicycle signals in a bare runtime, then checks the
 * triggers it fired and the state it left. Signals are written between frames, so a change shows
 * in the frame that follows. Fired triggers pile up in order, which lets one list at the end check
 * a whole sequence.
 */
#include <gtest/gtest.h>

#include "platform/rider/rider_animation.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/ui/animator.hpp"

namespace vr::rider {
namespace {

// The rider finds this through RiderFeed; changing s changes what the next frame reads.
struct FakeBike : Behaviour, RiderFeed {
    VR_CLASS_NO_OPS(FakeBike)
    RiderSignals s;
    RiderSignals riderSignals() const override { return s; }
};

TEST(RiderAnimation, StuntsFireTheirTriggers) {
    log::clear();
    Runtime rt;
    SceneObject* cyclist = rt.create("cyclist");
    auto* anim = cyclist->add<ui::Animator>();
    auto* rider = cyclist->add<RiderAnimation>();
    for (const char* s : {"bannyhope", "manual", "backflip360", "rightflip180"}) rider->PlayStunt(s);
    EXPECT_TRUE(rider->runOperation("PlayStunt", std::string("bannyhope")));
    rider->PlayStunt("bunnyHop");  // a trigger name is not a stunt name
    // The fifth entry comes from runOperation; "bannyhope" turns into "bunnyHop", the other three
    // keep their names, and the refused call adds nothing.
    const std::vector<std::string> want{"bunnyHop", "manual", "backflip360", "rightflip180", "bunnyHop"};
    EXPECT_EQ(rider->fired(), want);
    EXPECT_EQ(anim->firedNames(), want);
    EXPECT_TRUE(log::contains("cyclist/RiderAnimation: unknown stunt \"bunnyHop\""));
}

TEST(RiderAnimation, CrashSwapsToTheRagdollAndRestartSwapsBack) {
    Runtime rt;
    auto* bike = rt.create("rigid_bike")->add<FakeBike>();
    SceneObject* cyclist = rt.create("cyclist");
    auto* rider = cyclist->add<RiderAnimation>();
    SceneObject* body = rt.create("Body", cyclist);
    SceneObject* doll = rt.create("Ragdoll");
    doll->setActive(false);
    body->setPosition({1, 2, 3});
    rider->animatedRider = body;
    rider->ragdoll = doll;
    rt.runFrames(2, 1.0 / 60);  // the feed is found without being set

    bike->s.horizontal = 0.5f;
    bike->s.reverse = true;
    rt.frame(1.0 / 60);
    EXPECT_FLOAT_EQ(rider->lean(), 10);
    EXPECT_TRUE(rider->reversing());

    bike->s.crashed = true;
    rt.frame(1.0 / 60);
    EXPECT_TRUE(rider->ragdollActive());
    EXPECT_FALSE(body->activeSelf());
    EXPECT_TRUE(doll->activeSelf());
    EXPECT_EQ(doll->position(), Vec3(1, 2, 3));
    // A restart request leaves the rag-doll even before the crash flag clears, and does not re-enter.
    bike->s.restart = true;
    rt.frame(1.0 / 60);
    // The crash flag is still up here with the request gone; a rider that looked at the flag alone
    // would fall back into the rag-doll.
    bike->s.restart = false;
    rt.frame(1.0 / 60);
    EXPECT_FALSE(rider->ragdollActive());
    EXPECT_TRUE(body->activeSelf());
    EXPECT_FALSE(doll->activeSelf());
    // The flag has to drop before a new crash counts, so the list ends with just one more "crash".
    bike->s.crashed = false;
    rt.frame(1.0 / 60);
    bike->s.crashed = true;
    rt.frame(1.0 / 60);
    EXPECT_EQ(rider->fired(), (std::vector<std::string>{"crash", "restart", "crash"}));
}

}  // namespace
}  // namespace vr::rider
