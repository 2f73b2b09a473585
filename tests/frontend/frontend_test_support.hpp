#pragma once
// A runtime with the game's scene table, a clean store and the front end's
// statics reset, for the front-end and shop tests.
#include <gtest/gtest.h>

#include <string>

#include "content/scene_table.hpp"
#include "game/frontend/main_menu.hpp"
#include "game/frontend/ui_manager.hpp"
#include "platform/services.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/ui/ui.hpp"

namespace vr::test {

class MenuTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        reset();
        installServices(rt);
        content::registerScenes(rt);
    }
    void TearDown() override { reset(); }

    // Loads the main menu and runs its first frame.
    void openMenu() { load(game::MainMenu::kMainMenuScene); }
    void load(int index) {
        ASSERT_TRUE(rt.loadScene(index));
        rt.frame(kFrame);
    }
    SceneObject& obj(const std::string& name) {
        SceneObject* o = rt.findIncludingInactive(name);
        if (!o) ADD_FAILURE() << "no object " << name;
        return o ? *o : *rt.create("missing " + name);
    }
    // Clicks a button as the player would: it must be shown and usable.
    void click(const std::string& name) {
        auto* b = obj(name).get<ui::Button>();
        ASSERT_TRUE(b) << "no button on " << name;
        EXPECT_TRUE(b->click()) << name << " is not clickable";
    }
    bool active(const std::string& name) { return obj(name).activeInHierarchy(); }
    ProgressStore& store() { return ProgressStore::instance(); }
    game::UI_Manager& menu() { return *game::UI_Manager::instance(); }

    Runtime rt;

private:
    static void reset() {
        log::clear();
        ProgressStore::instance().resetForTests();
        game::MainMenu::ShowBikeSelection = false;
        game::UI_Manager::reward = 0;
    }
};

}  // namespace vr::test
