/*
 * Drives audio sources frame by frame at 1/60 s and checks when they report playing, so clip
 * lengths and gaps turn into exact frame counts. Each test builds its own Runtime, adds a source
 * to an object and runs one frame before checking playback. One-shots are also checked through the
 * play log that AudioSystem keeps for that runtime. Listener pause and volume are set through free
 * functions, outside any one source.
 */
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
    // Source volume times the one-shot's own scale: 0.8 * 0.5 = 0.4.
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
    // 31 frames are about 0.517 s, just past the 0.5 s clip. The 60 paused frames must not have
    // counted, or the sound would have ended before this point.
    rt.runFrames(31, 1.0 / 60);
    EXPECT_FALSE(src->isPlaying());

    setListenerVolume(3);
    EXPECT_EQ(listenerVolume(), 1);
    src->playOneShot(nullptr);
    EXPECT_TRUE(log::contains("GameManager/AudioSource: one-shot without a clip"));
    src->setEnabled(false);
    src->playOneShot(bell);
    // Two, not four: the call without a clip and the one on the disabled source leave no record,
    // while the inaudible one made during the pause does.
    EXPECT_EQ(AudioSystem::of(rt).countPlayed("bell"), 2u);
}

TEST(Audio, OverlappingOneShotsPlayUntilTheLastOfThemEnds) {
    Runtime rt;
    installServices(rt);
    auto* src = rt.create("Horn")->add<AudioSource>();
    rt.frame(1.0 / 60);
    const AudioClip* longer = clip("long honk", 1.0f);
    const AudioClip* shorter = clip("short honk", 0.25f);
    struct Case {
        const char* what;
        double gap;  // seconds between the long one-shot and the short one
        int framesAfter;
        bool playing;
    } cases[] = {
        {"a short one inside a long one does not cut it", 0.2, 40, true},
        {"... which ends with the long one", 0.2, 55, false},
        {"a short one after the long one's end plays its own length", 1.1, 10, true},
        {"... and no longer", 1.1, 16, false},
    };
    // The first case runs 12 + 40 frames, 0.87 s into the 1 s clip; the second runs 12 + 55, or
    // 1.12 s. In the last two the long clip ended at frame 60, so only the short one's 15 frames
    // decide.
    for (const Case& c : cases) {
        src->stop();
        src->playOneShot(longer);
        rt.runFrames(static_cast<int>(c.gap * 60), 1.0 / 60);
        src->playOneShot(shorter);
        rt.runFrames(c.framesAfter, 1.0 / 60);
        EXPECT_EQ(src->isPlaying(), c.playing) << c.what;
    }
    src->playOneShot(longer);
    src->stop();
    EXPECT_FALSE(src->isPlaying());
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
    // 2.5 s into a 1 s loop leaves the position at 0.5 s; the tolerance is a little over one
    // frame.
    EXPECT_NEAR(src->time(), 0.5f, 0.02f);
    src->object()->setActive(false);
    EXPECT_FALSE(src->isPlaying());
}

}  // namespace
}  // namespace vr::audio
