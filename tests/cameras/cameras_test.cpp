// The follow, orbit, transition and effect cameras, driven by the runtime's
// own frame loop (physics steps, frames, after-frame calls) and real input.
#include <gtest/gtest.h>

#include <cmath>

#include "content/prefabs/camera_rigs.hpp"
#include "game/cameras/follow_cameras.hpp"
#include "game/cameras/orbit_cameras.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/layers.hpp"
#include "platform/services.hpp"

namespace vr::game {
namespace {

// Builds small scenes in a runtime, steps them for a set number of frames or seconds, and checks
// where the cameras end up and which way they face. The fixture installs the services and its at()
// helper places riders, mounts, targets and cameras; a test then adds a behaviour, sets its fields
// and advances the clock. The last test takes ready-wired rigs from buildCameraRigs instead. Frame
// length matters: a 0.02 s frame carries one physics step and a 0.1 s frame five, so changing it
// changes how far some of the cameras move. Expected values are worked out from offsets and rates,
// so a changed default in a camera shows up here as a changed number.
void expectNear(Vec3 got, Vec3 want, float tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// googletest constructs a new fixture for each test, so rt starts without the objects of the test
// before. The log, the random generator and class-wide members such as CameraOrbit::isDrag live
// outside rt; SetUp resets the first two itself.
class Cameras : public ::testing::Test {
protected:
    void SetUp() override {
        log::clear();
        // A fixed seed makes draws from this generator the same from run to run, so a failure can
        // be reproduced.
        random::seed(7);
        installServices(rt);
    }
    // Angles are in degrees, in x, y, z order: {0, 90, 0} turns the object to face +x.
    SceneObject* at(const std::string& name, Vec3 p, Vec3 euler = {}) {
        SceneObject* o = rt.create(name);
        o->setPositionAndRotation(p, Quat::euler(euler));
        return o;
    }
    input::Input& in() { return input::Input::of(rt); }

    Runtime rt;
};

// ---------------------------------------------------------------- SmoothFollow

TEST_F(Cameras, SmoothFollowCyclesItsViewsAndEasesOnlySideways) {
    SceneObject* rider = at("rigid_bike", {0, 0, 0});
    rider->tag = "Player";
    SceneObject* mount = at("CamMount", {4, 2, 10});
    SceneObject* cam = at("Camera", {0, 0, 0});
    auto* f = cam->add<SmoothFollow>();
    f->hoodCam = mount;
    f->_cameraOffset = {0, 1, -1};

    // The rider is looked up by the behaviour, not handed over by the test: after five frames
    // there is still no target, after ten there is. Shortening either run moves the checks off
    // that boundary.
    rt.runFrames(5, 0.02);  // before the rider is found nothing moves
    EXPECT_EQ(cam->position(), Vec3::zero());
    rt.runFrames(5, 0.02);
    EXPECT_EQ(SmoothFollow::target.get(), rider);
    expectNear(cam->eulerAngles(), {15, 0, 0}, 1e-3f);
    const float x0 = cam->position().x;
    EXPECT_GT(x0, 0);
    rt.frame(0.02);
    // One 0.02 s frame at rate 0.5 closes 1% of the gap to the mount's x of 4. The other two axes
    // jump straight to mount plus offset: 2 + 1 = 3 in y and 10 - 1 = 9 in z.
    EXPECT_NEAR(cam->position().x, x0 + (4 - x0) * 0.5f * 0.02f, 1e-5f);  // x eases
    EXPECT_FLOAT_EQ(cam->position().y, 3);  // y and z are locked to the mount
    EXPECT_FLOAT_EQ(cam->position().z, 9);

    struct Step { int view; float topDistance, topHeight; };
    // Starting from view 0, four changes go 1, 2, 0, 1, which proves the wrap and leaves view 1
    // current. The call after the loop relies on that to reach view 2.
    for (Step s : {Step{1, 7, 3}, Step{2, 7, 3}, Step{0, 10, 4}, Step{1, 7, 3}}) {
        f->ChangeCamera();
        EXPECT_EQ(f->view(), s.view);
        EXPECT_EQ(f->topDistance, s.topDistance);
        EXPECT_EQ(f->topHeight, s.topHeight);
    }
    f->ChangeCamera();  // view 2 holds the camera where it is
    // The mount moves while the camera is held, so a camera that still followed would be caught.
    // Back in view 0 it catches up at once in z: 30 - 1 = 29.
    mount->setPosition({4, 6, 30});
    const Vec3 held = cam->position();
    rt.runFrames(5, 0.02);
    EXPECT_EQ(cam->position(), held);
    f->ChangeCamera();
    rt.frame(0.02);
    EXPECT_FLOAT_EQ(cam->position().z, 29);
}

TEST_F(Cameras, SmoothFollowTunnelLowersThenRestoresTheViewAndLocksCycling) {
    SceneObject* cam = at("Camera", {});
    auto* f = cam->add<SmoothFollow>();
    f->hoodCam = cam;
    rt.frame(1.0 / 60);
    f->topHeight = 4;
    f->tunnelEnterCamera();
    rt.runSeconds(1);
    EXPECT_TRUE(f->isTunnelCam);
    // One second less the delay leaves 0.8 s of lowering, so the height is about 4 - 0.64 = 3.36.
    // The tolerance covers the repeated call landing a step early or late.
    EXPECT_NEAR(f->topHeight, 4 - 0.8f * 0.8f, 0.03f);  // 0.8 a second after a 0.2 s delay
    f->ChangeCamera();
    EXPECT_EQ(f->view(), 0);  // locked in the tunnel

    f->tunnelExitCamera();
    // Leaving must cancel the lowering call at once; if it stayed pending it would pull the height
    // down while the other call raises it.
    EXPECT_FALSE(f->isCallPending("cameraDampingNear"));
    rt.runSeconds(5);
    EXPECT_FALSE(f->isTunnelCam);
    // The restoring call has to end by itself once the view is back at 10 and 4, the same values
    // the cycle gives for view 0.
    EXPECT_FALSE(f->isCallPending("cameraDampingFar"));
    EXPECT_EQ(f->topDistance, 10);
    EXPECT_EQ(f->topHeight, 4);
    f->ChangeCamera();
    EXPECT_EQ(f->view(), 1);
}

// ---------------------------------------------------------------- camFollow

TEST_F(Cameras, CamFollowSitsBehindItsTargetAndPullsInOnlyForMaskedLayers) {
    // Target yaw 0 + back angle 270: the camera ends up facing -x, sitting on +x.
    SceneObject* wall = at("Wall", {2, 0, 0});
    wall->layer = 8;
    wall->add<BoxCollider>()->size = {0.2f, 20, 20};
    // The wall is 0.2 thick around x = 2, so its near face is at x = 1.9. The line to the camera
    // rises at 20 degrees, which makes the distance along it 1.9 / cos 20, about 2.02: shorter
    // than the rider's 3, longer than the bone's 0.75.
    const float wallHit = 1.9f / std::cos(20 * kDeg2Rad);

    struct Case { const char* target; int mask; Vec3 lift; float dist; };
    for (Case c : {Case{"rigid_bike", 0, {0, 3, 0}, 3},                // empty mask: never pulled in
                   Case{"rigid_bike", 1 << 8, {0, 3, 0}, wallHit},     // the wall is in the way
                   Case{"Bip01 Pelvis", 0, {0, 0.25f, 0}, 0.75f},      // a bone: close above it
                   Case{"Bip01 Pelvis", 1 << 8, {0, 0.25f, 0}, 0.75f}}) {  // the wall is farther
        SCOPED_TRACE(std::string(c.target) + " mask " + std::to_string(c.mask));
        SceneObject* t = at(c.target, {0, 0, 0});
        SceneObject* cam = at("FollowCam", {});
        auto* f = cam->add<camFollow>();
        f->target = t;
        f->lineOfSightMask = c.mask;
        rt.runSeconds(3);
        EXPECT_NEAR(cam->eulerAngles().y, 270, 0.5f);
        EXPECT_NEAR(cam->eulerAngles().x, 20, 1e-3f);
        // Facing yaw 270 means looking along -x, so the camera's back direction points to +x and
        // up. The expected place is the lifted target plus that direction times the distance.
        const Vec3 dir = cam->rotation() * Vec3::back();
        expectNear(cam->position(), t->position() + c.lift + dir * c.dist, 0.01f);
        rt.destroy(t);
        rt.destroy(cam);
        rt.frame(1.0 / 60);
    }
}

// ---------------------------------------------------------------- CameraController, chase cameras

TEST_F(Cameras, CameraControllerClosesAFifthOfTheGapUnlessAlreadyOverThePlayer) {
    struct Case { Vec3 cam, player, after; };
    for (Case c : {Case{{0, 0, 0}, {10, 5, 20}, {2, 1, 4}},
                   Case{{3, 4, 0}, {3, 4, 50}, {3, 4, 0}}}) {  // same x and y: z is left alone
        SceneObject* player = at("Player", c.player);
        SceneObject* cam = at("Cam", c.cam);
        cam->add<CameraController>()->playerObject = player;
        const uint64_t steps = rt.physicsStepCount();
        rt.frame(0.02);
        // Guards the number below: the move is per physics step, so a fifth of the gap is right
        // only if the frame ran exactly one.
        ASSERT_EQ(rt.physicsStepCount(), steps + 1);
        expectNear(cam->position(), c.after, 1e-4f);
        rt.destroy(player);
        rt.destroy(cam);
    }
}

// The high camera's place is the rider minus the offset: (1, 0, 10) - (0, -3, 6) = (1, 3, 4). The
// side camera sits 5 units out along its unit offset and looks back at the rider. The long run
// lets the easing die out to within 0.001.
TEST_F(Cameras, ChaseCamerasSettleOnTheirOffsets) {
    SceneObject* rider = at("rigid_bike", {1, 0, 10});
    SceneObject* high = at("High", {});
    auto* pf = high->add<PlayerFollow>();
    pf->PlayerTransform = rider;
    pf->_cameraOffset = {0, -3, 6};  // subtracted: 3 above, 6 behind
    SceneObject* side = at("Side", {});
    auto* cc = side->add<CharacterCamera>();
    cc->target = rider;
    cc->Smooth = 0.3f;
    cc->offsetRotate = Vec3(1, 1, 0).normalized();
    rt.runSeconds(20, 10);
    expectNear(high->position(), {1, 3, 4}, 1e-3f);
    expectNear(side->position(), rider->position() + cc->offsetRotate * 5, 1e-3f);
    expectNear(side->forward(), (rider->position() - side->position()).normalized(), 1e-3f);
    EXPECT_EQ(CharacterCamera::Instance(), cc);
}

TEST_F(Cameras, SmoothFollowBBShakesAroundItsRestAndFreezesWhilePaused) {
    SceneObject* helper = at("CamHelper", {0, 0, 50});
    SceneObject* rig = at("Rig", {});
    SceneObject* cam = rt.create("Shaker", rig);
    cam->setLocalPosition({1, 2, 3});
    auto* bb = rig->add<SmoothFollowBB>();
    bb->camTransform = cam;
    bb->shakeDuration = 0.5f;
    rt.frame(1.0 / 60);
    // The test never sets a target; the behaviour picks the object named CamHelper.
    EXPECT_EQ(bb->target.get(), helper);
    const Vec3 p = cam->localPosition();
    EXPECT_LE(std::hypot(p.x - 1, 0.0f), 1.0f);
    EXPECT_LE(std::fabs(p.y - 2), 1.0f);
    EXPECT_EQ(p.z, 3);
    EXPECT_TRUE(bb->isShakeAllow);

    rt.setTimeScale(0);
    // At time scale 0 frames still run, but the shake's remaining time must not fall. Afterwards
    // one second is more than the 0.5 s it had, so the shake ends and the camera returns exactly
    // to its rest position.
    const float left = bb->shakeDuration;
    rt.runFrames(10);
    EXPECT_EQ(bb->shakeDuration, left);
    rt.setTimeScale(1);
    rt.runSeconds(1);
    EXPECT_FALSE(bb->isShakeAllow);
    EXPECT_EQ(cam->localPosition(), Vec3(1, 2, 3));
    expectNear(rig->forward(), Vec3::forward(), 1e-4f);
}

// ---------------------------------------------------------------- CameraOrbit

TEST_F(Cameras, ClampAngleWrapsOnceThenClamps) {
    // 370 wraps to 10 and stays; -400 wraps to -40 and is then clamped to -20; 100 needs no wrap
    // and is cut to 80.
    struct Case { float angle, want; };
    for (Case c : {Case{370, 10}, Case{-400, -20}, Case{45, 45}, Case{100, 80}, Case{-30, -20}})
        EXPECT_EQ(CameraOrbit::ClampAngle(c.angle, -20, 80), c.want) << c.angle;
}

TEST_F(Cameras, OrbitDragEndsAtReleaseUnlessItMovedFivePixelsBothWays) {
    SceneObject* t = at("Target", {0, 0, 0});
    SceneObject* cam = at("Orbit", {}, {10, 0, 0});
    auto* orbit = cam->add<CameraOrbit>();
    orbit->target = t;
    rt.frame(1.0 / 60);
    expectNear(cam->position(), Quat::euler(10, 0, 0) * Vec3(0, 0, -10), 1e-3f);

    struct Case { bool mobile; Vec2 travel; bool dragAfterRelease; };
    // A travel of {40, 3} is long in x but under five pixels in y, so the drag ends on the release
    // frame. {40, 30} passes in both and lingers. Each kind is tried with mouse and with touch.
    for (Case c : {Case{false, {40, 3}, false}, Case{false, {40, 30}, true},
                   Case{true, {3, 40}, false}, Case{true, {40, 30}, true}}) {
        SCOPED_TRACE(testing::Message() << (c.mobile ? "touch " : "mouse ") << c.travel.x << "," << c.travel.y);
        in().setMobilePlatform(c.mobile);
        const Vec2 from{500, 500};
        in().pointerDown(from);
        rt.frame(1.0 / 60);
        EXPECT_TRUE(CameraOrbit::isMousePressed);
        in().pointerMove(from + c.travel * 0.5f);
        rt.frame(1.0 / 60);
        EXPECT_TRUE(CameraOrbit::isDrag);
        in().pointerUp(from + c.travel);
        rt.frame(1.0 / 60);
        EXPECT_FALSE(CameraOrbit::isMousePressed);
        EXPECT_EQ(CameraOrbit::isDrag, c.dragAfterRelease);
        rt.frame(1.0 / 60);  // the first count comes 0.02 s after release and ends it
        EXPECT_EQ(CameraOrbit::isDrag, c.dragAfterRelease);
        // Frames are about 0.017 s, so the first one after release falls short of 0.02 s and the
        // second, at about 0.033 s, passes it.
        rt.frame(1.0 / 60);
        EXPECT_FALSE(CameraOrbit::isDrag);
    }

    // Left alone it turns by itself; a second finger cancels a drag.
    orbit->rotationSpeed = 1;
    const float yaw = orbit->yaw();
    rt.frame(0.1);
    // At speed 1 a 0.1 s frame turns it 0.1 * 250 * 0.02 = 0.5 degrees. The platform is still
    // mobile from the last case, so the pointers below count as fingers 0 and 1.
    EXPECT_NEAR(orbit->yaw() - yaw, 0.1f * 250 * 0.02f, 1e-3f);
    in().pointerDown({100, 100}, 0);
    rt.frame(1.0 / 60);
    in().pointerMove({150, 150}, 0);
    rt.frame(1.0 / 60);
    ASSERT_TRUE(CameraOrbit::isDrag);
    in().pointerDown({300, 300}, 1);
    rt.frame(1.0 / 60);
    EXPECT_FALSE(CameraOrbit::isDrag);
}

// ---------------------------------------------------------------- transitions and movers

TEST_F(Cameras, LerpCamMainCreepsAThirdOfTheWayOverSeventySeconds) {
    SceneObject* from = at("Start", {0, 0, 0});
    SceneObject* to = at("Goal", {30, 0, 0}, {0, 90, 0});
    SceneObject* cam = at("FlyCam", {});
    auto* l = cam->add<lerp_cam_main>();
    l->initialPos = from;
    l->target = {to};
    l->lerpCam = cam;
    // The sequence is still running at 69 s and gone at 70.5 s, which brackets its length. It
    // stops a third of the way along: x = 10 of 30, and 30 of the 90 degrees.
    rt.runSeconds(69);
    EXPECT_EQ(rt.sequenceCount(), 1u);
    rt.runSeconds(1.5);
    EXPECT_EQ(rt.sequenceCount(), 0u);
    EXPECT_FALSE(lerp_cam_main::isLerp);
    EXPECT_NEAR(cam->position().x, 30 * 20.0f / 60, 0.05f);
    EXPECT_NEAR(Quat::angle(cam->rotation(), Quat::identity()), 30, 1.5f);
}

TEST_F(Cameras, MoveWalksThePathThenParksAtTheFirstPoint) {
    SceneObject* o = at("Walker", {0, 0, 0});
    auto* m = o->add<Move>();
    m->points = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
    m->orients = {{0, 0, 0}, {0, 90, 0}, {0, 180, 0}};
    m->accuracy = 0.01f;
    rt.runFrames(1200);
    EXPECT_EQ(m->pointIndex(), 2);  // reached the third point, now heading back
    rt.runFrames(2000);
    // The index stays at 2 on the way back and after parking, so only the position and rotation
    // below show that the walk has ended.
    EXPECT_EQ(m->pointIndex(), 2);
    expectNear(o->position(), {0, 0, 0}, 0.1f);
    EXPECT_LT(Quat::angle(o->rotation(), Quat::identity()), 2.0f);
}

TEST_F(Cameras, CameraShakeJittersAroundTheOriginInXAndY) {
    // Placed away from the origin on purpose: x and y must land within 0.05 of zero, not of 5 and
    // 3, while z keeps its 7.
    SceneObject* cam = at("ShakeCam", {5, 3, 7});
    cam->add<CameraShake>()->Effect = true;
    for (int i = 0; i < 20; ++i) {
        rt.frame(1.0 / 60);
        const Vec3 p = cam->position();
        ASSERT_LE(std::fabs(p.x), 0.05f);
        ASSERT_LE(std::fabs(p.y), 0.05f);
        ASSERT_EQ(p.z, 7);
    }
}

TEST_F(Cameras, SmallMoversLookTrackAndAdvance) {
    SceneObject* t = at("Target", {0, 0, 10});
    SceneObject* looker = at("Looker", {0, 0, 0});
    looker->add<LooK_At>()->target = t;
    SceneObject* mover = at("Mover", {0, 0, 0}, {0, 90, 0});
    mover->add<moveForward>();
    SceneObject* hero = at("Hero", {0, 5, 0});
    auto* h = hero->add<heroCamera>();
    h->heroShip = t;
    h->objectToFollow = t;
    h->_cameraOffset = {0, 0.1f, 0};
    t->setPosition({4, 0, 10});
    rt.runFrames(10, 0.1);  // 10 frames of 5 physics steps
    expectNear(looker->forward(), Vec3(4, 0, 10).normalized(), 1e-3f);
    expectNear(mover->position(), {10, 0, 0}, 1e-3f);
    // A quarter of the gap closes per frame, not per physics step: after ten frames 0.75^10, about
    // 0.056, is left, so x is near 3.77. Likewise y gains 0.1 ten times, from 5 to 6.
    EXPECT_NEAR(hero->position().x, 4 * (1 - std::pow(0.75f, 10.0f)), 1e-3f);  // x eases only
    EXPECT_NEAR(hero->position().y, 6, 1e-3f);  // the offset adds every frame
}

// ---------------------------------------------------------------- the scenes' rigs

TEST_F(Cameras, RigsFollowTheBicycleAndKeepTheFinishCamerasOff) {
    SceneObject* bike = at("rigid_bike", {0, 1, 0});
    bike->tag = "Player";
    const content::CameraRigs rigs = content::buildCameraRigs(rt, *bike);
    for (SceneObject* f : rigs.finish) EXPECT_FALSE(f->activeSelf());
    EXPECT_FALSE(rigs.inner->activeSelf());
    EXPECT_EQ(rigs.finish[1]->parent(), rigs.outer);
    EXPECT_EQ(rt.find("Camera"), rigs.outer);

    // Ten frames of 0.02 s give the outer camera time to find the tagged bicycle before it is
    // moved.
    rt.runSeconds(0.2, 50);
    bike->setPosition({0, 1, 40});
    rt.runSeconds(0.1, 50);
    EXPECT_FLOAT_EQ(rigs.outer->position().z, rigs.mount->position().z);
    EXPECT_FLOAT_EQ(rigs.outer->position().y, rigs.mount->position().y);

    rigs.finish[2]->setActive(true);
    rt.runSeconds(0.5);
    EXPECT_NEAR(Vec3::distance(rigs.finish[2]->position(), bike->position()), 7, 1e-3f);
    // Taken off the outer rig first, since a child would be carried along by its parent's moves.
    rigs.finish[1]->setParent(nullptr);
    rigs.finish[1]->setActive(true);
    rt.frame(1.0 / 60);
    expectNear(rigs.finish[1]->forward(), (bike->position() - rigs.finish[1]->position()).normalized(), 1e-3f);
}

}  // namespace
}  // namespace vr::game
