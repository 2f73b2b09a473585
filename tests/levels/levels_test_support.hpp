#pragma once
// A level fixture on a fresh runtime and an in-memory store, with the scene
// indices the level controller loads (0 the fixture, 1 home, 5 the menu).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/fixtures/levels_fixture.hpp"
#include "game/core/keys.hpp"
#include "game/levels/check_point.hpp"
#include "game/levels/finish_point.hpp"
#include "game/levels/game_manager.hpp"
#include "game/levels/timer.hpp"
#include "game/levels/tutorial_manager.hpp"
#include "game/offers/reward_offer_manager.hpp"
#include "game/riding/bicycle_code.hpp"
#include "platform/audio/audio.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/services.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/ui/ui.hpp"
#include "platform/visual/renderer.hpp"

namespace vr::game::testing {

class LevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProgressStore::instance().resetForTests();
        log::clear();
        GameManager::checkInapp = 0;
        GameManager::checkInapp1 = 0;
        installServices(rt);
        rt.addScene("Fixture Level", [this](Runtime& r) {
            fx = content::buildLevelFixture(r, options);
            if (beforeStart) beforeStart();
        });
        for (const char* name : {"Home", "Scene2", "Scene3", "Scene4", "MainMenu"})
            rt.addScene(name, [](Runtime&) {});
        // The offer dialog normally stops the game while it is open; here it
        // only records that it was asked for, so timings stay those of the run.
        offers = RewardOfferManager::Instance();
        offers->pauseDuringOffer = false;
        frame();  // created: it now survives the scene loads
    }
    bool offerOpen() const { return offers->panelOpen; }
    void closeOffer() { offers->declineButton->click(); }

    ProgressStore& store() { return ProgressStore::instance(); }

    // Stores the family and level the menu would, loads the fixture and
    // runs its first frame.
    void start(const std::string& mode, int level) {
        store().setString(keys::Mode, mode);
        store().setInt(keys::Levels, level);
        rt.loadScene("Fixture Level");
        frame();
    }
    static bool hasLine(const std::string& line) {
        for (const auto& l : log::lines())
            if (l == line) return true;
        return false;
    }
    void frame() { rt.frame(1.0 / 60.0); }
    void seconds(double s, double fps = 20.0) { rt.runSeconds(s, fps); }

    GameManager& gm() { return *fx.manager; }
    bool active(const char* name) {
        SceneObject* o = rt.findIncludingInactive(name);
        EXPECT_NE(o, nullptr) << name;
        return o && o->activeInHierarchy();
    }
    // Shown by its own flag, whatever its parents.
    bool shownSelf(const char* name) {
        SceneObject* o = rt.findIncludingInactive(name);
        EXPECT_NE(o, nullptr) << name;
        return o && o->activeSelf();
    }
    // A player's click on the named button; false when it is not there or not interactable.
    bool click(const char* name) {
        SceneObject* o = rt.find(name);
        ui::Button* b = o ? o->get<ui::Button>() : nullptr;
        return b && b->click();
    }
    std::string text(const Ref<ui::Text>& t) { return t->text; }
    RigidBody& riderBody() { return *fx.rider->get<RigidBody>(); }
    Collider& riderCollider() { return *fx.rider->get<BoxCollider>(); }
    bool trailEmitting() { return fx.rider->get<visual::TrailRenderer>()->emitting; }
    bool allButtons(bool interactable) {
        for (const auto& b : gm().Button)
            if (b->interactable != interactable) return false;
        return true;
    }

    Runtime rt;
    content::LevelFixtureOptions options;
    content::LevelFixture fx;
    RewardOfferManager* offers = nullptr;
    std::function<void()> beforeStart;  // runs after the build, before the first frame
};

}  // namespace vr::game::testing
