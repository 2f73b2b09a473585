// The music a scene declares, across scene loads: the same loop plays on,
// another crossfades in, none fades out; and it holds with the listener.
#include <gtest/gtest.h>

#include "platform/audio/scene_music.hpp"
#include "platform/services.hpp"

namespace vr::audio {
namespace {

class SceneMusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        installServices(rt);
        auto declare = [](const char* loop) {
            return [loop](Runtime& r) {
                auto* m = r.create("SceneSound")->add<SceneMusic>();
                m->loop = loop ? clip(loop) : nullptr;
                m->volume = 0.4f;
            };
        };
        rt.addScene("Splash", declare("music menu"));
        rt.addScene("Menu", declare("music menu"));
        rt.addScene("City", declare("music city"));
        rt.addScene("Quiet", declare(nullptr));
    }
    // The music sources that play, with what.
    std::vector<AudioSource*> playing() {
        std::vector<AudioSource*> out;
        if (SceneObject* o = rt.findIncludingInactive("Music"))
            for (AudioSource* s : rt.findBehaviours<AudioSource>(true))
                if (s->object() == o && s->isPlaying()) out.push_back(s);
        return out;
    }
    void seconds(float s) { rt.runFrames(static_cast<int>(s * 60), 1.0 / 60); }
    Runtime rt;
};

TEST_F(SceneMusicTest, TheSameLoopPlaysOnAnotherCrossfadesNoneFadesOut) {
    rt.loadScene(0);
    seconds(3);
    ASSERT_EQ(playing().size(), 1u);
    AudioSource* menu = playing()[0];
    EXPECT_EQ(menu->clip->name, "music menu");
    EXPECT_FLOAT_EQ(menu->volume, 0.4f);
    EXPECT_EQ(menu->group, MixGroup::Music);
    float before = menu->time();

    rt.loadScene(1);  // the splash into the menu: the music goes on
    seconds(1);
    ASSERT_EQ(playing().size(), 1u);
    EXPECT_EQ(playing()[0], menu);
    EXPECT_NEAR(menu->time(), before + 1, 0.05f);

    rt.loadScene(2);
    seconds(MusicPlayer::kFadeSeconds / 2);
    ASSERT_EQ(playing().size(), 2u);  // crossing over
    seconds(MusicPlayer::kFadeSeconds * 2);
    ASSERT_EQ(playing().size(), 1u);
    AudioSource* city = playing()[0];
    EXPECT_EQ(city->clip->name, "music city");
    EXPECT_FLOAT_EQ(city->volume, 0.4f);

    // The Sound switch off (the listener paused): the music holds its place,
    // fades included, and goes on when it is back.
    setListenerPaused(true);
    float at = city->time();
    seconds(2);
    EXPECT_FLOAT_EQ(city->time(), at);
    setListenerPaused(false);
    seconds(1);
    EXPECT_NEAR(city->time(), at + 1, 0.05f);

    rt.loadScene(3);
    seconds(MusicPlayer::kFadeSeconds * 3);
    EXPECT_TRUE(playing().empty());
    rt.loadScene(2);  // and back again from the top
    seconds(0.5f);
    ASSERT_EQ(playing().size(), 1u);
    EXPECT_LT(playing()[0]->time(), 0.6f);
}

}  // namespace
}  // namespace vr::audio
