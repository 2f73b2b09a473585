// The real game, headless, on a data folder it cannot write: a full disk (a
// file size limit) and a read-only folder, with and without a saved store.
// It starts, plays the menu, the shop and a level, tells the player once
// that progress cannot be saved, and leaves the saved store as it was, or
// with whole commits only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>

#include "game/core/keys.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/store/save_notice.hpp"
#include "reliability_support.hpp"

namespace vr {
namespace {
namespace fs = std::filesystem;

enum class Fault { FullDisk, FullAtLaunch, ReadOnly };

constexpr rlim_t kFileSizeLimit = 40000;  // room for the store's index and a few commits, not for the fillers
constexpr int kFillers = 10;
constexpr uid_t kNobody = 65534;
constexpr int kNoLimit = 90, kNoUser = 91;  // the child could not set the fault up

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string filler(int i) { return std::string(3000, static_cast<char>('a' + i)); }

// Buys rider 1 for 500 of 900 coins, writes more than the disk holds, rides a level.
std::string playScript() {
    std::string s = "set store Score int 900\nboot\nwait 7.5\nexpect scene == 5\nexpect text CoinsText == \"900\"\n";
    for (int i = 0; i < kFillers; ++i) s += "set store Filler" + std::to_string(i) + " string \"" + filler(i) + "\"\n";
    s += "click PlayButton\nclick CustomizeRiderButton\nclick Character1\nclick BuyCharacterButton\n"
         "expect store Score == 400\nexpect store CharacterIsUnlock1 present\nframes 1\n"
         "expect log \"device: notice " + std::string(SaveNotice::kText) + "\"\n"
         "load \"Fixture Level\"\nwait 5\nexpect scene \"Fixture Level\"\n"
         // told once, in the log and on screen
         "expect log \"device: notice \" count == 1\nexpect log \"Progress store: cannot \" count == 1\ndump log\n";
    return s;
}

using reliability::GameRun;

// The game binary on the script (or, for "--autopilot", level 1 by the
// autopilot), under the fault, and its report. Warnings reach stderr only
// when the device log cannot take them.
GameRun play(Fault fault, const std::string& dataDir, const std::string& script) {
    std::vector<std::string> args{"--headless", "--data-dir", dataDir, "--seed", "1"};
    if (script == "--autopilot")
        args.insert(args.end(), {"--autopilot", "--level", "1"});
    else
        args.insert(args.end(), {"--script", script});
    return reliability::runGame(args, [fault] {
        if (fault == Fault::FullDisk || fault == Fault::FullAtLaunch) {
            signal(SIGXFSZ, SIG_IGN);  // a full disk fails the write; it does not stop the process
            rlimit lim{};
            getrlimit(RLIMIT_FSIZE, &lim);
            lim.rlim_cur = fault == Fault::FullDisk ? kFileSizeLimit : 0;
            if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(kNoLimit);
        } else if (geteuid() == 0) {
            // Root writes anywhere: play as an ordinary user instead.
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(kNoUser);
        }
    });
}

std::map<std::string, std::string> folderContents(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = readFile(e.path());
    return out;
}

void makeReadOnly(const std::string& dir) {
    // As root the folder and files stay root's and the game plays as nobody;
    // otherwise the write permissions go.
    bool root = geteuid() == 0;
    for (const auto& e : fs::directory_iterator(dir))
        fs::permissions(e.path(), root ? fs::perms(0644) : fs::perms(0444));
    fs::permissions(dir, root ? fs::perms(0755) : fs::perms(0555));
}

class StorageFault : public ::testing::Test {
protected:
    void SetUp() override {
        fs::permissions(tmp.path(), fs::perms(0755));  // the unprivileged player reaches its files
        data = tmp.path() + "/data";
        script = tmp.path() + "/play.scn";
        std::ofstream(script) << playScript();
        fs::permissions(script, fs::perms(0644));
    }
    void saveStore() {
        ProgressStore s;
        ASSERT_TRUE(s.open(data));
        s.setInt(keys::Score, 900);
        s.setInt(keys::Levels, 3);
        s.setString(keys::indexed(keys::CharacterIsUnlock, 0), keys::CharacterUnlockedValue);
        s.setString(keys::indexed(keys::CycleIsUnlock, 0), keys::CycleUnlockedValue);
        s.close();
    }
    // False (the test skipped) when this machine cannot make the fault.
    static bool faultMade(const GameRun& r) { return r.status != kNoLimit && r.status != kNoUser; }
    void expectPlayedAndToldOnce(const GameRun& r) {
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 4000);
        EXPECT_NE(r.output.find("passed, 0 failed"), std::string::npos) << r.output.substr(0, 4000);
    }

