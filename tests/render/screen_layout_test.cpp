// Every screen of the game on every phone: each scene and each panel of it,
// laid out (no GL: the UI model and the font's own metrics) on five screens,
// landscape and portrait, one with a notch and a home bar. On each:
//   - every control that takes a touch lies in the safe area and is at least
//     44 dp on its short side, and no two of them overlap;
//   - no text runs out of its box, and every text lies in the safe area;
//   - the standard banner, and the custom one where the game shows it, both
//     where the settings put them, cover no control;
//   - nothing that is not part of the topmost full-screen panel is drawn over it.
// A failure names the scene, the panel, the screen and the controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "content/game_scenes.hpp"
#include "content/menu_builder.hpp"
#include "content/scene_table.hpp"
#include "game/core/keys.hpp"
#include "game/frontend/ui_manager.hpp"
#include "game/offers/reward_offer_manager.hpp"
#include "game/shop/store_handler.hpp"
#include "platform/ads/house_ad_network.hpp"
#include "platform/device/device.hpp"
#include "platform/runtime/log.hpp"
#include "platform/services.hpp"
#include "platform/settings/settings.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/ui/ui.hpp"
#include "render/font.hpp"

namespace vr {
namespace {

struct ScreenSize {
    const char* name;
    int width, height;
    float dpi;
    device::Insets insets;
};

// A small phone, a common phone both ways, a tall phone with a notch and a home bar, a 4:3 tablet.
const ScreenSize kScreens[] = {
    {"1280x720", 1280, 720, 320, {}},
    {"1920x1080", 1920, 1080, 480, {}},
    {"1080x1920 portrait", 1080, 1920, 480, {}},
    {"1170x2532 notch", 1170, 2532, 460, {141, 102, 0, 0}},
    {"2048x1536 tablet", 2048, 1536, 264, {}},
};

constexpr float kMinTouchDp = 44;
constexpr float kSlack = 0.5f;  // pixels

std::string describe(const Rect& r) {
    std::ostringstream s;
    s << "[" << std::lround(r.x) << "," << std::lround(r.y) << " " << std::lround(r.width) << "x"
      << std::lround(r.height) << "]";
    return s.str();
}

std::string pathOf(const SceneObject& o) {
    std::string p = o.name;
    for (const SceneObject* q = o.parent(); q; q = q->parent()) p = q->name + "/" + p;
    return p;
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack && inner.xMax() <= outer.xMax() + kSlack &&
           inner.yMax() <= outer.yMax() + kSlack;
}

float overlapArea(const Rect& a, const Rect& b) {
    float w = std::min(a.xMax(), b.xMax()) - std::max(a.x, b.x);
    float h = std::min(a.yMax(), b.yMax()) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

bool isAncestor(const SceneObject& a, const SceneObject& b) {
    for (const SceneObject* o = &b; o; o = o->parent())
        if (o == &a) return true;
    return false;
}

// The nearest object from obj up with an enabled pointer handler, as the UI system finds it.
SceneObject* handlerOf(SceneObject* obj, bool& accepts) {
    for (SceneObject* o = obj; o; o = o->parent()) {
        bool any = false;
        accepts = false;
        for (const auto& b : o->behaviours()) {
            auto* h = dynamic_cast<ui::PointerHandler*>(b.get());
            if (!h || !b->isActiveAndEnabled()) continue;
            any = true;
            accepts = accepts || h->acceptsPointer();
        }
        if (any) return o;
    }
    return nullptr;
}

class ScreenLayout : public ::testing::Test {
protected:
    void SetUp() override {
        ProgressStore::instance().resetForTests();
        log::clear();
        installServices(rt);
        content::registerScenes(rt);
        ASSERT_TRUE(font.ok()) << "the DejaVu fonts are missing";
    }
    void TearDown() override { device().setSafeInsets({}); }

    device::Device& device() { return device::Device::of(rt); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(1.0 / 50);
    }
    SceneObject& named(const char* name) {
        SceneObject* o = rt.findIncludingInactive(name);
        if (!o) throw std::runtime_error(std::string("no object ") + name);
        return *o;
    }
    void run(const char* object, const char* op, const OpArg& arg = {}) {
        EXPECT_TRUE(named(object).runOperation(op, arg)) << object << "." << op;
    }

    // Checks what is on screen now, on every screen size.
    void checkEverySize(const std::string& scene, const std::string& panel, bool customBanner) {
        for (const ScreenSize& s : kScreens) {
            device().setScreenSize(s.width, s.height);
            device().setDpi(s.dpi);
            device().setSafeInsets(s.insets);
            checkNow(scene + " / " + panel + " @ " + s.name, customBanner);
        }
    }

    struct Control {
        SceneObject* object;
        Rect rect;
        size_t order;  // drawing order
    };

    std::vector<Rect> banners(bool custom) {
        const AdManagerSettings& a = Settings::current().adManager;
        std::vector<Rect> out;
        ads::HouseAdNetwork::BannerState standard;
        standard.sizeDp = {a.bannerWidth, a.bannerHeight};
        standard.position = static_cast<ads::AdPosition>(a.bannerPosition);
        out.push_back(ads::HouseAdNetwork::bannerRectOnScreen(rt, standard));
        if (custom) {
            ads::HouseAdNetwork::BannerState c;
            c.sizeDp = {a.customBannerWidthDp, a.customBannerHeightDp};
            c.position = static_cast<ads::AdPosition>(a.customBannerPosition);
            if (a.customBannerUseCustomPosition) {
                float px = device().dpi() / 160.0f;
                c.anchored = false;
                c.xPx = static_cast<int>(std::lround(static_cast<float>(a.customBannerOffsetXDp) * px));
                c.yPx = static_cast<int>(std::lround(static_cast<float>(a.customBannerOffsetYDp) * px));
            }
            out.push_back(ads::HouseAdNetwork::bannerRectOnScreen(rt, c));
        }
        return out;
    }

    void checkNow(const std::string& where, bool customBanner) {
        const Rect safe = device().safeArea();
        const float minSide = kMinTouchDp * device().dpi() / 160.0f;
        auto items = ui::UiSystem::of(rt).drawList();

        // The topmost full-screen panel: a graphic that blocks the pointer over
        // the whole screen, or all of its safe area.
        const ui::UiSystem::DrawItem* modal = nullptr;
        size_t modalAt = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            const auto& it = items[i];
            bool accepts = false;
            if (it.graphic->raycastTarget && it.group.blocksRaycasts && inside(safe, it.screen) &&
                !handlerOf(it.graphic->object(), accepts)) {
                modal = &it;
                modalAt = i;
            }
        }
        // Controls: the graphic of an object with a pointer handler, once per
        // object; those under the topmost full-screen panel take no touch.
        std::vector<Control> controls;     // those that take a touch now
        std::vector<Control> anyControls;  // every control drawn, taking touches or not
        for (size_t i = 0; i < items.size(); ++i) {
            const auto& it = items[i];
            if (!it.graphic->raycastTarget || !it.group.blocksRaycasts || it.group.alpha <= 0.01f) continue;
            bool accepts = false;
            SceneObject* h = handlerOf(it.graphic->object(), accepts);
            if (!h || h != it.graphic->object()) continue;
            anyControls.push_back({h, it.screen, i});
            if (accepts && (!modal || i > modalAt)) controls.push_back({h, it.screen, i});
        }

        for (const Control& c : controls) {
            if (!inside(c.rect, safe))
                ADD_FAILURE() << where << ": " << pathOf(*c.object) << " " << describe(c.rect)
                              << " leaves the safe area " << describe(safe);
            float side = std::min(c.rect.width, c.rect.height);
            if (side < minSide - kSlack)
                ADD_FAILURE() << where << ": " << pathOf(*c.object) << " is " << std::lround(side)
                              << " px on its short side, under 44 dp (" << std::lround(minSide) << " px)";
        }
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j)
                if (overlapArea(controls[i].rect, controls[j].rect) > 1 &&
                    !isAncestor(*controls[i].object, *controls[j].object) &&
                    !isAncestor(*controls[j].object, *controls[i].object))
                    ADD_FAILURE() << where << ": " << pathOf(*controls[i].object) << " "
                                  << describe(controls[i].rect) << " overlaps " << pathOf(*controls[j].object)
                                  << " " << describe(controls[j].rect);

        for (const Rect& b : banners(customBanner))
            for (const Control& c : controls)
                if (overlapArea(b, c.rect) > 1)
                    ADD_FAILURE() << where << ": the banner at " << describe(b) << " covers "
                                  << pathOf(*c.object) << " " << describe(c.rect);

        if (modal)
            for (const Control& c : anyControls)
                if (c.order > modalAt && !isAncestor(*modal->graphic->object(), *c.object))
                    ADD_FAILURE() << where << ": " << pathOf(*c.object) << " is drawn over the panel "
                                  << pathOf(*modal->graphic->object());

        for (const auto& it : items) {
            auto* text = dynamic_cast<ui::Text*>(it.graphic);
            if (!text || text->text.empty() || it.group.alpha <= 0.01f) continue;
            checkText(where, *text, it, safe);
        }
    }

