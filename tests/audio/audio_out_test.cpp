// --audio-out on the real game, headless: a level ridden by the autopilot
// and a stretch of the splash and menu, each written to a WAV file and
// checked for what a missing or broken mix would show: silence, clipping, a
// loop stuck on a short buffer.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/audio/capture.hpp"
#include "signal.hpp"

namespace vr::audio {
namespace {
namespace fs = std::filesystem;

struct Played {
    int status = -1;
    std::string output;
};

Played game(const std::string& args) {
    std::string cmd = std::string(VELOROAD_GAME_BINARY) + " --headless --seed 7 " + args + " 2>&1";
    Played r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) r.output += buf;
    r.status = WEXITSTATUS(pclose(p));
    return r;
}

class AudioOut : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/veloroad-audio-out-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    // The file's samples (mono), after checking its format.
    std::vector<float> heard(const std::string& file) {
        std::vector<float> samples;
        int channels = 0, rate = 0;
        EXPECT_TRUE(readWav(file, samples, channels, rate)) << file;
        EXPECT_EQ(channels, 2);
        EXPECT_EQ(rate, kSampleRate);
        return signal::mono(samples);
    }

    // Sound all the way from `from` seconds on: no second of it silent.
    static void neverSilent(const std::vector<float>& m, size_t from) {
        std::vector<float> w = signal::windows(m, kSampleRate);
        for (size_t i = from; i < w.size(); ++i) EXPECT_GT(w[i], 0.004f) << "second " << i << " is silent";
    }

    // No clipping: the limiter's knee (0.8) is barely reached, full scale never.
    static void clean(const std::vector<float>& m) {
        EXPECT_LT(signal::peak(m), 0.999f);
        EXPECT_LT(signal::over(m, 0.8f), 0.002);
    }

    // No moment has been heard exactly before within the last `lag` seconds.
    static void notStuck(const std::vector<float>& m, std::initializer_list<size_t> seconds, size_t lag) {
        for (size_t s : seconds)
            EXPECT_EQ(signal::repeatLag(m, s * kSampleRate, 4096, lag * kSampleRate, 0.5f / 32767), 0u)
                << "the sound at " << s << " s repeats an earlier stretch";
    }

    std::string dir;
};

TEST_F(AudioOut, ALevelRiddenByTheAutopilotIsHeardThroughout) {
    std::string wav = dir + "/ride.wav";
    Played r = game("--data-dir " + dir + " --autopilot --level 1 --audio-out " + wav);
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<float> m = heard(wav);
    // As long as the ride: the autopilot rides level 1 in well over 20 s.
    ASSERT_GT(m.size(), 25u * kSampleRate);
    neverSilent(m, 1);
    clean(m);
    notStuck(m, {8, 15, 22}, 7);
}

TEST_F(AudioOut, TheSplashAndMenuPlayTheirMusic) {
    std::string wav = dir + "/menu.wav";
    Played r = game("--data-dir " + dir + " --frames 1500 --audio-out " + wav);
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<float> m = heard(wav);
    EXPECT_NEAR(static_cast<double>(m.size()) / kSampleRate, 25.0, 0.01);  // 1500 frames of 1/60 s
    neverSilent(m, 1);
    clean(m);
    notStuck(m, {9, 16, 23}, 8);  // across the load from the splash into the menu too
}

TEST_F(AudioOut, AScriptedRunIsWrittenForAsLongAsItPlays) {
    std::string script = dir + "/menu.scn", wav = dir + "/script.wav";
    {
        std::FILE* f = std::fopen(script.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("boot\nload 5\nwait 3\nclick PlayButton\nwait 1\n", f);
        std::fclose(f);
    }
    Played r = game("--data-dir " + dir + " --script " + script + " --audio-out " + wav);
    std::vector<float> m = heard(wav);
    // Four seconds of waits and the frames boot, load and click take.
    EXPECT_NEAR(static_cast<double>(m.size()) / kSampleRate, 4.0, 0.1) << r.output;
    neverSilent(m, 1);
}

TEST_F(AudioOut, AFileThatCannotBeMadeIsACommandLineError) {
    Played r = game("--data-dir " + dir + " --frames 10 --audio-out " + dir + "/missing/folder/x.wav");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("missing/folder/x.wav"), std::string::npos) << r.output;
    r = game("--data-dir " + dir + " --frames 10 --audio-out");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("--audio-out needs a value"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace vr::audio
