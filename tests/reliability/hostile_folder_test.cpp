// The real game on a data folder set up by a careless user or an attacker:
// FIFOs where its files go (it used to hang in open() before any check),
// links out of the folder (it used to write through them), a umask of 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "reliability_support.hpp"

namespace vr {
namespace {
namespace fs = std::filesystem;

constexpr unsigned kHangGuardSeconds = 120;  // far past any run here: only a hang reaches it

using reliability::GameRun;

GameRun game(const std::string& dataDir, const std::string& script, mode_t mask = 022) {
    return reliability::runGame({"--headless", "--data-dir", dataDir, "--seed", "1", "--script", script}, [mask] {
        umask(mask);
        alarm(kHangGuardSeconds);  // kept across exec
    });
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Boots to the menu, earns coins, sends analytics events; dumps the log.
const char* kPlay =
    "boot\nwait 7.5\nexpect scene == 5\nset store Score int 70\nclick PlayButton\nframes 2\ndump log\n";

class HostileFolder : public ::testing::Test {
protected:
    void SetUp() override {
        data = tmp.path() + "/data";
        outside = tmp.path() + "/outside";
        fs::create_directories(data);
        fs::create_directories(outside);
        script = tmp.path() + "/play.scn";
        std::ofstream(script) << kPlay;
    }
    reliability::TempDir tmp;
    std::string data, outside, script;
};

TEST_F(HostileFolder, FifosInPlaceOfItsFilesNeitherBlockNorStopTheGame) {
    for (const char* name : {"settings.json", "remote-config.json", "device.log", "progress.db"})
        ASSERT_EQ(mkfifo((data + "/" + name).c_str(), 0644), 0) << name;
    fs::create_directory(data + "/analytics");
    ASSERT_EQ(mkfifo((data + "/analytics/events.jsonl").c_str(), 0644), 0);

    GameRun r = game(data, script);
    ASSERT_EQ(r.status, 0) << r.errors.substr(0, 3000);
    EXPECT_NE(r.output.find("0 failed"), std::string::npos) << r.output.substr(0, 3000);
    // The log cannot be its FIFO: its warnings reach stderr, each file named.
    EXPECT_NE(r.errors.find("device log " + data + "/device.log cannot be opened (not a regular file)"), std::string::npos)
        << r.errors;
    EXPECT_NE(r.errors.find(data + "/settings.json: cannot be read (not a regular file)"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find(data + "/remote-config.json: cannot be read (not a regular file)"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("Analytics: cannot write " + data + "/analytics/events.jsonl (not a regular file)"),
              std::string::npos)
        << r.errors;
    // The store's FIFO is moved aside like any unusable file, and a fresh store keeps the coins.
    bool asideFifo = false;
    for (const auto& e : fs::directory_iterator(data))
        asideFifo = asideFifo || e.path().filename().string().starts_with("progress.db.corrupt-");
    EXPECT_TRUE(asideFifo);
    EXPECT_TRUE(fs::is_regular_file(data + "/progress.db"));
}

TEST_F(HostileFolder, NothingIsWrittenThroughALinkOutOfTheFolder) {
    std::ofstream(outside + "/victim") << "keep me";
    fs::create_symlink(outside + "/victim", data + "/device.log");
    fs::create_symlink(outside + "/made-by-the-game.db", data + "/progress.db");  // dangling
    fs::create_symlink(outside, data + "/analytics");
    const auto before = readFile(outside + "/victim");

    GameRun r = game(data, script);
    ASSERT_EQ(r.status, 0) << r.errors.substr(0, 3000);
    EXPECT_NE(r.output.find("0 failed"), std::string::npos) << r.output.substr(0, 3000);
    EXPECT_EQ(readFile(outside + "/victim"), before);
    size_t outsideFiles = 0;
    for (const auto& e : fs::directory_iterator(outside)) outsideFiles += e.path().filename() != "victim";
    EXPECT_EQ(outsideFiles, 0u) << "the game made a file outside its folder";
    for (const char* name : {"device.log", "progress.db", "analytics"}) EXPECT_TRUE(fs::is_symlink(data + "/" + name)) << name;
    EXPECT_NE(r.errors.find("device log " + data + "/device.log cannot be opened (a symbolic link, not followed)"),
              std::string::npos)
        << r.errors;
    EXPECT_NE(r.output.find("Progress store: cannot open " + data + "/progress.db (a symbolic link, not followed for writing)"),
              std::string::npos)
        << r.output.substr(0, 3000);
    EXPECT_NE(r.output.find("Analytics: cannot write " + data + "/analytics/events.jsonl (analytics: a symbolic link"),
              std::string::npos)
        << r.output.substr(0, 3000);
}

TEST_F(HostileFolder, FilesAreMadeNoWiderThan0644WithAUmaskOf0) {
    fs::remove_all(data);
    GameRun r = game(data, script, 0);
    ASSERT_EQ(r.status, 0) << r.errors.substr(0, 3000);
    size_t seen = 0;
    auto check = [&](const fs::path& p) {
        struct stat st {};
        ASSERT_EQ(lstat(p.c_str(), &st), 0);
        mode_t widest = S_ISDIR(st.st_mode) ? 0755 : 0644;
        EXPECT_EQ(st.st_mode & 07777 & ~widest, 0u) << p << " is " << std::oct << (st.st_mode & 07777);
        ++seen;
    };
    check(data);
    for (const auto& e : fs::recursive_directory_iterator(data)) check(e.path());
    EXPECT_GE(seen, 5u);  // the folder, the store, the log, analytics/ and its events at least
}

}  // namespace
}  // namespace vr
