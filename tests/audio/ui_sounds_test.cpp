// The interface's sounds: a press for a button that makes no sound of its
// own, none over the game's own click, pops while a count-up runs and a
// chime when the level-complete panel opens.
#include <gtest/gtest.h>

#include "content/scene_sound.hpp"
#include "content/ui_builder.hpp"
#include "game/sound/ui_sounds.hpp"
#include "platform/services.hpp"

namespace vr::content {
namespace {

TEST(UiSounds, PressesPopsAndTheChimeEachWhenTheirMomentComes) {
    Runtime rt;
    installServices(rt);
    SceneObject& c = uib::canvas(rt, "Canvas");
    SceneObject& reward = uib::panel(c, "Reward", Color::black());
    ui::Text& counter = uib::label(reward, "Count", ": 0", uib::kCenter, {400, 90});
    SceneObject& complete = uib::panel(c, "Complete", Color::black(), false);
    ui::Button& quiet = uib::button(c, "Quiet", "Quiet", uib::kCenter, {200, 90}, {0, 300});
    ui::Button& clicky = uib::button(c, "Clicky", "Clicky", uib::kCenter, {200, 90}, {0, -300});
    auto* own = rt.create("UI_Manager")->add<audio::AudioSource>();
    clicky.onClick.addListener([own] { own->playOneShot(audio::clip("click")); });
    SceneObject* sound = addSceneSound(rt, "menu", {});
    auto* ui = sound->child(0)->get<game::UiSounds>();
    ASSERT_NE(ui, nullptr);
    ui->countUps.push_back(&counter);
    ui->completePanel = &complete;
    rt.runFrames(2, 1.0 / 60);
    audio::AudioSystem& a = audio::AudioSystem::of(rt);

    quiet.click();
    clicky.click();
    EXPECT_EQ(a.countPlayed("press"), 1u);  // the quiet button only: the other clicked for itself
    EXPECT_EQ(a.countPlayed("click"), 1u);

    for (int i = 1; i <= 60; ++i) {  // a second of counting, a step a frame
        counter.text = ": " + std::to_string(i);
        rt.frame(1.0 / 60);
    }
    size_t pops = a.countPlayed("pop");
    EXPECT_GE(pops, 10u);  // heard as a run of pops, not one per step
    EXPECT_LE(pops, 20u);
    reward.setActive(false);
    counter.text = ": 0";  // a hidden text changing is no count-up
    rt.runFrames(10, 1.0 / 60);
    EXPECT_EQ(a.countPlayed("pop"), pops);

    EXPECT_EQ(a.countPlayed("chime"), 0u);
    complete.setActive(true);
    rt.runFrames(30, 1.0 / 60);
    EXPECT_EQ(a.countPlayed("chime"), 1u);  // once as it opens, not while it stays
}

}  // namespace
}  // namespace vr::content