    reliability::TempDir tmp;
    std::string data, script;
};

TEST_F(StorageFault, FullDiskPlaysOnAndKeepsOnlyWholeCommits) {
    saveStore();
    GameRun r = play(Fault::FullDisk, data, script);
    if (!faultMade(r)) GTEST_SKIP() << "this machine cannot limit file sizes or play as another user";
    expectPlayedAndToldOnce(r);

    ProgressStore s;
    ASSERT_TRUE(s.open(data));
    EXPECT_FALSE(s.writeFailed());
    EXPECT_TRUE(tmp.asideFiles().empty()) << "the store was damaged";
    EXPECT_EQ(s.getInt(keys::Levels), 3);
    // The purchase landed whole or not at all.
    bool bought = s.hasKey(keys::indexed(keys::CharacterIsUnlock, 1));
    EXPECT_EQ(s.getInt(keys::Score), bought ? 400 : 900);
    int landed = 0;
    for (int i = 0; i < kFillers; ++i) {
        std::string key = "Filler" + std::to_string(i);
        if (!s.hasKey(key)) continue;
        EXPECT_EQ(s.getString(key), filler(i));
        ++landed;
    }
    EXPECT_LT(landed, kFillers) << "the disk was never full";
}

// A disk with no room at all when the game starts: the saved progress is
// what the player sees, the notice comes once, and the warning reaches
// stderr because the device log cannot take it.
TEST_F(StorageFault, FullDiskAtLaunchShowsTheSavedProgress) {
    saveStore();
    std::ofstream(data + "/device.log") << "";  // it exists, and cannot grow
    const std::string launch = tmp.path() + "/launch.scn";
    std::ofstream(launch) << "boot\nwait 7.5\nexpect scene == 5\nexpect text CoinsText == \"900\"\n"
                             "expect store Levels == 3\nexpect store CharacterIsUnlock0 present\n"
                             "set store Score int 910\nframes 1\n"
                             "expect log \"device: notice " + std::string(SaveNotice::kText) + "\"\ndump log\n";
    fs::permissions(launch, fs::perms(0644));
    GameRun r = play(Fault::FullAtLaunch, data, launch);
    if (!faultMade(r)) GTEST_SKIP() << "this machine cannot limit file sizes";
    expectPlayedAndToldOnce(r);
    EXPECT_EQ(count(r.errors, "Progress store: cannot write"), 1u) << r.errors;
    EXPECT_EQ(count(r.errors, "device log " + data + "/device.log cannot be written"), 1u) << r.errors;
    EXPECT_EQ(fs::file_size(data + "/device.log"), 0u);

    ProgressStore s;
    ASSERT_TRUE(s.open(data));
    EXPECT_TRUE(tmp.asideFiles().empty());
    EXPECT_EQ(s.getInt(keys::Score), 900);
    EXPECT_EQ(s.getInt(keys::Levels), 3);
}

// The autopilot's coin lines tell the balance as saved: on a full disk the
// coins it earns are said not to be.
TEST_F(StorageFault, AutopilotSaysWhichCoinsWereSaved) {
    saveStore();
    for (Fault fault : {Fault::FullAtLaunch, Fault::FullDisk}) {
        SCOPED_TRACE(fault == Fault::FullDisk ? "room for the coins" : "no room");
        GameRun r = play(fault, data, "--autopilot");
        if (!faultMade(r)) GTEST_SKIP() << "this machine cannot limit file sizes";
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 3000);
        bool full = fault == Fault::FullAtLaunch;
        EXPECT_NE(r.output.find(full ? "coin +10, balance 910 (not saved)\n" : "coin +10, balance 910\n"),
                  std::string::npos)
            << r.output.substr(0, 3000);
        EXPECT_EQ(r.output.find("(not saved)") == std::string::npos, !full) << r.output.substr(0, 3000);
        ProgressStore s;
        ASSERT_TRUE(s.open(data));
        EXPECT_EQ(s.getInt(keys::Score) > 900, !full);
        s.setInt(keys::Score, 900);
    }
}

TEST_F(StorageFault, ReadOnlyFolderPlaysOnAndLeavesTheStoreUntouched) {
    saveStore();
    makeReadOnly(data);
    auto before = folderContents(data);
    GameRun r = play(Fault::ReadOnly, data, script);
    if (!faultMade(r)) GTEST_SKIP() << "this machine cannot limit file sizes or play as another user";
    expectPlayedAndToldOnce(r);
    EXPECT_EQ(folderContents(data), before);
}

TEST_F(StorageFault, ReadOnlyFolderWithoutAStorePlaysInMemory) {
    fs::create_directories(data);
    makeReadOnly(data);
    GameRun r = play(Fault::ReadOnly, data, script);
    if (!faultMade(r)) GTEST_SKIP() << "this machine cannot limit file sizes or play as another user";
    expectPlayedAndToldOnce(r);
    EXPECT_TRUE(folderContents(data).empty());
}

}  // namespace
}  // namespace vr
