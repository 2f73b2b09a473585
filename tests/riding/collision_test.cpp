// What contacts cost: obstacle hits against the health bar, vehicle-hit
// chances, the ramp launch and the close-pass bonus, in the level fixture
// ridden by the real bicycle.
#include <algorithm>

#include "content/fixtures/riding_level.hpp"
#include "game/core/keys.hpp"
#include "game/levels/check_point.hpp"
#include "game/levels/game_manager.hpp"
#include "game/offers/reward_offer_manager.hpp"
#include "game/riding/bike_collision_status.hpp"
#include "game/riding/collision_manager.hpp"
#include "game/riding/collision_status.hpp"
#include "game/riding/fail.hpp"
#include "platform/audio/audio.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/visual/renderer.hpp"
#include "riding_support.hpp"

namespace vr::riding_test {
namespace {

// Runs the riding level in a runtime of its own. Loading the scene fills `level`, whose pointers
// lead to objects living in rt, so the helpers work only once the scene has loaded. The scene
// callback holds `this`, so a bed must stay where it was built.
class LevelBed {
public:
    explicit LevelBed(content::RidingLevelOptions options = {}, int sceneIndex = 6) {
        // Level 2, tutorials seen: the level releases the bicycle at its start.
        ProgressStore& store = ProgressStore::instance();
        // The store is shared by the whole process, so progress left by an earlier test could
        // otherwise leak into this one.
        store.resetForTests();
        store.setString(keys::Mode, keys::ModeLevels);
        store.setInt(keys::Levels, 2);
        store.setInt(keys::Initial1, keys::TutorialShownValue);
        installServices(rt);
        // The level-start offer only records that it was asked for.
        game::RewardOfferManager::Instance()->pauseDuringOffer = false;
        rt.frame(1 / kFps);
        // Empty scenes take the lower indices so that the riding level gets exactly sceneIndex,
        // which the ramp jump depends on.
        for (int i = 0; i < sceneIndex; ++i) rt.addScene("empty " + std::to_string(i), [](Runtime&) {});
        rt.addScene("riding level", [this, options](Runtime& r) { level = content::buildRidingLevel(r, options); });
        rt.loadScene(sceneIndex);
        rt.frame(1 / kFps);
        // Lines from the set-up go, so log checks see only what the test caused.
        log::clear();
    }
    void seconds(double s) { rt.runSeconds(s, kFps); }
    void frames(int n) { rt.runFrames(n, 1 / kFps); }

    game::GameManager& gm() { return *level.level.manager; }
    game::bicycle_code& bike() { return *level.bicycle.code; }
    RigidBody& body() { return *bike().characterBody; }
    float health() { return gm().playerHealth->fillAmount(); }
    visual::TrailRenderer& trail() { return *level.bicycle.trail->get<visual::TrailRenderer>(); }
    bool panel(int i) { return gm().Refrence[i]->activeSelf(); }

    // A touch of the bicycle, as the physics layer reports it to `b`.
    void touch(Behaviour& b, SceneObject& other) {
        // Only the object is filled in; no physical contact takes place, so the test picks the
        // moment of the hit.
        Contact c;
        c.object = &other;
        b.onContactEnter(c);
    }
    void hitObstacle() { touch(*level.obstacleFail, *level.bicycle.root); }
    SceneObject& car() {
        // One car per bed, made on first use, so repeated hits come from the same object.
        if (!car_) {
            car_ = rt.create("car");
            car_->tag = "UseableCars";
        }
        return *car_;
    }

