#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>

#include "app/profile_report.hpp"

namespace vr::app {
namespace {

void spin(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
    }
}

// Spends a known time in its per-frame call and in a sequence step each frame.
struct Busy : Behaviour {
    VR_CLASS(Busy)
    void onStart() override { startSequence(everyFrame()); }
    void onFrame() override { spin(200e-6); }
    Sequence everyFrame() {
        for (;;) {
            spin(100e-6);
            co_await NextFrame{};
        }
    }
};
VR_OPERATIONS(Busy) {}

// What a report printed, line by line.
class Captured {
public:
    Captured() : file_(open_memstream(&buf_, &size_)) {}
    ~Captured() {
        if (file_) std::fclose(file_);
        std::free(buf_);
    }
    std::FILE* file() { return file_; }
    std::vector<std::string> lines() {
        std::fflush(file_);
        std::vector<std::string> out;
        std::istringstream in(std::string(buf_, size_));
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }

private:
    char* buf_ = nullptr;
    size_t size_ = 0;
    std::FILE* file_;
};

// The microseconds a line gives after `label`.
double figure(const std::string& line, const std::string& label) {
    size_t at = line.find(label);
    if (at == std::string::npos) return -1;
    return std::stod(line.substr(at + label.size()));
}

TEST(ProfileReport, OneLineEveryFiveSecondsAndTheRestAtTheEnd) {
    Runtime rt;
    rt.addScene("Busy", [](Runtime& r) { r.create("busy")->add<Busy>(); });
    rt.loadScene(0);
    Captured out;
    {
        ProfileReport report(rt, out.file());
        rt.runSeconds(12, 60);
        ASSERT_EQ(out.lines().size(), 2u);
        for (const std::string& l : out.lines()) {
            EXPECT_NE(l.find("profile 5.0 s, 300 frames"), std::string::npos) << l;
            EXPECT_NE(l.find("(0.83 steps)"), std::string::npos) << l;
            // Lower bounds only: the machine may be slow, never faster than the
            // work (less a frame or so: the sequence's first step runs at its start).
            EXPECT_GE(figure(l, "behaviours "), 190) << l;
            EXPECT_GE(figure(l, "sequences "), 90) << l;
            EXPECT_GE(figure(l, "mean frame "), 290) << l;
            EXPECT_GE(figure(l, "physics "), 0) << l;
        }
    }
    auto lines = out.lines();
    ASSERT_EQ(lines.size(), 3u);  // the last 2 s, when the report ends
    EXPECT_NE(lines[2].find("profile 2.0 s, 120 frames"), std::string::npos) << lines[2];
    EXPECT_FALSE(rt.frameProfiled.hasListeners());
}

TEST(ProfileReport, NothingToSayWithoutFrames) {
    Runtime rt;
    Captured out;
    { ProfileReport report(rt, out.file()); }
    EXPECT_TRUE(out.lines().empty());
    rt.runFrames(3);
    EXPECT_EQ(rt.lastProfile().total(), 0);  // profiling ended with the report
}

}  // namespace
}  // namespace vr::app
