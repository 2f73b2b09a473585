// Inputs the fuzz targets turned up, kept as plain tests so the fixes hold in
// every build: each one crashed, lost data or hung before.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "app/runner.hpp"
#include "game/core/keys.hpp"
#include "platform/runtime/log.hpp"
#include "platform/settings/settings.hpp"
#include "platform/analytics/analytics_sdk.hpp"
#include "content/course.hpp"
#include "platform/store/progress_store.hpp"
#include "reliability_support.hpp"

namespace vr {
namespace {
namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Numbers past what the fields can hold: a double's range ended the game
// (an uncaught exception), then dropped the whole file without naming the
// key; a float's range was undefined behaviour. Each is named and keeps its
// default; the other keys are read.
TEST(HostileInput, SettingsNumbersOutOfRangeKeepTheirDefaults) {
    struct Case {
        const char* text;
        const char* logged;
    };
    const Case cases[] = {
        {R"({"adManager": {"appOpenCooldownSeconds": 1e400}, "adNetwork": {"fill": false}})",
         "\"adManager.appOpenCooldownSeconds\" should be"},
        {R"({"adManager": {"appOpenCooldownSeconds": -1e308}})", "\"adManager.appOpenCooldownSeconds\" should be"},
        {R"({"adManager": {"appOpenSuppressionSeconds": 3.5e38}})", "\"adManager.appOpenSuppressionSeconds\" should be"},
        {R"({"adNetwork": {"rewardAmount": -1E+400, "fill": false}, "x": "1e400 in a string stays"})",
         "\"adNetwork.rewardAmount\" should be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        log::clear();
        Settings s = Settings::parse(c.text, "settings.json");
        EXPECT_EQ(s.adManager.appOpenCooldownSeconds, AdManagerSettings{}.appOpenCooldownSeconds);
        EXPECT_EQ(s.adManager.appOpenSuppressionSeconds, AdManagerSettings{}.appOpenSuppressionSeconds);
        EXPECT_EQ(s.adNetwork.rewardAmount, AdNetworkSettings{}.rewardAmount);
        EXPECT_TRUE(log::contains(c.logged)) << (log::lines().empty() ? "" : log::lines().back());
        EXPECT_FALSE(log::contains("not valid JSON"));
        if (std::string_view(c.text).find("\"fill\"") != std::string_view::npos) {
            EXPECT_FALSE(s.adNetwork.fill);
        }
    }
    // A large float that fits is taken.
    EXPECT_EQ(Settings::parse(R"({"adManager": {"appOpenCooldownSeconds": 3e38}})", "s").adManager.appOpenCooldownSeconds,
              3e38f);
}

// A key given twice in one object was taken silently (the last one): every
// JSON file the game reads now names it, and still takes the last.
TEST(HostileInput, RepeatedJsonKeysAreNamed) {
    log::clear();
    Settings s = Settings::parse(R"({"adNetwork": {"fill": true, "fill": false}, "adNetwork": {"fill": false}})",
                                 "settings.json");
    EXPECT_FALSE(s.adNetwork.fill);
    EXPECT_TRUE(log::contains("settings.json: \"adNetwork.fill\" is given more than once; the last one is used"));
    EXPECT_TRUE(log::contains("settings.json: \"adNetwork\" is given more than once"));

    log::clear();
    std::string error;
    auto course = content::parseCourse(
        R"({"level": 1, "level": 1, "environment": "meadow", "road": "straight", "length": 300, "timeLimit": 60,
            "collisionChances": 1, "objects": [{"kind": "coin", "x": 0, "z": 40}, {"kind": "finish", "z": 250, "z": 260}]})",
        "level01.json", 1, error);
    ASSERT_TRUE(course) << error;
    EXPECT_EQ(course->finish().z, 260);
    EXPECT_TRUE(log::contains("level01.json: \"level\" is given more than once"));
    EXPECT_TRUE(log::contains("level01.json: \"objects[1].z\" is given more than once"));

    reliability::TempDir dir;
    std::ofstream(dir.path() + "/remote-config.json") << R"({"a": "1", "a": "2"})";
    log::clear();
    analytics::AnalyticsSdk sdk(dir.path());
    EXPECT_TRUE(log::contains("remote-config.json: \"a\" is given more than once; the last one is used"));
}

// A file in the store's place that is not a store, in write-ahead-log mode
// with a log of its own, is moved aside with both files as they were:
// closing it used to fold the log into the file and delete the log.
TEST(HostileInput, RefusedStoreKeepsItsLogByteForByte) {
    reliability::TempDir dir;
    const std::string db = dir.path() + "/progress.db";
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(h,
                           "PRAGMA journal_mode = WAL; CREATE TABLE saves (slot INTEGER, coins INTEGER);"
                           "INSERT INTO saves VALUES (1, 900);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(h);
    const std::string dbBytes = readFile(db), walBytes = readFile(db + "-wal");
    ASSERT_FALSE(walBytes.empty());

    ProgressStore store;
    ASSERT_TRUE(store.open(dir.path()));
    auto aside = dir.asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), dbBytes);
    EXPECT_EQ(readFile(aside[0].string() + "-wal"), walBytes);
    store.setInt(keys::Score, 5);
    EXPECT_FALSE(store.writeFailed());
}

