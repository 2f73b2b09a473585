// The synthesised clips and the streamed music and ambiences: audible,
// bounded, as long as the audio model is told, and never repeating before
// their loop does.
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/synth.hpp"
#include "signal.hpp"

namespace vr::audio {
namespace {

std::vector<float> renderStream(Stream& s, float seconds) {
    std::vector<float> out(static_cast<size_t>(seconds * kSampleRate) * 2, 0.0f);
    constexpr int kChunk = 1024;  // as a device would pull it
    for (size_t at = 0; at < out.size() / 2; at += kChunk)
        s.render(out.data() + 2 * at, static_cast<int>(std::min<size_t>(kChunk, out.size() / 2 - at)), 1.0f);
    return out;
}

TEST(Synth, EveryStandardClipIsAudibleBoundedAndAsLongAsTheModelIsTold) {
    for (std::string_view name : standardClips()) {
        Pcm p = synthesize(name);
        ASSERT_GT(p.seconds(), 0.03f) << name;
        EXPECT_NEAR(p.seconds(), clipSeconds(name), 0.001f) << name;
        EXPECT_GT(signal::peak(p.samples), 0.1f) << name;
        EXPECT_LE(signal::peak(p.samples), 1.0f) << name;
        EXPECT_FALSE(isStream(name)) << name;
    }
    EXPECT_NE(synthesize("coin").samples, synthesize("crash").samples);
    // Names go by their word; unknown words still sound.
    EXPECT_EQ(synthesize("BellRing").samples, synthesize("bell").samples);
    EXPECT_NEAR(clipSeconds("whatever"), synthesize("whatever").seconds(), 0.001f);
}

const char* kMusic[] = {"menu", "meadow", "city", "desert", "night", "bonus", "endless"};

TEST(Synth, EachMusicLoopLastsOverAMinuteAndDoesNotRepeatWithinIt) {
    std::vector<std::vector<float>> heard;
    for (const char* place : kMusic) {
        std::string name = std::string("music ") + place;
        ASSERT_TRUE(isStream(name)) << name;
        float loop = clipSeconds(name);
        EXPECT_GE(loop, 60.0f) << name;
        EXPECT_LE(loop, 180.0f) << name;
        auto s = openStream(name);
        ASSERT_TRUE(s) << name;
        std::vector<float> m = signal::mono(renderStream(*s, 42));
        EXPECT_LE(signal::peak(m), 0.9f) << name;
        // Heard all the way through: no second of it silent, none blaring.
        std::vector<float> w = signal::windows(m, kSampleRate);
        for (size_t i = 0; i < w.size(); ++i) {
            EXPECT_GT(w[i], 0.005f) << name << " second " << i;
            EXPECT_LT(w[i], 0.4f) << name << " second " << i;
        }
        // A moment 40 s in has not already been heard within the last 30 s.
        size_t at = 40 * kSampleRate;
        EXPECT_EQ(signal::repeatLag(m, at, 2048, 30 * kSampleRate, 1e-5f), 0u) << name;
        heard.push_back(std::move(m));
    }
    // Every place has its own music.
    for (size_t a = 0; a < heard.size(); ++a)
        for (size_t b = a + 1; b < heard.size(); ++b)
            EXPECT_NE(std::vector<float>(heard[a].begin() + kSampleRate * 10, heard[a].begin() + kSampleRate * 11),
                      std::vector<float>(heard[b].begin() + kSampleRate * 10, heard[b].begin() + kSampleRate * 11))
                << kMusic[a] << " and " << kMusic[b];
}

TEST(Synth, MusicComesRoundAgainSeamlessly) {
    // Past the end of the loop the music starts over: the second time round
    // matches the first once the last notes have rung out.
    auto s = openStream("music bonus");
    float loop = clipSeconds("music bonus");
    std::vector<float> m = signal::mono(renderStream(*s, loop + 12));
    size_t at = static_cast<size_t>((loop + 10) * kSampleRate);
    size_t lag = signal::repeatLag(m, at, 1024, static_cast<size_t>(loop * kSampleRate) + 10, 1e-4f);
    EXPECT_NEAR(static_cast<double>(lag) / kSampleRate, loop, 0.01);
    // And the seam itself has no jump louder than the music around it.
    auto seam = static_cast<size_t>(loop * kSampleRate);
    float jump = 0, around = 0;
    for (size_t i = seam - 2; i < seam + 2; ++i) jump = std::max(jump, std::fabs(m[i + 1] - m[i]));
    for (size_t i = seam - 4410; i < seam - 10; ++i) around = std::max(around, std::fabs(m[i + 1] - m[i]));
    EXPECT_LE(jump, around * 1.5f + 1e-4f);
}

TEST(Synth, AmbiencesSoundLikeTheirPlaceWithoutRepeating) {
    for (const char* place : {"meadow", "city", "desert", "night"}) {
        std::string name = std::string("ambience ") + place;
        ASSERT_TRUE(isStream(name)) << name;
        auto s = openStream(name);
        ASSERT_TRUE(s);
        std::vector<float> st = renderStream(*s, 20);
        std::vector<float> m = signal::mono(st);
        EXPECT_LE(signal::peak(st), 0.9f) << name;
        for (float w : signal::windows(m, kSampleRate)) EXPECT_GT(w, 0.002f) << name;
        EXPECT_EQ(signal::repeatLag(m, 15 * kSampleRate, 2048, 14 * kSampleRate, 1e-5f), 0u) << name;
        // Wide: the two sides are not one signal.
        std::vector<float> left(st.size() / 2), right(st.size() / 2);
        for (size_t i = 0; i < left.size(); ++i) left[i] = st[2 * i], right[i] = st[2 * i + 1];
        EXPECT_NE(left, right) << name;
    }
    EXPECT_FALSE(openStream("ambience moon"));
    EXPECT_FALSE(openStream("music moon"));
}

}  // namespace
}  // namespace vr::audio
