// The autopilot plays levels through the player's controls and reports what
// happens; levels 1 to 3 here, all twenty in the long-labelled ctest tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/autopilot.hpp"
#include "content/course.hpp"
#include "content/scene_table.hpp"
#include "platform/runtime/log.hpp"
#include "platform/services.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::content {
namespace {

// Runs the autopilot from cleared progress and judges the run by its exit status and the lines it
// prints. play() sets up the runtime and scenes, hands the autopilot a print callback and returns
// a Played; the tests then search its lines for the steps they expect. The searches match part of
// a line and ignore order, so rewording a report in the autopilot breaks tests here.
struct Played {
    // Not 0, so a run that never reported a status cannot pass as a success.
    int status = -1;
    std::vector<std::string> lines;
    bool said(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

Played play(AutopilotOptions o) {
    // The store is a process-wide singleton; without the reset, progress from an earlier run would
    // carry over into this one.
    ProgressStore::instance().resetForTests();
    log::clear();
    Runtime rt;
    installServices(rt);
    registerScenes(rt);
    Played run;
    // Captures run by reference, so the autopilot must finish before run is returned, as it does
    // here.
    o.print = [&run](const std::string& line) { run.lines.push_back(line); };
    run.status = Autopilot(rt, o).run();
    return run;
}

// Joins the printed lines for failure messages, which show how far the autopilot got.
std::string transcript(const Played& r) {
    std::string all;
    for (const auto& l : r.lines) all += l + "\n";
    return all;
}

TEST(Autopilot, CompletesTheFirstThreeLevelsWithinTheirTimeLimits) {
    for (int n = 1; n <= 3; ++n) {
        AutopilotOptions o;
        o.plan = AutopilotOptions::Plan::Level;
        o.level = n;
        Played run = play(o);
        ASSERT_EQ(run.status, 0) << transcript(run);
        EXPECT_TRUE(run.said("level " + std::to_string(n) + " started")) << transcript(run);
        EXPECT_TRUE(run.said("holding the accelerator"));
        EXPECT_TRUE(run.said("checkpoint passed"));
        EXPECT_TRUE(run.said("panel shown: level complete"));
        // Checks both ways: the held start panel must appear on level 3 and must not on levels 1
        // and 2.
        EXPECT_EQ(run.said("panel shown: start (held start)"), n == 3);
        // From level 2 on the timer runs; the finish reports the seconds left.
        const std::string said = "finish crossed with ";
        bool found = false;
        for (const auto& l : run.lines)
            if (size_t at = l.find(said); at != std::string::npos) {
                found = true;
                // stoi reads from just after the phrase and stops at the first character that is
                // not a digit. It throws if no number follows.
                EXPECT_GE(std::stoi(l.substr(at + said.size())), 0) << l;
            }
        EXPECT_EQ(found, n >= 2) << transcript(run);
    }
}

TEST(Autopilot, DemoGoesFromTheSplashThroughTheMenuToLevelOneComplete) {
    // Default options select the demo.
    Played run = play({});
    ASSERT_EQ(run.status, 0) << transcript(run);
    for (const char* step : {"scene \"Splash\" loaded", "scene \"MainMenu\" loaded", "menu: tapped PlayButton",
                             "menu: tapped LevelsButton", "menu: tapped Level1", "level 1 started",
                             "finish crossed", "panel shown: reward count", "panel shown: level complete"})
        EXPECT_TRUE(run.said(step)) << step << "\n" << transcript(run);
}

TEST(Autopilot, EndlessRunLastsItsMinute) {
    AutopilotOptions o;
    o.plan = AutopilotOptions::Plan::Endless;
    o.endlessMode = 3;
    // The length is set here, and the closing report must give the same 30 s.
    o.endlessSeconds = 30;
    Played run = play(o);
    EXPECT_EQ(run.status, 0) << transcript(run);
    EXPECT_TRUE(run.said("endless run started in \"Endless Bomb\"")) << transcript(run);
    EXPECT_TRUE(run.said("endless run lasted 30 s"));
}

TEST(Autopilot, EndlessModesByNameOrNumber) {
    EXPECT_EQ(parseEndlessMode("OneWay"), 0);
    EXPECT_EQ(parseEndlessMode("3"), 3);
    EXPECT_EQ(parseEndlessMode("Bomb"), 3);
    // Names match by exact case, and numbers past the last mode, 3, are refused with -1.
    EXPECT_EQ(parseEndlessMode("bomb"), -1);
    EXPECT_EQ(parseEndlessMode("4"), -1);
}

}  // namespace
}  // namespace vr::content
