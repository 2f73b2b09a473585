// Light in the picture: the rider and bicycle ground themselves with a shadow
// of their own shape (a tyre darkens the road, the hole inside the wheel does
// not), and the effects the renderer starts draw something.
#include "offscreen.hpp"

#include "platform/visual/visual.hpp"

namespace vr::render::testing {
namespace {

class LightShot : public OffscreenTest {
protected:
    // Where the sun puts the shadow of a world point on the ground at y = 0, in pixels.
    Vec2 shadowOf(Vec3 p) {
        Vec3 sun = rt_->find("Directional Light")->forward();
        Vec3 onGround = p + sun * (p.y / -sun.y);
        const CameraView& v = renderer_->scene().views().front();
        auto c = v.viewProj.transform4(onGround);
        return {v.viewport.x + (c[0] / c[3] * 0.5f + 0.5f) * v.viewport.width,
                v.viewport.y + (c[1] / c[3] * 0.5f + 0.5f) * v.viewport.height};
    }
    static float at(const Picture& p, Vec2 px) { return brightness(p.mean({px.x - 1, px.y - 1, 3, 3})); }
    void castShadows(bool on) {
        std::vector<visual::MeshRenderer*> parts;
        rt_->find("showcase_bike")->getAllInChildren(parts, true);
        for (visual::MeshRenderer* mr : parts) mr->castShadows = on;
    }
};

TEST_F(LightShot, TheBicycleCastsItsOwnShapeOnTheRoad) {
    ASSERT_TRUE(load("Render Showcase"));
    Picture lit = shoot();
    lit.save("light_shadow");
    // The front wheel: a ring of radius 0.31 about its hub, 0.36 up at z = 0.55.
    Vec2 tyre = shadowOf({0, 0.36f + 0.31f, 0.55f});
    Vec2 hole = shadowOf({0, 0.36f + 0.17f, 0.55f});
    Vec2 helmet = shadowOf({0, 1.74f, 0.19f});
    castShadows(false);
    Picture bare = shoot();
    EXPECT_LT(at(lit, tyre), at(bare, tyre) * 0.8f) << "the tyre's shadow lies on the road";
    EXPECT_LT(at(lit, helmet), at(bare, helmet) * 0.8f) << "so does the rider's";
    EXPECT_GT(at(lit, hole), at(bare, hole) * 0.93f) << "light passes through the wheel: not a blob";
}

// The bomb's blast is the renderer's own: touching one must light up the picture there.
TEST_F(LightShot, ABombTouchedBlowsUpInThePicture) {
    ASSERT_TRUE(load("Render Showcase"));
    SceneObject* bomb = rt_->create("Bomb");
    bomb->tag = "bomb";
    bomb->setPosition({0, 0.6f, 30});
    Picture before = shoot();
    const CameraView& v = renderer_->scene().views().front();
    const Vec3 at{0.3f, 0.6f, 0.4f};  // on the bicycle
    auto c = v.viewProj.transform4(at);
    Vec2 px{v.viewport.x + (c[0] / c[3] * 0.5f + 0.5f) * v.viewport.width, v.viewport.y + (c[1] / c[3] * 0.5f + 0.5f) * v.viewport.height};
    bomb->setPosition(at);
    for (int i = 0; i < 4; ++i) shoot();
    Picture blast = shoot();
    blast.save("light_blast");
    Rgb was = before.mean({px.x - 20, px.y - 20, 40, 40}), now = blast.mean({px.x - 20, px.y - 20, 40, 40});
    EXPECT_GT(brightness(now), brightness(was) + 0.25f) << "a flash where the bomb was";
    EXPECT_GT(now.r, now.b + 0.1f) << "fire, warm";
}

}  // namespace
}  // namespace vr::render::testing
