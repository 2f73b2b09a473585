#include <gtest/gtest.h>

#include "platform/audio/audio.hpp"
#include "platform/services.hpp"

namespace vr::audio {
namespace {

TEST(Audio, OneShotsAreRecordedAndPlayUntilTheirClipEnds) {
    log::clear();
    Runtime rt;
    installServices(rt);
    auto* src = rt.create("GameManager")->add<AudioSource>();
    rt.frame(1.0 / 60);
    const AudioClip* bell = clip("bell", 0.5f);
    EXPECT_EQ(clip("bell"), bell);  // one clip per name
    src->volume = 0.8f;
    src->playOneShot(bell, 0.5f);
    ASSERT_EQ(AudioSystem::of(rt).played().size(), 1u);
    const PlayRecord& r = AudioSystem::of(rt).played()[0];
    EXPECT_EQ(r.object, "GameManager");
    EXPECT_EQ(r.clip, "bell");
    EXPECT_FLOAT_EQ(r.volume, 0.4f);
    EXPECT_TRUE(r.oneShot);
    EXPECT_TRUE(r.audible);
    EXPECT_TRUE(src->isPlaying());

    // A paused listener holds the sound where it is.
    setListenerPaused(true);
    rt.runFrames(60, 1.0 / 60);
    EXPECT_TRUE(src->isPlaying());
    src->playOneShot(bell);
    EXPECT_FALSE(AudioSystem::of(rt).played().back().audible);
    setListenerPaused(false);
    rt.runFrames(31, 1.0 / 60);
    EXPECT_FALSE(src->isPlaying());

    setListenerVolume(3);
    EXPECT_EQ(listenerVolume(), 1);
    src->playOneShot(nullptr);
    EXPECT_TRUE(log::contains("GameManager/AudioSource: one-shot without a clip"));
    src->setEnabled(false);
    src->playOneShot(bell);
    EXPECT_EQ(AudioSystem::of(rt).countPlayed("bell"), 2u);
}

TEST(Audio, LoopingClipsKeepPlayingUntilStopped) {
    Runtime rt;
    auto* src = rt.create("Music")->add<AudioSource>();
    src->clip = clip("theme", 1.0f);
    src->loop = true;
    src->playOnAwake = true;
    rt.frame(1.0 / 60);
    EXPECT_TRUE(src->isPlaying());
    rt.runFrames(150, 1.0 / 60);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.5f, 0.02f);
    src->object()->setActive(false);
    EXPECT_FALSE(src->isPlaying());
}

}  // namespace
}  // namespace vr::audio
