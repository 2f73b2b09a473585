// Recorded runs played again by the real game: autopilot runs re-simulate
// exactly, a changed input is caught at the step it first shows, bad files
// are refused naming the file and why, and a completed level keeps its best.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../reliability/reliability_support.hpp"
#include "game/replay/recorder.hpp"
#include "game/replay/replay_file.hpp"

namespace vr::game::replay {
namespace {

using reliability::GameRun;
using reliability::runGame;
using reliability::TempDir;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
void spill(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

GameRun record(const TempDir& dir, const std::vector<std::string>& plan, const std::string& file) {
    std::vector<std::string> args{"--headless", "--seed", "1", "--autopilot", "--data-dir", dir.path(), "--record", file};
    args.insert(args.begin() + 4, plan.begin(), plan.end());
    return runGame(args);
}
GameRun verifyFile(const TempDir& dir, const std::string& file) {
    return runGame({"--headless", "--data-dir", dir.path() + "/check", "--verify-replay", file});
}

TEST(Replays, AutopilotRunsReSimulateExactly) {
    // Level 1 passes checkpoints, level 3 holds the rider on its start panel, 2 is short; and an endless mode.
    const std::vector<std::vector<std::string>> plans = {
        {"--level", "1"}, {"--level", "2"}, {"--level", "3"}, {"--endless", "Bomb"}};
    for (const auto& plan : plans) {
        TempDir dir;
        const std::string file = dir.path() + "/run.vrr";
        GameRun ran = record(dir, plan, file);
        ASSERT_EQ(ran.status, 0) << plan[1] << ran.errors;
        Recording rec;
        std::string why;
        ASSERT_TRUE(readFile(file, rec, why)) << why;
        EXPECT_GT(rec.poses.size(), 100u) << plan[1];
        if (plan[1] == "1") {
            EXPECT_GE(rec.checkpointSteps.size(), 3u);
            EXPECT_TRUE(rec.finishStep.has_value());
        }
        // About 20 KB a minute at most (a minute is 3000 steps).
        EXPECT_LT(slurp(file).size() * 3000.0 / rec.totalSteps, 20000) << plan[1];
        GameRun check = verifyFile(dir, file);
        EXPECT_EQ(check.status, 0) << plan[1] << check.output << check.errors;
        EXPECT_NE(check.output.find("matches"), std::string::npos) << check.output;
    }
}

TEST(Replays, AChangedInputIsCaughtWhereItFirstShows) {
    TempDir dir;
    const std::string file = dir.path() + "/run.vrr";
    ASSERT_EQ(record(dir, {"--level", "1"}, file).status, 0);
    Recording rec;
    std::string why;
    ASSERT_TRUE(readFile(file, rec, why)) << why;
    // The first steering touch goes to the other button's place.
    auto steer = std::find_if(rec.feeds.begin(), rec.feeds.end(), [](const Recording::TimedFeed& f) {
        return f.feed.kind == Feed::Kind::PointerDown && f.feed.id == 7102;
    });
    ASSERT_NE(steer, rec.feeds.end());
    uint32_t pressedAt = steer->frame;
    for (auto& f : rec.feeds)
        if (f.feed.id == 7102 && f.frame >= pressedAt && f.frame < pressedAt + 400) f.feed.x = 1080 - f.feed.x;
    const std::string changed = dir.path() + "/changed.vrr";
    spill(changed, encode(rec));
    GameRun check = verifyFile(dir, changed);
    EXPECT_EQ(check.status, 1) << check.output;
    const size_t at = check.output.find("differs at step ");
    ASSERT_NE(at, std::string::npos) << check.output;
    // Not before the changed touch: one frame of 1/50 s is one step.
    const long step = std::stol(check.output.substr(at + 16));
    EXPECT_GE(step, static_cast<long>(pressedAt) - 5) << check.output;
    EXPECT_NE(check.output.find("mm off"), std::string::npos) << check.output;
}

TEST(Replays, BadFilesAreRefusedNamingTheFileAndWhy) {
    TempDir dir;
    const std::string file = dir.path() + "/run.vrr";
    ASSERT_EQ(record(dir, {"--level", "2"}, file).status, 0);
    const std::string good = slurp(file);
    Recording rec;
    std::string why;
    ASSERT_TRUE(decode(good, rec, why)) << why;
    Recording otherGame = rec, otherCourse = rec;
    otherGame.gameVersion = "veloroad 0.1";
    otherCourse.courseChecksum ^= 1;
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"cut.vrr", good.substr(0, good.size() / 2), "checksum does not match"},
        {"foreign.vrr", "{\"not\": \"a replay\"}", "not a replay file"},
        {"old-game.vrr", encode(otherGame), "recorded by veloroad 0.1"},
        {"old-course.vrr", encode(otherCourse), "another version of the course"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.path() + "/" + c.name;
        spill(path, c.bytes);
        GameRun check = verifyFile(dir, path);
        EXPECT_EQ(check.status, 1) << c.name;
        EXPECT_NE(check.errors.find(path), std::string::npos) << c.name << ": " << check.errors;
        EXPECT_NE(check.errors.find(c.reason), std::string::npos) << c.name << ": " << check.errors;
    }
    GameRun missing = verifyFile(dir, dir.path() + "/none.vrr");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.errors.find("no such file"), std::string::npos) << missing.errors;
}

// The store as a script sees it, in the data folder given.
GameRun script(const TempDir& dir, const std::string& lines) {
    const std::string path = dir.path() + "/check.scn";
    spill(path, lines);
    return runGame({"--headless", "--data-dir", dir.path(), "--script", path});
}

TEST(Replays, ACompletedLevelKeepsItsBestRun) {
    TempDir dir;
    const std::string best = dir.path() + "/" + bestRunFile(2);
    ASSERT_EQ(runGame({"--headless", "--seed", "1", "--autopilot", "--level", "2", "--data-dir", dir.path()}).status, 0);
    const std::string first = slurp(best);
    Recording rec;
    std::string why;
    ASSERT_TRUE(decode(first, rec, why)) << why;
    ASSERT_TRUE(rec.finishStep);
    const int ms = static_cast<int>(*rec.finishStep) * 20;
    GameRun stored = script(dir, "expect store " + bestTimeKey(2) + " == " + std::to_string(ms) + "\n");
    EXPECT_EQ(stored.status, 0) << stored.output;

    // Against a best it cannot beat the ride keeps nothing: the file and the key stay.
    ASSERT_EQ(script(dir, "set store " + bestTimeKey(2) + " int 1\n").status, 0);
    ASSERT_EQ(runGame({"--headless", "--seed", "1", "--autopilot", "--level", "2", "--data-dir", dir.path()}).status, 0);
    EXPECT_TRUE(slurp(best) == first) << "the best run was replaced by a slower one";
    EXPECT_EQ(script(dir, "expect store " + bestTimeKey(2) + " == 1\n").status, 0);

    // Against a slower best the ride wins: its run replaces the file whole, its time the key.
    ASSERT_EQ(script(dir, "set store " + bestTimeKey(2) + " int 999999\n").status, 0);
    spill(best, "an older best");
    ASSERT_EQ(runGame({"--headless", "--seed", "1", "--autopilot", "--level", "2", "--data-dir", dir.path()}).status, 0);
    ASSERT_TRUE(decode(slurp(best), rec, why)) << why;
    ASSERT_TRUE(rec.finishStep);
    const int newMs = static_cast<int>(*rec.finishStep) * 20;
    EXPECT_EQ(script(dir, "expect store " + bestTimeKey(2) + " == " + std::to_string(newMs) + "\n").status, 0);
    for (const auto& e : std::filesystem::directory_iterator(dir.path() + "/replays"))
        EXPECT_EQ(e.path().filename().string(), "level-2.vrr") << "a temporary file was left";
}

}  // namespace
}  // namespace vr::game::replay
