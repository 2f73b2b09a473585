// Screenshots of the game's own scenes: what the picture must hold, from the
// scene and UI model, not byte comparisons.
#include "offscreen.hpp"

#include <cmath>

#include "content/autopilot.hpp"
#include "game/core/keys.hpp"
#include "game/levels/finish_point.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/ui/ui.hpp"
#include "platform/visual/visual.hpp"
#include "render/texture_gen.hpp"

namespace vr::render::testing {
namespace {

class GameShot : public OffscreenTest {
protected:
    void TearDown() override {
        if (rt_) content::setAutopilotRiding(*rt_, false);
        OffscreenTest::TearDown();
    }
    bool active(const std::string& name) { return rt_->find(name) != nullptr; }
    void click(const std::string& name) {
        SceneObject* o = rt_->find(name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(o->get<ui::Button>()->click()) << name;
    }
    // Declines a reward offer when one is open.
    void declineOffer() {
        if (active("RewardOfferPanel")) click("No Thanks");
    }
    // A level or endless run as the menu starts it, past the start offer, ridden by the autopilot.
    bool startRun(const std::string& family, int level, const std::string& scene) {
        ProgressStore& store = ProgressStore::instance();
        store.setString(keys::Mode, family);
        store.setInt(keys::Levels, level);
        store.setInt(keys::Unlocklevels, std::max(level, 4));
        store.setInt("initial1", 1);  // the steering tutorial was seen
        if (!load(scene, 2)) return false;
        fastForward(1);
        declineOffer();
        content::setAutopilotRiding(*rt_, true, [](const std::string&) {});
        fastForward(4, [&] { return active("RewardOfferPanel"); });
        declineOffer();
        return true;
    }
    // The sky where it belongs: the top of the picture shows the main camera's backdrop.
    void expectSky(const Picture& p) {
        visual::Camera* cam = visual::Camera::main();
        ASSERT_NE(cam, nullptr);
        Rgb top = p.meanFrac(0.42f, 0.93f, 0.58f, 0.99f);
        if (cam->clearFlags == visual::ClearFlags::SolidColor) {
            Color bg = cam->backgroundColor;
            EXPECT_NEAR(top.r, bg.r, 0.1f);
            EXPECT_NEAR(top.g, bg.g, 0.1f);
            EXPECT_NEAR(top.b, bg.b, 0.1f);
        } else {
            EXPECT_TRUE(isSkyBlue(top)) << top.r << " " << top.g << " " << top.b;
        }
    }
    // The road where it belongs: a point of road ahead of the bicycle, seen
    // through the camera, has the road's colour (its material times its texture).
    void expectRoadAhead(const Picture& p, SceneObject& bike, float distance = 8) {
        const auto& views = renderer_->scene().views();
        ASSERT_FALSE(views.empty());
        // Beside the rider's line, so the rider does not hide it.
        Vec3 ahead = bike.position() + Vec3{1.5f, 0, distance};
        const visual::MeshRenderer* road = nullptr;
        float top = -1e9f;
        for (visual::MeshRenderer* m : rt_->findBehaviours<visual::MeshRenderer>()) {
            if (!m->isVisible() || m->object()->root() == bike.root()) continue;
            Bounds b = m->bounds();
            if (std::fabs(ahead.x - b.center.x) > b.extents.x || std::fabs(ahead.z - b.center.z) > b.extents.z) continue;
            if (b.max().y <= ahead.y && b.max().y > top) {
                top = b.max().y;
                road = m;
            }
        }
        ASSERT_NE(road, nullptr) << "no road under the bicycle's way";
        auto c = views[0].viewProj.transform4({ahead.x, top, ahead.z});
        ASSERT_GT(c[3], 0);
        float x = (c[0] / c[3] * 0.5f + 0.5f) * kWidth, y = (c[1] / c[3] * 0.5f + 0.5f) * kHeight;
        Rgb got = p.mean({x - 3, y - 3, 6, 6});
        Color want = road->sharedMaterial ? road->sharedMaterial->color : Color::white();
        if (road->sharedMaterial && !road->sharedMaterial->mainTexture.empty()) {
            Image tex = generateTexture(road->sharedMaterial->mainTexture);
            double sum[3] = {0, 0, 0};
            for (size_t i = 0; i < tex.rgba.size(); i += 4)
                for (int k = 0; k < 3; ++k) sum[k] += tex.rgba[i + static_cast<size_t>(k)] / 255.0;
            double n = static_cast<double>(tex.rgba.size() / 4);
            want = want * Color(static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n));
        }
        // Light and fog change the brightness, not what colour it is.
        float gs = got.r + got.g + got.b + 1e-3f, ws = want.r + want.g + want.b + 1e-3f;
        EXPECT_NEAR(got.r / gs, want.r / ws, 0.05f) << road->objectName();
        EXPECT_NEAR(got.g / gs, want.g / ws, 0.05f) << road->objectName();
        EXPECT_GT(gs / ws, 0.4f) << road->objectName();
        EXPECT_LT(gs / ws, 1.8f) << road->objectName();
    }
    // Buttons on top at their centre (nothing covers them) with an opaque plain or sprite image.
    std::vector<SceneObject*> visibleButtons() {
        std::vector<SceneObject*> out;
        ui::UiSystem& uis = ui::UiSystem::of(*rt_);
        for (ui::Button* b : rt_->findBehaviours<ui::Button>()) {
            auto* img = b->object()->get<ui::Image>();
            ui::RectTransform* r = b->object()->get<ui::RectTransform>();
            if (!img || !r || !b->isActiveAndEnabled() || img->drawColor().a < 0.99f) continue;
            if (uis.pointerTarget(r->screenRect().center()) == b->object()) out.push_back(b->object());
        }
        return out;
    }
};

TEST_F(GameShot, MainMenuDrawsEveryButtonWhereTheUiModelPutsIt) {
    ASSERT_TRUE(load("MainMenu", 30));
    Picture p = shoot();
    p.save("main_menu");
    EXPECT_GT(p.distinctColours(), 8) << "the picture is nearly blank";
    std::vector<SceneObject*> buttons = visibleButtons();
    ASSERT_GE(buttons.size(), 3u) << "the menu shows its buttons";
    for (SceneObject* b : buttons) {
        Rect r = b->get<ui::RectTransform>()->screenRect();
        EXPECT_TRUE(rectangleDrawnAt(p, r, 3)) << b->name;
        // The face takes the image's colour (a plain or lightly shaded sprite).
        Color want = b->get<ui::Image>()->drawColor();
        Rgb got = p.mean({r.x + 6, r.y + 4, 12, 4});
        EXPECT_NEAR(got.r, want.r, 0.12f) << b->name;
        EXPECT_NEAR(got.g, want.g, 0.12f) << b->name;
        EXPECT_NEAR(got.b, want.b, 0.12f) << b->name;
    }
}

}  // namespace
}  // namespace vr::render::testing