    Runtime rt;
    content::RidingLevel level;

private:
    SceneObject* car_ = nullptr;
};

TEST(ObstacleHit, FirstCountedHitFailsTheLevelFreezesAndResetsAtTheCheckpoint) {
    LevelBed bed;
    ASSERT_EQ(bed.health(), 1);
    bed.hitObstacle();
    EXPECT_EQ(game::GameManager::count, 1);
    EXPECT_EQ(game::fail::count, 1);
    // Further touches do not count until resetplayer raises ishit again.
    EXPECT_FALSE(game::fail::ishit);
    EXPECT_FALSE(bed.level.obstacleFail->isonce);
    EXPECT_FLOAT_EQ(bed.health(), 0.5f);
    EXPECT_TRUE(bed.panel(1));
    EXPECT_EQ(bed.rt.timeScale(), 0);  // the failure flow ran
    EXPECT_TRUE(bed.body().isKinematic());
    EXPECT_TRUE(bed.level.obstacleFail->ismove);
    EXPECT_TRUE(log::contains("1 Count "));
    EXPECT_TRUE(log::contains("1 life"));

    // Scaled time: nothing happens while the failure panel holds the game.
    bed.seconds(3);
    EXPECT_TRUE(bed.level.obstacleFail->isCallPending("resetplayer"));
    bed.gm().Buttons("Resume");
    // Taken after Resume, as the drift runs on scaled time and stands still while the panel is up.
    const Vec3 camera = bed.level.camera->position();
    // The 1.3 s cover the one-second wait for resetplayer; by then the drift has ended, the body
    // is free and the bicycle is back at the spawn point.
    bed.seconds(1.3);
    EXPECT_NEAR(bed.level.camera->position().z - camera.z, 10, 0.5f);  // drifted 1 s at 10 a second
    EXPECT_FALSE(bed.level.obstacleFail->ismove);
    EXPECT_TRUE(game::fail::ishit);
    EXPECT_TRUE(bed.gm().controllerPanal->activeSelf());
    EXPECT_TRUE(log::contains("3"));
    EXPECT_FALSE(bed.body().isKinematic());
    EXPECT_NEAR(bed.level.bicycle.root->position().z, bed.level.level.checkpoint->spawnPos.z, 0.5f);
}

TEST(ObstacleHit, SecondCountedHitEmptiesTheHealthAndOffersARevive) {
    LevelBed bed;
    // The first hit and its reset are needed to raise ishit, otherwise the second touch would not
    // count.
    bed.hitObstacle();
    bed.gm().Buttons("Resume");
    bed.seconds(1.3);
    ASSERT_TRUE(game::fail::ishit);
    ASSERT_EQ(bed.rt.timeScale(), 1);

    bed.hitObstacle();
    EXPECT_EQ(game::GameManager::count, 2);
    EXPECT_EQ(bed.rt.timeScale(), 1);  // this obstacle has already failed the level once
    EXPECT_TRUE(log::contains("revive"));
    EXPECT_FLOAT_EQ(bed.health(), 0.5f);
    EXPECT_FALSE(bed.level.controls->activeSelf());
    EXPECT_TRUE(bed.body().isKinematic());
    // Time keeps running after this hit, so the delayed revive panel can come up; the game then
    // stands still.
    bed.seconds(1.6);
    EXPECT_TRUE(bed.gm().RevivePanal->activeSelf());
    EXPECT_EQ(bed.rt.timeScale(), 0);
    EXPECT_TRUE(game::fail::ishit);
}

TEST(ObstacleHit, TouchWhileNotCountingStopsTheTrailAndPlaysTheCrash) {
    LevelBed bed;
    bed.hitObstacle();
    bed.gm().Buttons("Resume");
    bed.seconds(0.5);  // resetplayer still pending: the next touch does not count
    ASSERT_FALSE(game::fail::ishit);
    // Dropped so that a resetplayer pending at the end can only come from the new touch.
    bed.level.obstacleFail->cancelCall("resetplayer");

    bed.trail().emitting = true;
    bed.gm().audio->clip = audio::clip("engine", 10);
    bed.gm().audio->play();
    // Cleared so that the single "crash" counted below belongs to this touch.
    audio::AudioSystem::current().clearRecord();
    bed.hitObstacle();
    EXPECT_EQ(game::GameManager::count, 1);
    EXPECT_FLOAT_EQ(bed.health(), 0.5f);
    EXPECT_FALSE(bed.trail().emitting);
    EXPECT_EQ(audio::AudioSystem::current().countPlayed("crash"), 1u);
    // Count 1 and health 0.5: the reset is scheduled again.
    EXPECT_TRUE(bed.level.obstacleFail->isCallPending("resetplayer"));
}

TEST(VehicleHits, NoChancesFailsTheLevelASecondAfterTheFirstHit) {
    LevelBed bed({.totalCollisionChances = 0});
    game::BikeCollisionStatus& status = *bed.level.bicycle.collisionStatus;
    bed.touch(status, bed.car());
    // The hit takes the chances from 0 to -1; panel 4 comes at once, the failure a second later.
    EXPECT_EQ(game::RidingProbe::currentChance(status), -1);
    EXPECT_TRUE(bed.panel(4));
    EXPECT_EQ(bed.rt.timeScale(), 1);
    bed.seconds(0.5);
    bed.touch(status, bed.car());  // within the grace period: no second failure
    // This is 1.02 s after the first hit. A failure started by the second touch would be due at
    // 1.5 s, which the run after Resume covers.
    bed.seconds(0.52);
    EXPECT_TRUE(bed.panel(1));
    EXPECT_EQ(bed.rt.timeScale(), 0);
    EXPECT_EQ(log::count("LevelFailed"), 1u);
    bed.gm().Buttons("Resume");
    bed.seconds(1.5);
    EXPECT_EQ(log::count("LevelFailed"), 1u);
}

TEST(VehicleHits, HitsDuringTheGracePeriodCountOnce) {
    LevelBed bed({.totalCollisionChances = 3});
    game::BikeCollisionStatus& status = *bed.level.bicycle.collisionStatus;
    auto text = [&] { return bed.gm().CoillisionText->text; };
    bed.touch(status, bed.car());
    EXPECT_EQ(text(), ":2 / 3");
    // canCollide reads true while further hits are being ignored.
    EXPECT_TRUE(game::RidingProbe::canCollide(status));
    bed.seconds(1);
    // Blanked so that the same text coming back proves a refresh.
    bed.gm().CoillisionText->text = "";
    bed.touch(status, bed.car());
    EXPECT_EQ(text(), ":2 / 3");  // not counted, still refreshed
    // Now 2.1 s after the counted hit, the grace period is over; the ignored hit at 1 s did not
    // prolong it.
    bed.seconds(1.1);
    bed.touch(status, bed.car());
    EXPECT_EQ(text(), ":1 / 3");
    // Only vehicles tagged "UseableCars" count.
    SceneObject* wall = bed.rt.create("wall");
    // The grace period has to run out first, or the wall could be ignored for the wrong reason.
    bed.seconds(2.1);
    bed.touch(status, *wall);
    EXPECT_EQ(game::RidingProbe::currentChance(status), 1);
}

TEST(RampJump, FrontWheelReturnsSoonerInTheSceneOfIndexFour) {
    struct Case {
        int sceneIndex;
        // Seconds after the trigger at which the front wheel's collider must still be off, and be
        // on again.
        float stillOff, backOn;
    };
    for (Case c : {Case{4, 0.2f, 0.3f}, Case{6, 0.45f, 0.55f}}) {
        LevelBed bed({.obstacleZ = 0}, c.sceneIndex);
        bed.seconds(1);
        game::CollisionManager& jumps = *bed.level.bicycle.collisionManager;
        SceneObject* lip = bed.rt.create("ramp lip");
        lip->tag = "power";
        auto* trigger = lip->add<BoxCollider>();
        trigger->isTrigger = true;
        const float vz = bed.body().velocity().z;
        jumps.onTriggerEnter(*trigger);
        bed.frames(1);
        EXPECT_TRUE(jumps.isjump);
        EXPECT_FALSE(jumps.isforce);
        EXPECT_TRUE(log::contains("jump force"));
        bed.frames(1);  // the force acts in the next physics step
        EXPECT_GT(bed.body().velocity().z - vz, 4) << "launched forward";
        // Two frames, 0.04 s, have passed since the trigger, so the checks fall at stillOff and
        // backOn themselves.
        bed.seconds(c.stillOff - 0.04);
        EXPECT_FALSE(bed.bike().coll_frontWheel->enabled()) << c.sceneIndex;
        bed.seconds(c.backOn - c.stillOff);
        EXPECT_TRUE(bed.bike().coll_frontWheel->enabled()) << c.sceneIndex;
        bed.seconds(2);
        EXPECT_FALSE(jumps.isjump);
        EXPECT_TRUE(jumps.isforce);
    }
}

TEST(ClosePass, BonusOnlyAboveThirtyAndOncePerHalfSecond) {
    LevelBed bed({.obstacleZ = 0});
    bed.seconds(0.5);
    bed.bike().setEnabled(false);  // hold playerSpeed where the test puts it
    SceneObject* post = bed.rt.create("post");
    post->setPosition(bed.level.bicycle.root->position() + Vec3{-3, 0, 0});
    auto* status = post->add<game::CollisionStatus>();
    bed.frames(1);
    ui::Text& popUp = *bed.gm().ScoreUpdate;

    // Exactly 30 earns nothing. The pending DisbaleObject shows that the post did see the rider,
    // so it is the speed that withholds the bonus.
    bed.bike().playerSpeed = 30;
    bed.frames(1);
    EXPECT_FALSE(popUp.object()->activeSelf());
    EXPECT_EQ(bed.gm().score, 0);
    EXPECT_TRUE(status->isCallPending("DisbaleObject"));

    bed.bike().playerSpeed = 31;
    bed.frames(1);
    EXPECT_TRUE(popUp.object()->activeSelf());
    EXPECT_EQ(popUp.text, "10 + ");
    EXPECT_EQ(bed.gm().score, 10);
    bed.frames(10);
    EXPECT_EQ(bed.gm().score, 10);  // cooling down
    // About 0.6 s after the first bonus: past the half-second pause once but not twice, so the
    // score is 20 and not 30.
    bed.seconds(0.4);
    EXPECT_EQ(bed.gm().score, 20);

    // Out of range: the pop-up goes a second after the last sighting.
    post->setPosition(post->position() + Vec3{-10, 0, 0});
    bed.seconds(1.05);
    EXPECT_FALSE(popUp.object()->activeSelf());
}

// Posts skip their rays while the rider is out of their reach: a post sees
// the rider exactly where its own two rays would, all around the bicycle.
TEST(ClosePass, SeesTheRiderWhereverItsRaysDo) {
    LevelBed bed({.obstacleZ = 0});
    bed.seconds(0.5);
    bed.rt.setTimeScale(0);  // the bicycle stands still while the post moves about it
    SceneObject* post = bed.rt.create("post");
    auto* status = post->add<game::CollisionStatus>();
    bed.frames(1);
    const Vec3 at = bed.level.bicycle.root->position();
    int seen = 0, looked = 0;
    for (float y = 0.1f; y < 2.5f; y += 0.6f)
        for (float dz = -3; dz <= 3; dz += 0.75f)
            for (float dx = -8; dx <= 8; dx += 0.25f) {
                post->setPosition({at.x + dx, y, at.z + dz});
                bool expected = false;
                // The nearest hit decides: a ray that meets something else first, or a rider
                // beyond Range, counts as not seen.
                for (Vec3 dir : {post->right(), -post->right()}) {
                    RaycastHit hit;
                    expected = expected || (physics::raycast(post->position(), dir, hit, status->Range) &&
                                            hit.collider->object()->compareTag("Player"));
                }
                // With time stopped the call would stay pending from one position to the next, so
                // it is cleared each time; afterwards it can only mean a sighting in this frame.
                status->cancelCall("DisbaleObject");
                bed.frames(1);
                ASSERT_EQ(status->isCallPending("DisbaleObject"), expected) << "post at dx " << dx << " y " << y
                                                                            << " dz " << dz;
                seen += expected;
                ++looked;
            }
    // Guards against an empty proof: a sweep that saw the rider almost nowhere, or at most
    // positions, would say little about the skipped rays.
    EXPECT_GT(seen, 20);
    EXPECT_LT(seen, looked / 2);
}

}  // namespace
}  // namespace vr::riding_test