    void checkText(const std::string& where, const ui::Text& t, const ui::UiSystem::DrawItem& it, const Rect& safe) {
        render::TextStyle style;
        style.font = t.font;
        style.fontSize = static_cast<float>(t.fontSize);
        style.scale = it.scale;
        style.style = t.fontStyle;
        style.alignment = t.alignment;
        style.horizontalOverflow = t.horizontalOverflow;
        style.verticalOverflow = ui::VerticalWrapMode::Overflow;
        style.lineSpacing = t.lineSpacing;
        style.richText = t.richText;
        // Every glyph of the text laid out without truncation must land inside the box.
        auto quads = font.layout(t.text, style, it.screen);
        Rect ink{};
        bool first = true;
        for (const auto& q : quads) {
            if (q.screen.width <= 0 || q.screen.height <= 0) continue;
            if (first) ink = q.screen;
            float x0 = std::min(ink.x, q.screen.x), y0 = std::min(ink.y, q.screen.y);
            float x1 = std::max(ink.xMax(), q.screen.xMax()), y1 = std::max(ink.yMax(), q.screen.yMax());
            ink = {x0, y0, x1 - x0, y1 - y0};
            first = false;
        }
        if (first) return;
        const float tol = 2 + 0.08f * style.fontSize * style.scale;  // glyph bearings
        Rect box{it.screen.x - tol, it.screen.y - tol, it.screen.width + 2 * tol, it.screen.height + 2 * tol};
        if (!inside(ink, box))
            ADD_FAILURE() << where << ": the text \"" << t.text << "\" of " << pathOf(*t.object()) << " needs "
                          << describe(ink) << ", more than its box " << describe(it.screen);
        if (!inside(ink, safe))
            ADD_FAILURE() << where << ": the text \"" << t.text << "\" of " << pathOf(*t.object()) << " at "
                          << describe(ink) << " leaves the safe area " << describe(safe);
    }