#include "game/offers/reward_offer_manager.hpp"

namespace vr::render::testing {
namespace {

TEST_F(GameShot, ALevelInPlayShowsSkyRoadAndTheHud) {
    if (!startRun("LevelsButton", 2, "LevelScene 2")) GTEST_SKIP() << "no level scenes in this build";
    SceneObject* bike = rt_->find("rigid_bike");
    ASSERT_NE(bike, nullptr);
    ASSERT_TRUE(active("HUD"));
    Picture p = shoot();
    p.save("level_play");
    EXPECT_GT(p.distinctColours(), 50);
    expectSky(p);
    expectRoadAhead(p, *bike);
    EXPECT_TRUE(rectangleDrawnAt(p, screenRectOf(*rt_, "PauseButton"), 3));
}

TEST_F(GameShot, ThePausePanelCoversThePausedLevel) {
    if (!startRun("LevelsButton", 2, "LevelScene 2")) GTEST_SKIP() << "no level scenes in this build";
    Rgb sky = shoot().meanFrac(0.4f, 0.8f, 0.6f, 0.86f);
    click("PauseButton");
    rt_->frame(1.0 / 60);
    ASSERT_TRUE(active("PausePanel"));
    EXPECT_EQ(rt_->timeScale(), 0);
    Picture p = shoot();
    p.save("level_pause");
    for (const char* b : {"ResumeButton", "PauseRestartButton", "PauseMenuButton"})
        EXPECT_TRUE(rectangleDrawnAt(p, screenRectOf(*rt_, b), 3)) << b;
    EXPECT_LT(brightness(p.meanFrac(0.4f, 0.8f, 0.6f, 0.86f)), brightness(sky) * 0.7f) << "the panel's backdrop darkens the level";
    EXPECT_EQ(ui::UiSystem::of(*rt_).pointerTarget(screenRectOf(*rt_, "PauseButton").center()), nullptr)
        << "the panel takes the pointer over the HUD's pause button";
}

TEST_F(GameShot, TheLevelCompletePanelFollowsTheFinish) {
    if (!startRun("LevelsButton", 2, "LevelScene 2")) GTEST_SKIP() << "no level scenes in this build";
    // Ride into the finish from a few metres before it.
    SceneObject* bike = rt_->find("rigid_bike");
    game::FinishPoint* finish = rt_->findBehaviour<game::FinishPoint>();
    ASSERT_TRUE(bike && finish);
    Vec3 f = finish->object()->position();
    bike->setPosition({f.x, bike->position().y, f.z - 4});
    bool shown = fastForward(20, [&] {
        declineOffer();
        return active("LevelCompletePanel");
    });
    ASSERT_TRUE(shown) << "the level-complete panel did not come";
    rt_->frame(1.0 / 60);
    Picture p = shoot();
    p.save("level_complete");
    for (const char* b : {"NextButton", "CompleteMenuButton", "CompleteRestartButton"})
        EXPECT_TRUE(rectangleDrawnAt(p, screenRectOf(*rt_, b), 3)) << b;
}

TEST_F(GameShot, AnEndlessRunShowsItsTraffic) {
    if (!startRun("EndlessTwoWay", 4, "Endless TwoWay")) GTEST_SKIP() << "no endless scenes in this build";
    fastForward(6, [&] { return active("RewardOfferPanel") || active("FailPanel"); });
    SceneObject* bike = rt_->find("rigid_bike");
    ASSERT_NE(bike, nullptr);
    Picture p = shoot();
    p.save("endless");
    expectSky(p);
    expectRoadAhead(p, *bike);
    // Vehicles in view are drawn in their paint.
    const auto& view = renderer_->scene().views().at(0);
    int seen = 0, checked = 0;
    for (SceneObject* car : rt_->findAllWithTag("UseableCars")) {
        auto* body = car->getInChildren<visual::MeshRenderer>();
        if (!body || !body->sharedMaterial) continue;
        Bounds b = body->bounds();
        auto c = view.viewProj.transform4(b.center);
        // In the picture and at least a few pixels across.
        if (c[3] <= 1 || std::fabs(c[0] / c[3]) > 0.8f || std::fabs(c[1] / c[3]) > 0.8f) continue;
        if (b.extents.x / c[3] * kHeight < 3) continue;
        float x = (c[0] / c[3] * 0.5f + 0.5f) * kWidth, y = (c[1] / c[3] * 0.5f + 0.5f) * kHeight;
        if (ui::UiSystem::of(*rt_).raycastAll({x, y}).size()) continue;  // under the HUD
        ++checked;
        Rgb got = p.mean({x - 1, y - 1, 2, 2});
        Color want = body->sharedMaterial->color;
        float gs = got.r + got.g + got.b + 1e-3f, ws = want.r + want.g + want.b + 1e-3f;
        if (std::fabs(got.r / gs - want.r / ws) < 0.08f && std::fabs(got.b / gs - want.b / ws) < 0.08f) ++seen;
    }
    ASSERT_GT(checked, 0) << "no traffic in view";
    EXPECT_GE(seen * 2, checked) << "most vehicles in view show their paint";
}

}  // namespace
}  // namespace vr::render::testing

