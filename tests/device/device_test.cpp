/*
 * Checks how the device layer accepts or refuses URLs, records what it opens and shares, and
 * starts an external opener. Strings go first through the plain check Device::isAllowedUrl. Then
 * the free functions openUrl, share, internetReachability and quit are called, and their effects
 * are read back from the log, the Device and the Runtime. The last test turns launchUrls on and
 * swaps the opener for a shell script that reports its arguments through a file.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "platform/device/device.hpp"

namespace vr::device {
namespace {

TEST(Device, OnlyPlainWebAndStoreUrlsAreAllowed) {
    const char* allowed[] = {
        "https://play.google.com/store/apps/details?id=com.veloroad.bicycle",
        "market://details?id=com.veloroad.bicycle",
        "http://example.com",
        "HTTPS://example.com/a/b?x=1&y=2#top",
        "itms-apps://itunes.apple.com/app/id123",
        "https://example.com/%20space",
    };
    for (const char* u : allowed) EXPECT_TRUE(Device::isAllowedUrl(u)) << u;
    // After the empty string come characters a shell would interpret, a percent sign without two
    // hex digits, schemes outside the list, and addresses with no host, no "//" or no scheme.
    const char* refused[] = {
        "",
        "https://example.com/;rm -rf ~",
        "https://example.com/$(reboot)",
        "https://example.com/`id`",
        "https://example.com/a|b",
        "https://example.com/a>b",
        "https://example.com/\"quoted\"",
        "https://example.com/a\nb",
        "https://example.com/it's",
        "https://example.com/%zz",
        "file:///etc/passwd",
        "javascript://alert(1)",
        "ftp://example.com",
        "-https://example.com",
        "https:///nohost",
        "https:example.com",
        "market://",
        "details?id=com.veloroad",
    };
    for (const char* u : refused) {
        std::string why;
        EXPECT_FALSE(Device::isAllowedUrl(u, &why)) << u;
        EXPECT_FALSE(why.empty()) << u;
    }
}

TEST(Device, RefusedUrlsAreLoggedNotRunAndHeadlessOnlyLogs) {
    log::clear();
    Runtime rt;
    Device& d = Device::of(rt);
    EXPECT_FALSE(d.launchUrls);  // the default: tests and headless runs never start a process
    // The free functions take no Device, yet act on the one belonging to rt, so rt has to exist
    // before these calls.
    EXPECT_FALSE(openUrl("https://example.com/;touch /tmp/veloroad-pwned"));
    EXPECT_FALSE(openUrl("tel://123"));
    EXPECT_TRUE(log::contains("device: refused URL \"https://example.com/;touch /tmp/veloroad-pwned\": contains ';'"));
    EXPECT_TRUE(log::contains("device: refused URL \"tel://123\": scheme \"tel\" is not allowed"));
    EXPECT_TRUE(openUrl("market://details?id=com.veloroad.bicycle"));
    // An accepted URL is recorded even with launching off, and the two refused ones left no entry.
    EXPECT_EQ(d.openedUrls(), std::vector<std::string>{"market://details?id=com.veloroad.bicycle"});
    EXPECT_TRUE(log::contains("device: open URL market://details?id=com.veloroad.bicycle"));

    share({"text/plain", "Subject", "Title", "Ride with me"});
    ASSERT_EQ(d.shares().size(), 1u);
    EXPECT_TRUE(log::contains("device: share text/plain subject \"Subject\" title \"Title\" text \"Ride with me\""));

    d.setReachability(NetworkReachability::NotReachable);
    EXPECT_EQ(internetReachability(), NetworkReachability::NotReachable);
    quit();
    EXPECT_TRUE(rt.quitRequested());
}

TEST(Device, LaunchingPassesTheUrlAsOneArgumentWithoutAShell) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running side by side out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("veloroad-open-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path opener = dir / "opener", out = dir / "args";
    {
        std::ofstream f(opener);
        // The script writes to a temporary name and then renames it, so the polling loop below
        // cannot see a half-written file.
        f << "#!/bin/sh\nprintf '%s:%s' \"$#\" \"$1\" > \"" << out.string() << ".tmp\"\nmv \"" << out.string()
          << ".tmp\" \"" << out.string() << "\"\n";
    }
    fs::permissions(opener, fs::perms::owner_all);
    Runtime rt;
    Device& d = Device::of(rt);
    d.launchUrls = true;
    d.opener = opener.string();
    const std::string url = "https://example.com/a?x=1&y=2#z";
    ASSERT_TRUE(d.openUrl(url));
    // Waits up to 200 x 10 ms = 2 s, since the script runs as a separate process.
    for (int i = 0; i < 200 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream f(out);
    std::string got((std::istreambuf_iterator<char>(f)), {});
    // The "1" is the argument count; a shell would have cut the URL at '&'.
    EXPECT_EQ(got, "1:" + url);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vr::device
