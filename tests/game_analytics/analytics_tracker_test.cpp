/*
 * Checks the events the tracker hands to the analytics SDK, both in the SDK's in-memory list and
 * in the file it writes. Each test makes a tracker inside a private runtime, calls its operations
 * and reads the result through sent(), which returns just the events added since the previous
 * call. Because of that cursor, a test with several cases must drain the events after each case.
 * Level operations produce up to two events, a progression and then a custom one, while ad and
 * plain operations produce one each.
 */
#include "game/analytics/analytics_tracker.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/analytics/analytics_sdk.hpp"
#include "platform/runtime/log.hpp"

namespace vr::game {
namespace {
namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// The SDK is installed on this fixture's own runtime and writes to a new temporary directory, so
// no events carry over from one test to another.
class AnalyticsTrackerTest : public ::testing::Test {
protected:
    AnalyticsTrackerTest() {
        char tmpl[] = "/tmp/veloroad-tracker-XXXXXX";
        // mkdtemp replaces the X's inside tmpl and returns null on failure. In that case dir stays
        // empty, and the destructor then has nothing to remove.
        dir = mkdtemp(tmpl) ? tmpl : "";
        sdk = &analytics::AnalyticsSdk::install(rt, dir);
        log::clear();
    }
    ~AnalyticsTrackerTest() override {
        if (!dir.empty()) fs::remove_all(dir);
    }

    AnalyticsTracker* makeTracker(GameType type, const char* name = "Analytics") {
        auto* t = rt.create(name)->add<AnalyticsTracker>();
        // The type has to be set before the frame runs, because the tracker works out its
        // eventName from it during that frame.
        t->myType = type;
        rt.runFrames(1);
        return t;
    }
    // What was sent since the last call, parsed, without the time stamp.
    std::vector<json> sent() {
        // Events before index seen were returned by earlier calls. The time stamp is dropped
        // because it differs from run to run and would defeat whole-object comparison.
        std::vector<json> out;
        const auto& ev = sdk->events();
        for (size_t i = seen; i < ev.size(); ++i) {
            json j = json::parse(ev[i].line);
            j.erase("time");
            out.push_back(std::move(j));
        }
        // Moving the cursor to the end makes a second call without new events return an empty
        // list.
        seen = ev.size();
        return out;
    }