namespace vr::render::testing {
namespace {

// The reward-offer dialog is built at run time over whatever scene plays;
// it draws like any UI: the backdrop dims the game, the dialog and its two
// buttons sit where the model puts them, and the title shows.
TEST_F(GameShot, RewardOfferDialogDrawsOverTheGame) {
    ASSERT_TRUE(load("Render Showcase"));
    Rgb before = shoot().meanFrac(0.02f, 0.3f, 0.12f, 0.4f);
    game::RewardOfferManager* offers = game::RewardOfferManager::Instance();
    ASSERT_NE(offers, nullptr);
    offers->ShowLevelCompletionOffer();
    rt_->runFrames(2);
    ASSERT_NE(rt_->find("RewardOfferPanel"), nullptr);
    Picture p = shoot();
    p.save("reward_offer");
    Rgb dimmed = p.meanFrac(0.02f, 0.3f, 0.12f, 0.4f);
    EXPECT_LT(brightness(dimmed), brightness(before) * 0.75f) << "the backdrop dims the game";
    Rect dialog = screenRectOf(*rt_, "Dialog");
    EXPECT_TRUE(rectangleDrawnAt(p, dialog));
    for (const char* name : {"Watch Video", "No Thanks"}) {
        Rect b = screenRectOf(*rt_, name);
        EXPECT_TRUE(rectangleDrawnAt(p, b, 3)) << name;
        Rgb face = p.mean({b.x + 4, b.y + 3, 10, 4});
        EXPECT_GT(face.b, face.r + 0.4f) << name << ": the buttons' blue";
    }
    // The title's white letters stand out on the dark dialog.
    Rect title = screenRectOf(*rt_, "Title");
    int bright = 0;
    for (int y = static_cast<int>(title.y); y < static_cast<int>(title.yMax()); ++y)
        for (int x = static_cast<int>(title.x); x < static_cast<int>(title.xMax()); ++x) bright += brightness(p.at(x, y)) > 0.8f;
    EXPECT_GT(bright, 30);
}

}  // namespace
}  // namespace vr::render::testing

