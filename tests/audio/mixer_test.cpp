#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio.hpp"
#include "platform/services.hpp"
#include "platform/audio/mixer.hpp"

namespace vr::audio {
namespace {

// Four cycles of the skid loop's wobble, so windows compare evenly.
float rms(Mixer& m, int frames = 13568) {
    std::vector<float> buf(static_cast<size_t>(frames) * 2);
    m.mix(buf.data(), frames);
    double s = 0;
    for (float v : buf) s += v * v;
    return static_cast<float>(std::sqrt(s / static_cast<double>(buf.size())));
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        installServices(rt);
        AudioSystem::of(rt).setBackend(mixer);
        src = rt.create("speaker")->add<AudioSource>();
        src->clip = clip("skid");
        src->loop = true;
        rt.frame(1.0 / 60);
    }
    Runtime rt;
    std::shared_ptr<Mixer> mixer = std::make_shared<Mixer>();
    AudioSource* src = nullptr;
};

TEST_F(MixerTest, SourceAndListenerVolumesScaleAndPauseHolds) {
    src->play();
    float full = rms(*mixer);
    ASSERT_GT(full, 0.01f);
    src->volume = 0.5f;
    mixer->update();
    EXPECT_NEAR(rms(*mixer) / full, 0.5f, 0.2f);
    setListenerVolume(0.5f);
    EXPECT_NEAR(rms(*mixer) / full, 0.25f, 0.12f);
    setListenerPaused(true);
    EXPECT_EQ(rms(*mixer), 0.0f);
    src->ignoreListenerPause = true;
    src->play();  // a source that ignores the pause plays through it
    EXPECT_GT(rms(*mixer), 0.0f);
    setListenerPaused(false);
    src->mute = true;
    mixer->update();
    rms(*mixer, 512);  // volume changes glide over one block, so they never click
    EXPECT_EQ(rms(*mixer), 0.0f);
}

TEST_F(MixerTest, OneShotsEndStopAndDestroyLetGo) {
    src->playOneShot(clip("click"));
    EXPECT_EQ(mixer->voiceCount(), 1u);
    rms(*mixer, kSampleRate);  // a second is longer than the click
    mixer->update();
    EXPECT_EQ(mixer->voiceCount(), 0u);
    src->play();
    src->playOneShot(clip("coin"));
    EXPECT_EQ(mixer->voiceCount(), 2u);
    src->stop();
    EXPECT_EQ(mixer->voiceCount(), 0u);
    src->play();
    rt.destroy(src->object());
    rt.frame(1.0 / 60);
    mixer->update();
    EXPECT_EQ(mixer->voiceCount(), 0u);
    EXPECT_EQ(rms(*mixer), 0.0f);
}

}  // namespace
}  // namespace vr::render

namespace vr::audio {
namespace {

// Left and right loudness of one mixed stretch.
std::pair<float, float> sides(Mixer& m, int frames = 8820) {
    std::vector<float> buf(static_cast<size_t>(frames) * 2);
    m.mix(buf.data(), frames);
    double l = 0, r = 0;
    for (int i = 0; i < frames; ++i) l += buf[2 * i] * buf[2 * i], r += buf[2 * i + 1] * buf[2 * i + 1];
    return {static_cast<float>(std::sqrt(l / frames)), static_cast<float>(std::sqrt(r / frames))};
}

TEST_F(MixerTest, PanMovesASourceBetweenTheSidesAtEqualPower) {
    src->play();
    auto [l0, r0] = sides(*mixer);
    EXPECT_NEAR(l0, r0, l0 * 0.01f);
    src->panStereo = 0.8f;
    mixer->update();
    sides(*mixer, 512);
    auto [l1, r1] = sides(*mixer);
    EXPECT_LT(l1, 0.4f * r1);
    EXPECT_NEAR(l1 * l1 + r1 * r1, l0 * l0 + r0 * r0, 0.1f * (l0 * l0 + r0 * r0));
    src->panStereo = std::nanf("");  // nonsense from a scene: centred, not broken
    mixer->update();
    sides(*mixer, 512);
    auto [l2, r2] = sides(*mixer);
    EXPECT_NEAR(l2, r2, l2 * 0.01f);
}

TEST_F(MixerTest, MusicDucksWhileEffectsPlayAndComesBackAfter) {
    auto* music = rt.create("Music")->add<AudioSource>();
    music->group = MixGroup::Music;
    music->clip = clip("music menu");
    music->loop = true;
    auto* world = rt.create("Tyres")->add<AudioSource>();
    world->group = MixGroup::World;
    world->clip = clip("tyre roll");
    world->loop = true;
    rt.frame(1.0 / 60);
    music->play();
    world->play();  // the world's loops never duck the music
    sides(*mixer, kSampleRate);
    EXPECT_FLOAT_EQ(mixer->musicDuck(), 1.0f);
    src->playOneShot(clip("bell"));  // one of the game's own sounds
    sides(*mixer, kSampleRate / 5);
    EXPECT_NEAR(mixer->musicDuck(), Mixer::kDuckedMusic, 0.02f);
    sides(*mixer, kSampleRate * 2);  // the bell rings out, the music comes back
    mixer->update();
    sides(*mixer, kSampleRate * 3);
    EXPECT_GT(mixer->musicDuck(), 0.95f);
    // A paused listener holds everything: nothing ducks what is not heard.
    audio::setListenerPaused(true);
    src->playOneShot(clip("bell"));
    EXPECT_EQ(sides(*mixer).first, 0.0f);
    EXPECT_GT(mixer->musicDuck(), 0.95f);
}

TEST_F(MixerTest, StreamsHoldWhereTheyAreWhileTheListenerPauses) {
    // Two players of one loop: one paused a while, then both compared a
    // moment on. The paused one is behind by exactly the pause.
    auto* a = rt.create("A")->add<AudioSource>();
    a->clip = clip("music night");
    a->loop = true;
    rt.frame(1.0 / 60);
    a->play();
    std::vector<float> first(2 * 4410), second(2 * 4410);
    mixer->mix(first.data(), 4410);
    audio::setListenerPaused(true);
    std::vector<float> held(2 * 4410);
    mixer->mix(held.data(), 4410);
    EXPECT_EQ(*std::max_element(held.begin(), held.end()), 0.0f);
    audio::setListenerPaused(false);
    mixer->mix(second.data(), 4410);
    // The music went on from where it stopped, not from where it would be.
    auto fresh = openStream("music night");
    std::vector<float> expected(2 * 8820, 0.0f);
    fresh->render(expected.data(), 8820, 1.0f);
    float g = src->volume * a->volume;
    EXPECT_NEAR(second[4000] / g, expected[2 * 4410 + 4000], 1e-4f);
}

}  // namespace
}  // namespace vr::audio