    // ---- scenes
    void openMenu() {
        rt.loadScene(content::kMenuScene);
        frames(2);
    }
    void openGameplay(int sceneIndex, const char* mode, int level) {
        SCOPED_TRACE("opening a gameplay scene");
        store().setString(keys::Mode, mode);
        store().setInt(keys::Levels, level);
        store().setInt(keys::Initial1, 1);
        rt.loadScene(sceneIndex);
        frames(200);  // past the start fade and the countdown
        // The level-start offer may be up; it is checked on its own below.
        if (SceneObject* no = rt.find("No Thanks")) no->get<ui::Button>()->click();
        frames(200);
        ASSERT_TRUE(named("HUD").activeInHierarchy());
    }
    ProgressStore& store() { return ProgressStore::instance(); }
    void only(const std::vector<const char*>& show, const std::vector<const char*>& hide = {}) {
        for (const char* h : hide) named(h).setActive(false);
        for (const char* s : show) named(s).setActive(true);
    }

    void checkGameplay(const std::string& scene, bool levels) {
        checkEverySize(scene, "riding", false);
        run("GameManager", "Buttons", std::string("Pause"));
        checkEverySize(scene, "pause", true);
        run("GameManager", "Buttons", std::string("Resume"));
        checkEverySize(scene, "riding after resume", false);

        run("GameManager", "controller");
        named("SteerChoice").setActive(true);
        checkEverySize(scene, "steering choice", false);
        named("SteerChoice").setActive(false);
        named("ControllerPanel").setActive(false);

        run("GameManager", "GameFailed");
        checkEverySize(scene, "failure", true);
        run("GameManager", "AllPanelDisbale");
        named("RevivePanel").setActive(true);
        checkEverySize(scene, "revive offer", false);
        named("RevivePanel").setActive(false);
        if (levels) {
            run("GameManager", "GameComplete");
            checkEverySize(scene, "level complete", true);
            // A new best: its line (the longest it gets) and the button to race the new ghost.
            named("NewBestText").get<ui::Text>()->text = "New best 123.4 s (was 130.9 s)";
            named("NewBest").setActive(true);
            named("CompleteLateTip").setActive(true);
            checkEverySize(scene, "level complete with a new best", true);
            named("NewBest").setActive(false);
            named("CompleteLateTip").setActive(false);
            for (const char* p : {"CrashPanel", "RateUsHandler", "RewardPanel"}) {
                run("GameManager", "AllPanelDisbale");
                named(p).setActive(true);
                checkEverySize(scene, p, false);
            }
            run("GameManager", "AllPanelDisbale");
            named("StartPanel").setActive(true);
            checkEverySize(scene, "held start", false);
            named("StartPanel").setActive(false);
        }
        rt.setTimeScale(1);
        ASSERT_NE(game::RewardOfferManager::Instance(), nullptr);
        game::RewardOfferManager::Instance()->ShowLevelStartOffer();
        checkEverySize(scene, "reward offer", false);
    }

