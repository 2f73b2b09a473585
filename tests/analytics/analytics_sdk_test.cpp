/*
 * Drives the analytics SDK against real files in a temporary folder and checks both what it keeps
 * in memory and what it leaves on disk. Events go in through the event calls and are read back as
 * lines of analytics/events.jsonl. Remote configuration takes the other direction: a
 * remote-config.json is written first, initialize() picks it up, and remoteValue() and the
 * listeners show when it has arrived. The log is shared by the tests, so the fixture empties it
 * before each one that counts its lines.
 */
#include "platform/analytics/analytics_sdk.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/device/device.hpp"
#include "platform/runtime/log.hpp"

namespace vr::analytics {
namespace {
namespace fs = std::filesystem;

class AnalyticsSdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X in place, so the template has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/veloroad-analytics-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        log::clear();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Reads the events file back as raw lines. A missing file gives an empty list, because the
    // first getline already fails.
    std::vector<std::string> fileLines() const {
        std::ifstream in(dir + "/analytics/events.jsonl");
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    // Lists the keys in the order they stand in the text. That works only with ordered_json; the
    // plain json type sorts its keys and would hide a wrong order.
    static std::vector<std::string> keysOf(const nlohmann::ordered_json& j) {
        std::vector<std::string> out;
        for (const auto& [k, v] : j.items()) out.push_back(k);
        return out;
    }
    std::string dir;
};

TEST_F(AnalyticsSdkTest, EventsAreJsonLinesWithFieldsInOrder) {
    const std::string odd = "Bicycle \"Selected\" No = 3\nnext, caf\xC3\xA9 \\ end";
    {
        // The block ends the SDK before the file is read, so the line checks do not depend on when
        // each line reaches the disk.
        AnalyticsSdk sdk(dir);
        sdk.customEvent("Play_Pressed");
        sdk.customEvent("Level", {{"Mode", "Levels"}, {"Number", "7"}, {"Status", "Completed"}});
        sdk.customEvent("Level", {{"Status", "x"}, {"Character", "3"}});  // the caller's order, not sorted
        sdk.progressionEvent(ProgressionStatus::Completed, "Level", "Levels_7");
        sdk.adEvent(AdType::Reward, "Revive Player Reward", "0", "Admob");
        sdk.customEvent(odd);
        sdk.customEvent("bad \xFF byte");
        EXPECT_TRUE(sdk.sawEvent("Completed:Level:Levels_7"));
        EXPECT_TRUE(sdk.sawEvent("Reward:Revive Player Reward"));
        EXPECT_TRUE(sdk.sawEvent(odd));
        // "Play" is only the start of the recorded "Play_Pressed", so a lookup that matched
        // prefixes would fail here.
        EXPECT_FALSE(sdk.sawEvent("Play"));
        EXPECT_FALSE(sdk.writeFailed());
    }
    auto lines = fileLines();
    // Three plain custom events, one progression, one ad and the two odd names make seven. It is
    // an ASSERT because the checks below index up to j[6].
    ASSERT_EQ(lines.size(), 7u);
    std::vector<nlohmann::ordered_json> j;
    for (const auto& l : lines) j.push_back(nlohmann::ordered_json::parse(l));
    EXPECT_EQ(keysOf(j[0]), (std::vector<std::string>{"time", "kind", "name"}));
    EXPECT_TRUE(j[0]["time"].get<std::string>().ends_with("Z"));
    EXPECT_EQ(j[0]["kind"], "custom");
    EXPECT_EQ(keysOf(j[1]["params"]), (std::vector<std::string>{"Mode", "Number", "Status"}));
    EXPECT_EQ(keysOf(j[2]["params"]), (std::vector<std::string>{"Status", "Character"}));
    EXPECT_EQ(keysOf(j[3]), (std::vector<std::string>{"time", "kind", "name", "status", "environment", "stage"}));
    // The name is built from the parts: status, then environment, then stage, joined by colons.
    // The status is also written by itself, as a number.
    EXPECT_EQ(j[3]["name"], "Completed:Level:Levels_7");
    EXPECT_EQ(j[3]["status"], 1);
    EXPECT_EQ(j[3]["stage"], "Levels_7");
    EXPECT_EQ(keysOf(j[4]), (std::vector<std::string>{"time", "kind", "name", "adType", "location", "adId", "provider"}));
    EXPECT_EQ(j[4]["adType"], 1);
    EXPECT_EQ(j[4]["adId"], "0");
    // Quotes, backslashes and newlines are escaped; everything else is written as given.
    EXPECT_EQ(j[5]["name"], odd);
    // Searches the unparsed line, since parsing would accept other spellings of the same name. The
    // raw literals keep each backslash as a character, while the two bytes of the accented letter
    // need an ordinary literal to be read as escapes.
    EXPECT_NE(lines[5].find(R"(Bicycle \"Selected\" No = 3\nnext, caf)" "\xC3\xA9" R"( \\ end)"), std::string::npos)
        << lines[5];
    // The single bad byte comes back as U+FFFD, which is the three bytes EF BF BD in UTF-8, and
    // the text around it is kept.
    EXPECT_EQ(j[6]["name"], "bad \xEF\xBF\xBD byte");  // invalid UTF-8 cannot be JSON text
}

TEST_F(AnalyticsSdkTest, WriteFailureIsLoggedOnceAndTheGameGoesOn) {
    // A plain file with the folder's name makes creating the folder fail. The temporary stream
    // closes at the end of the statement, before the SDK starts.
    std::ofstream(dir + "/analytics") << "a file where the folder should be";
    AnalyticsSdk sdk(dir);
    for (int i = 0; i < 3; ++i) sdk.customEvent("Game_Quit");
    EXPECT_TRUE(sdk.writeFailed());
    EXPECT_EQ(log::count("Analytics: cannot write"), 1u);
    // Events are kept in memory even when they cannot be written, so all three are still listed.
    EXPECT_EQ(sdk.events().size(), 3u);
    fs::remove(dir + "/analytics");
    sdk.customEvent("Play_Pressed");  // the folder can be made again
    EXPECT_FALSE(sdk.writeFailed());
    // Only the new event is in the file: the three that failed earlier are not written again.
    EXPECT_EQ(fileLines().size(), 1u);
}

TEST_F(AnalyticsSdkTest, RemoteConfigFileParsing) {
    struct Case {
        const char* text;  // null: no file
        // What remoteValue must give after initialize(), and below it the log text expected, or
        // null when the log must not mention the file.
        const char* value;
        const char* logged;
    };
    // Only the second row is an accepted file. Its "false" differs from the "true" passed as
    // fallback, so a result of "false" proves the value came from the file.
    const Case cases[] = {
        {nullptr, "true", nullptr},
        {R"({"interstitialDisplay": "false", "openAppDisplay": "True"})", "false", nullptr},
        {R"({"interstitialDisplay": false})", "true", "\"interstitialDisplay\" should be a string"},
        {R"({"interstitialDisplay": "false",)", "true", "not valid JSON"},
        {R"(["false"])", "true", "should hold one object of string values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "no file");
        log::clear();
        fs::remove(dir + "/remote-config.json");
        if (c.text) std::ofstream(dir + "/remote-config.json") << c.text;
        // A new runtime for each row, because install() gives back the same SDK for the same
        // runtime and an earlier row's configuration would still be there.
        Runtime rt;
        AnalyticsSdk& sdk = AnalyticsSdk::install(rt, dir);
        EXPECT_EQ(sdk.remoteValue("interstitialDisplay", "true"), "true") << "nothing before it arrives";
        sdk.initialize();
        EXPECT_TRUE(sdk.isInitialized());
        EXPECT_EQ(sdk.remoteValue("interstitialDisplay", "true"), c.value);
        // Here "false" marks the accepted row, so a missing or rejected file must leave the
        // configuration not ready.
        EXPECT_EQ(sdk.remoteConfigReady(), std::string(c.value) == "false");
        if (c.logged) {
            EXPECT_EQ(log::count(c.logged), 1u);
            EXPECT_TRUE(log::contains("remote-config.json"));
        } else {
            EXPECT_FALSE(log::contains("remote-config.json"));
        }
    }
}

TEST_F(AnalyticsSdkTest, InitialisesOnlyWhileReachableAndListenersHearArrivals) {
    std::ofstream(dir + "/remote-config.json") << R"({"bannerLeftDisplay": "false"})";
    Runtime rt;
    AnalyticsSdk& sdk = AnalyticsSdk::install(rt, dir);
    EXPECT_EQ(&AnalyticsSdk::install(rt, dir), &sdk);
    int early = 0, late = 0;
    sdk.onRemoteConfigUpdated(nullptr, [&] { ++early; });
    auto& device = device::Device::of(rt);
    device.setReachability(device::NetworkReachability::NotReachable);
    // Called twice without a network: neither call initialises, and the waiting message is logged
    // just once.
    sdk.initialize();
    sdk.initialize();
    EXPECT_FALSE(sdk.isInitialized());
    EXPECT_EQ(log::count("Analytics: waiting for the network"), 1u);
    device.setReachability(device::NetworkReachability::ReachableViaCarrierDataNetwork);
    sdk.initialize();
    EXPECT_TRUE(sdk.isInitialized());
    EXPECT_EQ(early, 0) << "heard in the next frame";
    rt.frame(1.0 / 60);
    EXPECT_EQ(early, 1);
    sdk.onRemoteConfigUpdated(nullptr, [&] { ++late; });
    EXPECT_EQ(late, 1) << "a configuration had arrived: called at once";
    EXPECT_EQ(sdk.remoteValue("bannerLeftDisplay", "true"), "false");

    sdk.setRemoteValue("bannerLeftDisplay", "true");
    // The fallback "x" appears in neither configuration, so the old "false" can only be the value
    // that arrived first.
    EXPECT_EQ(sdk.remoteValue("bannerLeftDisplay", "x"), "false") << "waits for the next arrival";
    sdk.deliverRemoteConfig();
    rt.frame(1.0 / 60);
    EXPECT_EQ(sdk.remoteValue("bannerLeftDisplay", "x"), "true");
    EXPECT_EQ(early, 2);
    EXPECT_EQ(late, 2);
    // A frame without a new delivery calls nobody, so listeners hear each arrival once and not
    // once a frame.
    rt.frame(1.0 / 60);
    EXPECT_EQ(early, 2);
}

}  // namespace
}  // namespace vr::analytics
