// The best run a ghost races: found by level, refused (with the file and the
// reason in the log) when it cannot be raced, absent without a word.
#include <gtest/gtest.h>

#include <fstream>

#include "../reliability/reliability_support.hpp"
#include "game/core/scene_facts.hpp"
#include "game/replay/recorder.hpp"
#include "platform/runtime/files.hpp"

namespace vr::game::replay {
namespace {

// Builds a small run that loadBest accepts for its level: ten frames of 0.02 seconds, one
// checkpoint at step 4 and a finish at step 9. The refusal cases each spoil one thing in a copy.
// An unreadable course would give checksum 0 here, which is why the test first asserts that level
// 1's course can be read.
Recording finishedRun(int level) {
    Recording r;
    r.level = level;
    // Levels count from 1, so level 1 is the first level scene itself.
    r.sceneIndex = facts::kFirstLevelScene + level - 1;
    r.courseChecksum = courseChecksum(r.sceneIndex).value_or(0);
    r.frameTimes.assign(10, 0.02);
    r.poses.push_back({0.1f, {0, 1, 3}, {}, 0, 0, 0, 0});
    r.checkpointSteps = {4};
    r.finishStep = 9;
    r.totalSteps = 10;
    return r;
}

TEST(BestRun, LoadsTheLevelsRunOrSaysWhyNot) {
    reliability::TempDir dir;
    Runtime rt;
    // Gives the recorder its directory; loadBest is later called with a level alone.
    Recorder::install(rt, dir.path());
    ASSERT_TRUE(courseChecksum(facts::kFirstLevelScene).has_value()) << "level 1's course is read";

    Loaded none = loadBest(1);
    EXPECT_FALSE(none.run);
    EXPECT_TRUE(none.why.empty()) << "no best yet is not an error";

    auto put = [&](const std::string& bytes) {
        std::string why;
        // A failed ASSERT inside a lambda leaves only the lambda, so the test itself would carry
        // on after it.
        ASSERT_TRUE(files::replaceAtomically(dir.path(), bestRunFile(1), bytes, why)) << why;
    };
    put(encode(finishedRun(1)));
    Loaded ok = loadBest(1);
    ASSERT_TRUE(ok.run) << ok.why;
    // Finish step 9 at 0.02 seconds a step is 0.18 seconds.
    EXPECT_FLOAT_EQ(*ok.run->finish, 9 * 0.02f);
    EXPECT_EQ(ok.run->checkpoints.size(), 1u);

    Recording otherCourse = finishedRun(1), otherGame = finishedRun(1), unfinished = finishedRun(1), wrongLevel = finishedRun(2);
    // XOR with a value other than zero is sure to change the checksum, whatever the course's own
    // is.
    otherCourse.courseChecksum ^= 0x55;
    otherGame.gameVersion = "veloroad 9";
    unfinished.finishStep.reset();
    std::string cut = encode(finishedRun(1));
    // Cut after encoding, so the file loses its last 3 bytes and the checksum stored at its end no
    // longer fits.
    cut.resize(cut.size() - 3);
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"another course", encode(otherCourse), "another version of the course"},
        {"another game", encode(otherGame), "recorded by veloroad 9"},
        {"never finished", encode(unfinished), "never finished"},
        {"another level's run", encode(wrongLevel), "a run of level 2"},
        {"cut short", cut, "checksum does not match"},
    };
    for (const Case& c : cases) {
        // Each case overwrites the file of the one before, so every refusal has a single cause.
        put(c.bytes);
        Loaded l = loadBest(1);
        EXPECT_FALSE(l.run) << c.what;
        // The message has to name the file as well as the reason, so that a player's log shows
        // which run was refused.
        EXPECT_NE(l.why.find("replays/level-1.vrr"), std::string::npos) << c.what << ": " << l.why;
        EXPECT_NE(l.why.find(c.reason), std::string::npos) << c.what << ": " << l.why;
    }
}

TEST(BestRun, ReplacingKeepsTheOldFileUntilTheNewOneIsWhole) {
    reliability::TempDir dir;
    std::string why;
    ASSERT_TRUE(files::replaceAtomically(dir.path(), "replays/level-3.vrr", "old", why)) << why;
    // The second write meets an existing file, and must succeed and leave only the new text.
    ASSERT_TRUE(files::replaceAtomically(dir.path(), "replays/level-3.vrr", "new best", why)) << why;
    std::ifstream in(dir.path() + "/replays/level-3.vrr");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "new best");
    // A link in its place is refused and left as it is.
    std::filesystem::create_symlink("/etc/hostname", dir.path() + "/replays/level-4.vrr");
    EXPECT_FALSE(files::replaceAtomically(dir.path(), "replays/level-4.vrr", "x", why));
    EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;
    // Still being a link shows that the refused write neither replaced nor removed it.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() + "/replays/level-4.vrr"));
    size_t files = 0;
    // An entry's path is never empty here, so this counts every entry: the level 3 file and the
    // link.
    for (const auto& e : std::filesystem::directory_iterator(dir.path() + "/replays")) files += !e.path().empty();
    EXPECT_EQ(files, 2u) << "no temporary file is left";
}

}  // namespace
}  // namespace vr::game::replay