    Runtime rt;
    render::FontAtlas font;
};

TEST_F(ScreenLayout, SplashFitsEveryScreen) {
    rt.loadScene(content::kSplashScene);
    frames(2);
    checkEverySize("Splash", "splash", false);
}

TEST_F(ScreenLayout, EveryMenuPanelFitsEveryScreen) {
    openMenu();
    auto& menu = *named("UI_Manager").get<game::UI_Manager>();
    const char* names[] = {"home", "selection", "game type", "levels", "endless", "loading", "exit", "settings",
                           "links", "rate", "cash reward", "help", "reward failed"};
    static_assert(std::size(names) == content::kMenuPanelCount);
    for (int i = 0; i < content::kMenuPanelCount; ++i) {
        menu.EnablePanel(i);
        checkEverySize("MainMenu", names[i], false);
    }
    // The selection panel's inner pages and notices.
    menu.EnablePanel(content::kSelectionPanel);
    run("StoreHandler", "CharacterParent");
    checkEverySize("MainMenu", "rider shop", false);
    named("NotEnoughCharacter").setActive(true);
    checkEverySize("MainMenu", "rider shop, not enough coins", false);
    named("NotEnoughCharacter").setActive(false);
    run("StoreHandler", "DisabelCharacterParent");
    run("StoreHandler", "CycleParent");
    checkEverySize("MainMenu", "bicycle shop", false);
    run("StoreHandler", "DisableCycleParent");
    run("UI_Manager", "right");
    checkEverySize("MainMenu", "steering choice", false);

    menu.EnablePanel(content::kCashRewardPanel);
    named("CashEarned").setActive(true);
    checkEverySize("MainMenu", "coins earned", false);

    menu.EnablePanel(content::kSettingsPanel);
    run("PrivacyPolicy", "OnEnablePolicy");
    checkEverySize("MainMenu", "privacy", false);
}

TEST_F(ScreenLayout, EveryLevelPanelFitsEveryScreen) {
    openGameplay(content::levelSceneIndex(1), "LevelsButton", 1);
    checkGameplay("LevelScene 1", true);
}

TEST_F(ScreenLayout, EveryEndlessPanelFitsEveryScreen) {
    openGameplay(content::kFirstEndlessScene, "EndlessButton", 1);
    checkGameplay("Endless OneWay", false);
}

}  // namespace
}  // namespace vr