#include "render/icons.hpp"

namespace vr::render::testing {
namespace {

// Far into a ride the road keeps its own colour near and far (a fog fault
// once washed it to white while the scenery kept its colour), and every icon
// of the HUD shows its picture, not a blank square.
TEST_F(GameShot, FarIntoARideTheRoadKeepsItsColourAndTheHudIconsShowTheirPictures) {
    if (!startRun("LevelsButton", 2, "LevelScene 2")) GTEST_SKIP() << "no level scenes in this build";
    fastForward(20, [&] {
        declineOffer();
        return active("LevelCompletePanel") || active("FailPanel");
    });
    SceneObject* bike = rt_->find("rigid_bike");
    ASSERT_NE(bike, nullptr);
    Picture p = shoot();
    p.save("far_into_a_ride");
    for (float ahead : {4.0f, 25.0f}) {
        SCOPED_TRACE(ahead);
        expectRoadAhead(p, *bike, ahead);
    }
    int icons = 0;
    ui::UiSystem& uis = ui::UiSystem::of(*rt_);
    for (ui::Image* img : rt_->findBehaviours<ui::Image>()) {
        if (!img->isActiveAndEnabled() || !isIconName(img->sprite) || img->drawColor().a < 0.99f) continue;
        Rect r = img->rectTransform()->screenRect();
        if (r.width < 16 || uis.pointerTarget(r.center()) != nullptr) continue;  // small, or under another control
        ++icons;
        // A picture has an outline, a fill and the ground showing round it; a
        // blank square is one flat colour.
        double sum = 0, sq = 0;
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x) {
                double b = brightness(p.at(x, y));
                sum += b;
                sq += b * b;
                ++n;
            }
        double mean = sum / n, spread = std::sqrt(std::max(0.0, sq / n - mean * mean));
        EXPECT_GT(spread, 0.08) << img->objectName() << " (" << img->sprite << ") looks flat";
    }
    EXPECT_GT(icons, 0) << "the HUD shows icons";
}

}  // namespace
}  // namespace vr::render::testing
