// --audio-out's two halves: the WAV file and the pump that mixes in step
// with the frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/audio/capture.hpp"
#include "platform/services.hpp"
#include "signal.hpp"

namespace vr::audio {
namespace {

// The process id in the folder name keeps test processes running at once apart. Only that folder
// is created, so a name with subfolders in it still points to a missing path.
std::string tempPath(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("veloroad-capture-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

TEST(Wav, WhatIsWrittenReadsBackAt16BitsEvenBeforeClosing) {
    std::string path = tempPath("round.wav");
    WavWriter w;
    std::string error;
    ASSERT_TRUE(w.open(path, error)) << error;
    std::vector<float> stereo{0.0f, 1.0f, -1.0f, 0.5f, 2.0f, -3.0f, std::nanf(""), 0.25f};
    // The count is in stereo frames, so 4 covers all eight floats.
    w.write(stereo.data(), 4);
    // Cut short here (a killed run): the header already counts what is there.
    std::vector<float> back;
    int channels = 0, rate = 0;
    ASSERT_TRUE(readWav(path, back, channels, rate));
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(rate, kSampleRate);
    ASSERT_EQ(back.size(), 8u);
    std::vector<float> want{0.0f, 1.0f, -1.0f, 0.5f, 1.0f, -1.0f, 0.0f, 0.25f};  // clamped, NaN silent
    // The tolerance is one 16-bit step, the most that rounding to a sample may cost.
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(back[i], want[i], 1.0f / 32767) << i;
    w.close();
    // A 44-byte header plus eight samples of two bytes each.
    EXPECT_EQ(std::filesystem::file_size(path), 44u + 16u);

    EXPECT_FALSE(w.open(tempPath("no/such/folder/x.wav"), error));
    EXPECT_NE(error.find("no/such/folder/x.wav"), std::string::npos) << error;
    std::ofstream(tempPath("junk.wav")) << "not a sound";
    EXPECT_FALSE(readWav(tempPath("junk.wav"), back, channels, rate));
}

TEST(Wav, ThePumpMixesTheFramesRealTimeAndNothingMore) {
    Runtime rt;
    installServices(rt);
    auto mixer = std::make_shared<Mixer>();
    AudioSystem::of(rt).setBackend(mixer);
    std::string path = tempPath("pump.wav");
    auto wav = std::make_unique<WavWriter>();
    std::string error;
    ASSERT_TRUE(wav->open(path, error));
    {
        // The pump takes over the writer and lives only in this block, so both are gone before the
        // file is read back below.
        MixerPump pump(rt, mixer, true, std::move(wav));
        auto* s = rt.create("Speaker")->add<AudioSource>();
        s->clip = clip("tyre roll");
        s->loop = true;
        s->playOnAwake = true;
        rt.runFrames(90, 1.0 / 60);  // 1.5 s
        // If the pump followed scaled time, the next 30 frames would add nothing and the total
        // would fall 0.5 s short.
        rt.setTimeScale(0);           // a paused game's frames still take real time
        rt.runFrames(30, 1.0 / 60);
        for (int i = 0; i < 7; ++i) rt.frame(1.0 / 14);  // odd frame lengths add up without drift
        // 90/60 + 30/60 + 7/14 = 2.5 s. The margin is a single sample frame for the whole run, so
        // rounding each frame's share separately could add up to a failure.
        EXPECT_NEAR(static_cast<double>(pump.framesMixed()), kSampleRate * 2.5, 1.0);
    }
    std::vector<float> back;
    int channels = 0, rate = 0;
    ASSERT_TRUE(readWav(path, back, channels, rate));
    // The samples read back are interleaved left and right, so half their number is the frame
    // count, which must match what the pump reported.
    EXPECT_NEAR(static_cast<double>(back.size() / 2), kSampleRate * 2.5, 1.0);
    std::vector<float> m = signal::mono(back);
    // The length alone would also pass for a silent file, so this checks that the loop was really
    // heard.
    EXPECT_GT(signal::rms(m, kSampleRate / 10, kSampleRate), 0.05f);
    AudioSystem::of(rt).setBackend(nullptr);
}

}  // namespace
}  // namespace vr::audio
