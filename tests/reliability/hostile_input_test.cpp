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
// (an uncaught exception), a float's range was undefined behaviour.
TEST(HostileInput, SettingsNumbersOutOfRangeKeepTheirDefaults) {
    struct Case {
        const char* text;
        const char* logged;
    };
    const Case cases[] = {
        {R"({"adManager": {"appOpenCooldownSeconds": 1e400}})", "settings.json: not valid JSON"},
        {R"({"adManager": {"appOpenCooldownSeconds": -1e308}})", "\"adManager.appOpenCooldownSeconds\" should be"},
        {R"({"adManager": {"appOpenSuppressionSeconds": 3.5e38}})", "\"adManager.appOpenSuppressionSeconds\" should be"},
        {R"({"adNetwork": {"rewardAmount": 1e400}})", "settings.json: not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        log::clear();
        Settings s = Settings::parse(c.text, "settings.json");
        EXPECT_EQ(s.adManager.appOpenCooldownSeconds, AdManagerSettings{}.appOpenCooldownSeconds);
        EXPECT_EQ(s.adManager.appOpenSuppressionSeconds, AdManagerSettings{}.appOpenSuppressionSeconds);
        EXPECT_EQ(s.adNetwork.rewardAmount, AdNetworkSettings{}.rewardAmount);
        EXPECT_TRUE(log::contains(c.logged)) << (log::lines().empty() ? "" : log::lines().back());
    }
    // A large float that fits is taken.
    EXPECT_EQ(Settings::parse(R"({"adManager": {"appOpenCooldownSeconds": 3e38}})", "s").adManager.appOpenCooldownSeconds,
              3e38f);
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

}  // namespace
}  // namespace vr