// Writes in a batch reach the file together when it ends, not one by one: a
// game that ends inside the batch (a kill, an exit) leaves none of them.
TEST(HostileInput, BatchCommitsItsWritesTogether) {
    for (bool finished : {false, true}) {
        SCOPED_TRACE(finished ? "the batch ended" : "the game ended inside the batch");
        reliability::TempDir dir;
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ProgressStore writer;
            if (!writer.open(dir.path())) _exit(3);
            writer.setInt(keys::Score, 500);
            {
                ProgressStore::Batch outer(writer);
                writer.setInt(keys::Score, 300);
                {
                    ProgressStore::Batch inner(writer);
                    writer.setString(keys::indexed(keys::CharacterIsUnlock, 1), "Unlocked");
                }
                if (writer.getInt(keys::Score) != 300) _exit(4);  // reads see the write at once
                if (!finished) _exit(0);                          // the file does not, yet
            }
            _exit(writer.writeFailed() ? 5 : 0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        ProgressStore reader;
        ASSERT_TRUE(reader.open(dir.path()));
        EXPECT_EQ(reader.getInt(keys::Score), finished ? 300 : 500);
        EXPECT_EQ(reader.hasKey(keys::indexed(keys::CharacterIsUnlock, 1)), finished);
    }
}

// A script that would run for days ends at the run's frame budget.
TEST(HostileInput, ScriptStopsAtTheFrameBudget) {
    Runtime rt;
    rt.addScene("Empty", [](Runtime&) {});
    app::Options options;
    reliability::TempDir dir;
    app::AppContext ctx{rt, options, dir.path()};
    ctx.frameBudget = 50;
    std::ostringstream out, err;
    EXPECT_EQ(app::runScriptText(ctx, "load 0\nfps 1000\nwait 86400\nexpect scene == 0\n", out, err), 2);
    EXPECT_EQ(err.str(), "line 3: the run's budget of 50 frames is spent\n");
    EXPECT_EQ(out.str(), "0 passed, 0 failed\n");
}

// A newline in a settings key forged a line of its own in device.log: text
// from outside is written as escapes, one log line per line.
TEST(HostileInput, OutsideTextCannotForgeLogLines) {
    reliability::TempDir dir;
    ASSERT_TRUE(log::openFile(dir.path() + "/device.log"));
    Settings::parse("{\"adNetwork\": {\"x\\n2030-01-01T00:00:00.000Z error forged\\r\\u001b[2J\": 1}}", "settings.json");
    log::closeFile();
    std::string text = readFile(dir.path() + "/device.log");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_NE(text.find("x\\n2030-01-01T00:00:00.000Z error forged\\r\\x1b[2J"), std::string::npos) << text;
}

// Scripts that are not scripts: a folder ran as an empty script and passed,
// /dev/zero was read forever, a binary file's bytes reached the terminal.
TEST(HostileInput, ScriptFilesAreCheckedBeforeTheyRun) {
    Runtime rt;
    rt.addScene("Empty", [](Runtime&) {});
    app::Options options;
    reliability::TempDir dir;
    app::AppContext ctx{rt, options, dir.path()};
    const std::string binary = dir.path() + "/binary.scn";
    std::ofstream(binary, std::ios::binary) << std::string("\x7f" "ELF\x02\x01\x1b[2J\n", 11);
    const std::string big = dir.path() + "/big.scn";
    std::ofstream(big) << std::string(5u << 20, '#');
    struct Case {
        std::string path;
        int status;
        std::string said;
    };
    const Case cases[] = {
        {dir.path(), 2, "veloroad: cannot read the script " + dir.path() + " (not a regular file)\n"},
        {"/dev/zero", 2, "veloroad: cannot read the script /dev/zero (not a regular file)\n"},
        {big, 2, "veloroad: cannot read the script " + big + " (larger than 4194304 bytes)\n"},
        {binary, 2, "line 1: unknown command \"\\x7fELF\\x02\\x01\\x1b[2J\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        int status = app::runScript(ctx, c.path);
        std::string said = ::testing::internal::GetCapturedStderr();
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(said, c.said);
    }
    std::ostringstream out, err;
    EXPECT_EQ(app::runScriptText(ctx, "load 0\n# " + std::string(5000, 'x') + "\n", out, err), 2);
    EXPECT_EQ(err.str(), "line 2: longer than 4096 characters\n");
}

}  // namespace
}  // namespace vr