    Runtime rt;
    std::string dir;
    analytics::AnalyticsSdk* sdk = nullptr;
    size_t seen = 0;
};

TEST_F(AnalyticsTrackerTest, EventNameFollowsTheGameType) {
    struct Case {
        GameType type;
        const char* eventName;
    };
    // For Game3D the name is "Level", so LevelCompleted("Levels", "7") gives the stage "Levels_7"
    // and the progression "Completed:Level:Levels_7". Game2D differs just in having "Scene" in
    // that place and as the custom event's name.
    for (const Case& c : {Case{GameType::Game3D, "Level"}, Case{GameType::Game2D, "Scene"}}) {
        SCOPED_TRACE(c.eventName);
        AnalyticsTracker* t = makeTracker(c.type);
        EXPECT_EQ(t->eventName, c.eventName);
        t->LevelCompleted("Levels", "7");
        const std::string env = c.eventName;
        // ordered_json keeps keys in insertion order and compares them in that order, so this also
        // fixes the order of the fields.
        EXPECT_EQ(sent(), (std::vector<json>{
                              {{"kind", "progression"}, {"name", "Completed:" + env + ":Levels_7"}, {"status", 1},
                               {"environment", env}, {"stage", "Levels_7"}},
                              {{"kind", "custom"}, {"name", env},
                               {"params", {{"Mode", "Levels"}, {"Number", "7"}, {"Status", "Completed"}}}},
                          }));
    }
    // A scene value outside the enumeration leaves the name unset.
    EXPECT_EQ(makeTracker(static_cast<GameType>(7))->eventName, "");
}

TEST_F(AnalyticsTrackerTest, LevelOperationsSendProgressionThenParametersInOrder) {
    AnalyticsTracker* t = makeTracker(GameType::Game3D);
    using P = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* progression;  // null: none
        P params;
    };
    // With a mode, the progression joins mode and number with an underscore and the parameters
    // begin with Mode. Restarts send no progression; the form without a mode puts its single
    // argument in both Character and Number.
    const std::vector<Case> cases = {
        {"started", [&] { t->LevelStarted("4"); }, "Started:Level:4", P{{"Number", "4"}, {"Status", "Started"}}},
        {"started with mode", [&] { t->LevelStarted("Endless", "1"); }, "Started:Level:Endless_1",
         P{{"Mode", "Endless"}, {"Number", "1"}, {"Status", "Started"}}},
        {"completed", [&] { t->LevelCompleted("9"); }, "Completed:Level:9", P{{"Number", "9"}, {"Status", "Completed"}}},
        {"failed", [&] { t->LevelFailed("2"); }, "Failed:Level:2", P{{"Number", "2"}, {"Status", "Failed"}}},
        {"failed with mode", [&] { t->LevelFailed("Levels", "12"); }, "Failed:Level:Levels_12",
         P{{"Mode", "Levels"}, {"Number", "12"}, {"Status", "Failed"}}},
        {"restarted", [&] { t->LevelRestarted("3"); }, nullptr,
         P{{"Character", "3"}, {"Number", "3"}, {"Status", "Restarted"}}},
        {"restarted with mode", [&] { t->LevelRestarted("Levels", "3"); }, nullptr,
         P{{"Mode", "Levels"}, {"Number", "3"}, {"Status", "Restarted"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        auto ev = sent();
        // The size is asserted before front() and back() are used, since both are undefined on an
        // empty vector. With one event they are the same element, so the custom event is found at
        // the back in either case.
        ASSERT_EQ(ev.size(), c.progression ? 2u : 1u);
        if (c.progression) {
            EXPECT_EQ(ev.front()["kind"], "progression");
            EXPECT_EQ(ev.front()["name"], c.progression);
        }
        const json& custom = ev.back();
        EXPECT_EQ(custom["name"], "Level");
        P params;
        // Collected into a vector of pairs rather than a map, so that parameters in the wrong
        // order fail the comparison.
        for (const auto& [k, v] : custom["params"].items()) params.emplace_back(k, v.get<std::string>());
        EXPECT_EQ(params, c.params);
    }
}

TEST_F(AnalyticsTrackerTest, AdEventsCarryIdZeroAndTheProvider) {
    AnalyticsTracker* t = makeTracker(GameType::Game2D);
    // Pointers to member functions let one loop cover all six ad operations. The ad type is 0 for
    // interstitials and 1 for rewarded ads, and the provider follows from the operation called,
    // not from an argument.
    struct Case {
        void (AnalyticsTracker::*op)(const std::string&);
        int adType;
        const char* provider;
    };
    const Case cases[] = {
        {&AnalyticsTracker::IntersititalAdmobShown, 0, "Admob"},
        {&AnalyticsTracker::IntersititalApplovinShown, 0, "Applovin"},
        {&AnalyticsTracker::IntersititalThirdNetworkShown, 0, AnalyticsTracker::kThirdNetworkProvider},
        {&AnalyticsTracker::RewardedAdmobShown, 1, "Admob"},
        {&AnalyticsTracker::RewardedApplovinShown, 1, "Applovin"},
        {&AnalyticsTracker::RewardedThirdNetworkShown, 1, AnalyticsTracker::kThirdNetworkProvider},
    };
    for (const Case& c : cases) {
        (t->*c.op)("Timer Ad In Gameplay no = 2");
        auto ev = sent();
        ASSERT_EQ(ev.size(), 1u);
        EXPECT_EQ(ev[0]["kind"], "ad");
        EXPECT_EQ(ev[0]["adType"], c.adType);
        EXPECT_EQ(ev[0]["location"], "Timer Ad In Gameplay no = 2");
        // The id is the string "0", not a number; comparing it with an integer would fail.
        EXPECT_EQ(ev[0]["adId"], "0");
        EXPECT_EQ(ev[0]["provider"], c.provider);
    }
}

TEST_F(AnalyticsTrackerTest, PlainEventsAndTheQuit) {
    AnalyticsTracker* t = makeTracker(GameType::Game3D);
    t->PlayBtnPress();
    t->Rateus();
    t->OpenAppAdmobShown();
    t->OpenAppApplovinShown();
    // Quitting adds an event of its own, which must come after the four explicit ones.
    rt.appQuit();
    std::vector<std::string> names;
    for (const json& j : sent()) {
        EXPECT_EQ(j["kind"], "custom");
        // Events without parameters leave the key out altogether instead of sending an empty
        // object.
        EXPECT_FALSE(j.contains("params"));
        names.push_back(j["name"]);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Play_Pressed", "Rateus_Pressed", "Admob_OpenApp_Displayed",
                                                "Applovin_OpenApp_Displayed", "Game_Quit"}));
}

TEST_F(AnalyticsTrackerTest, CustomEventTextReachesTheFileUnchanged) {
    AnalyticsTracker* t = makeTracker(GameType::Game3D);
    // Holds a quote, a line break, a tab and a backslash, each of which JSON must escape inside a
    // string.
    const std::string text = "Bicycle Selected No = 3, \"quoted\"\nsecond line\t\\ end";
    t->ExtraCustomEvent(text);
    // The file is opened straight after the call with no frame in between, so the event must
    // already have been written out by then.
    std::ifstream in(dir + "/" + analytics::AnalyticsSdk::kEventsFile);
    std::string line, last;
    int lines = 0;
    while (std::getline(in, line)) last = line, ++lines;
    ASSERT_EQ(lines, 1);  // the newline is escaped, not a line break
    // The raw string matches the escaped characters as they stand in the file; parsing the line
    // afterwards must give back the original text.
    EXPECT_NE(last.find(R"(\"quoted\"\nsecond line\t\\ end)"), std::string::npos) << last;
    EXPECT_EQ(json::parse(last)["name"], text);
}

TEST_F(AnalyticsTrackerTest, LatestTrackerTakesOverAndSurvivesLoads) {
    rt.addScene("A", [](Runtime&) {});
    rt.addScene("B", [](Runtime&) {});
    rt.loadScene(0);
    rt.runFrames(1);
    AnalyticsTracker* first = makeTracker(GameType::Game3D, "First");
    EXPECT_EQ(AnalyticsTracker::instance.get(), first);
    AnalyticsTracker* second = makeTracker(GameType::Game2D, "Second");
    EXPECT_EQ(AnalyticsTracker::instance.get(), second);
    // Loading another scene destroys objects that are not kept across loads, so finding both
    // trackers afterwards shows that each one is kept. The older one is not destroyed when the
    // newer takes over the static instance.
    rt.loadScene(1);
    rt.runFrames(1);
    EXPECT_EQ(AnalyticsTracker::instance.get(), second);
    EXPECT_EQ(rt.find("First"), first->object());  // both survive; only the latest is used
}

}  // namespace
}  // namespace vr::game
