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

TEST(Synth, EveryStandardClipIsAudibleAndBounded) {
    for (std::string_view name : standardClips()) {
        Pcm p = synthesize(name);
        ASSERT_GT(p.seconds(), 0.03f) << name;
        float peak = 0;
        for (float s : p.samples) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.1f) << name;
        EXPECT_LE(peak, 1.0f) << name;
    }
    EXPECT_NE(synthesize("coin").samples, synthesize("crash").samples);
}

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
