/*
 * Feeds short scripts to the scenario runner and checks the result code and the exact text it
 * prints. Code 0 means every expectation held, 1 that at least one failed while the script ran on
 * to its end, and 2 that a script error stopped it. Failed expectations and the totals go to one
 * stream, script errors to the other, both with the line number inside that script. Scripts run in
 * one test share a runtime, so scenes, frame counts and settings carry over from one to the next.
 * The last tests check the command line, first through the parser and then through the built
 * program.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "app/options.hpp"
#include "app/runner.hpp"
#include "platform/ads/house_ad_network.hpp"
#include "platform/audio/audio.hpp"
#include "platform/device/device.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/runtime/utc_clock.hpp"
#include "platform/settings/settings.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/services.hpp"
#include "platform/ui/ui.hpp"

namespace vr::app {
namespace {

TEST(Runner, Tokenize) {
    // Puts "q:" before quoted words, so the lists below can tell a quoted word from the same word
    // written bare.
    auto words = [](std::string_view line) {
        std::vector<std::string> out;
        for (const Token& t : tokenize(line)) out.push_back((t.quoted ? "q:" : "") + t.text);
        return out;
    };
    EXPECT_EQ(words("  click   Play  # the play button"), (std::vector<std::string>{"click", "Play"}));
    // Inside quotes a # is ordinary text; outside them it starts a comment, as in the line above.
    EXPECT_EQ(words("expect text Score == \"10 # not a comment\""),
              (std::vector<std::string>{"expect", "text", "Score", "==", "q:10 # not a comment"}));
    EXPECT_EQ(words(R"(set store Mode string "say \"hi\" \\o/")"),
              (std::vector<std::string>{"set", "store", "Mode", "string", R"(q:say "hi" \o/)"}));
    // Empty quotes still make a word, which lets a script pass an empty argument.
    EXPECT_EQ(words("call \"Game Manager\" Buttons \"\""),
              (std::vector<std::string>{"call", "q:Game Manager", "Buttons", "q:"}));
    EXPECT_TRUE(words("# only a comment").empty());
    // An open quote throws ScriptError, which a script run reports as an unterminated string.
    EXPECT_THROW(tokenize("expect log \"open"), ScriptError);
}

// Base for the script tests: a runtime with services, two tiny scenes, and a context that sends
// all output to string streams.
class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        installServices(rt);
        // The order of registration gives the index: "First" is 0 and "Second" is 1, and scripts
        // load them by either. "Locked" has a button that refuses clicks and "Thing" has a text
        // but no button, one object for each click error.
        rt.addScene("First", [](Runtime& r) {
            SceneObject* c = r.create("Canvas");
            c->add<ui::Canvas>();
            SceneObject* b = r.create("Locked", c);
            b->add<ui::Button>()->interactable = false;
            r.create("Thing")->add<ui::Text>()->text = "hello";
        });
        rt.addScene("Second", [](Runtime& r) { r.create("Other"); });
    }
    // Empties both streams first, so a check sees only the latest script's output. The runtime is
    // not reset.
    int run(std::string_view script) {
        out.str({});
        err.str({});
        return runScriptText(ctx, script, out, err);
    }
    Runtime rt;
    Options opt;
    // Built from rt and opt, so it must be declared after them: members are initialised in the
    // order of declaration.
    AppContext ctx{rt, opt, ::testing::TempDir()};
    std::ostringstream out, err;
};

TEST_F(RunnerTest, ExpectationsAreCountedAndAFailureLetsTheScriptGoOn) {
    // Only expectations are counted. The two loads are not, which leaves three passes.
    EXPECT_EQ(run("load 0\nexpect scene == 0\nexpect text Thing == \"hello\"\nload \"Second\"\nexpect scene \"Second\"\n"),
              0);
    EXPECT_EQ(out.str(), "3 passed, 0 failed\n");
    EXPECT_EQ(run("expect timescale == 2\n\nexpect timescale == 1\nexpect scene \"First\"\n"), 1);
    EXPECT_EQ(out.str(),
              "line 1: expected timescale == 2, got 1\n"
              "line 4: expected scene \"First\", got \"Second\"\n"
              "1 passed, 2 failed\n");
}

TEST_F(RunnerTest, ScriptErrorsNameTheLineAndEndTheRun) {
    const std::pair<const char*, const char*> cases[] = {
        {"fly away", "line 1: unknown command \"fly\""},
        {"expect colour Thing red", "line 1: unknown command \"expect colour\""},
        {"\n# comment\nload 9", "line 3: no scene with index 9 (the table has 2)"},
        {"load \"Nowhere\"", "line 1: unknown scene \"Nowhere\""},
        {"load 0\nclick Nobody", "line 2: unknown object \"Nobody\""},
        {"load 0\nclick Locked", "line 2: the button on \"Locked\" is not interactable"},
        {"load 0\nclick Thing", "line 2: no button on \"Thing\""},
        {"load 0\ncall Thing Fly", "line 2: \"Thing\" has no operation Fly"},
        {"frames x", "line 1: expected a whole number, got x (usage: frames N)"},
        {"frames 1 2", "line 1: unexpected 2 (usage: frames N)"},
        {"key down Banana", "line 1: unknown key \"Banana\""},
        {"load 0\nexpect text Thing == hello", "line 2: expected a string in double quotes, got hello"},
        {"expect store", "line 1: missing argument"},
        {"network wifi", "line 1: expected one of none, carrier, local, got wifi"},
        {"app sleep", "line 1: expected one of pause, resume, focus, blur, quit, got sleep"},
        {"tilt 2", "line 1: a tilt must be -1..1, got 2"},
        {"fps 0", "line 1: frames per second must be 1..1000, got 0"},
        {"expect log \"open", "line 1: unterminated string"},
    };
    for (const auto& [script, message] : cases) {
        // The good line added at the end must not turn the result back into success. It also shows
        // that an open quote ends with its own line and does not swallow the next one.
        EXPECT_EQ(run(std::string(script) + "\nframes 1\n"), 2) << script;
        EXPECT_NE(err.str().find(message), std::string::npos) << script << "\n got: " << err.str();
    }
}

TEST_F(RunnerTest, BootLoadsTheFirstSceneAndRunsAFrame) {
    // Loads the second scene first, so the two expectations can hold only if boot really goes back
    // to index 0.
    EXPECT_EQ(run("load 1\nboot\nexpect scene == 0\nexpect scene \"First\"\n"), 0);
    EXPECT_EQ(out.str(), "2 passed, 0 failed\n");
    Runtime bare;
    AppContext none{bare, opt, ::testing::TempDir()};
    // Calls the runner directly because run() is tied to the fixture's context. This runtime has
    // no scenes at all.
    EXPECT_EQ(runScriptText(none, "boot\n", out, err), 2);
    EXPECT_NE(err.str().find("line 1: the scene table has no game scenes to boot"), std::string::npos);
}

TEST_F(RunnerTest, WaitAndFramesFollowTheFrameRate) {
    EXPECT_EQ(run("load 0\nfps 30\nwait 2\n"), 0);
    // One frame for the load and 2 s at 30 frames a second, 60 more, make 61.
    EXPECT_EQ(rt.frameCount(), 61u);
    EXPECT_NEAR(rt.timeSinceLevelLoad(), 2.0 + 1.0 / 60, 1e-4);  // the load frame ran at 60
    EXPECT_EQ(run("frames 5\n"), 0);
    EXPECT_EQ(rt.frameCount(), 66u);
}

TEST_F(RunnerTest, TheClockFollowsWaitsAndMovesOnByItself) {
    // A fixed start, 57 years of 365 days after the zero of UtcTime, so the result does not depend
    // on the machine's own clock.
    UtcTime start = UtcTime{} + std::chrono::hours(24 * 365 * 57);
    UtcClock::of(rt).followRuntime(start);
    auto secondsSinceStart = [&] { return std::chrono::duration<double>(UtcClock::of(rt).now() - start).count(); };
    EXPECT_EQ(run("load 0\nfps 30\nwait 10\nclock advance 3600\n"), 0);
    // The load frame gives 1/60 s, the wait 10 s and the jump 3600 s, together about 3610.017 s.
    // The clock therefore follows frames and jumps alike.
    EXPECT_NEAR(secondsSinceStart(), 1.0 / 60 + 10 + 3600, 1e-4);
    EXPECT_EQ(run("clock advance -1\n"), 2);
    EXPECT_EQ(err.str(), "line 1: seconds must be 0..315360000, got -1\n");
}

// A behaviour publishing one field of each kind a script can read.
class Gauge : public Behaviour {
    // Scripts address these fields as Gauge.laps and so on: the class name, a dot and the
    // published name.
    VR_CLASS(Gauge)
    int laps = 3;
    // 12.5 has an exact binary form, so a script may compare it with == as well as with a range.
    float speed = 12.5f;
    bool boosted = true;
    std::string rider = "Ana";
    static int made;
    // Not stored: it is worked out at each read, 3 laps giving 6.
    int doubled() const { return laps * 2; }
};
int Gauge::made = 7;
// A static member and a const method are published in the same way as plain fields. The order
// matters, because the error for an unknown field lists the names as they are published here.
VR_OPERATIONS(Gauge) {
    ops.field("laps", &Gauge::laps);
    ops.field("speed", &Gauge::speed);
    ops.field("boosted", &Gauge::boosted);
    ops.field("rider", &Gauge::rider);
    ops.field("made", &Gauge::made);
    ops.field("doubled", &Gauge::doubled);
}

// Three "Coin"s, two of them under "RowA" (the second inactive), one under
// "RowB"; an object whose own name holds a '#'; a body; a gauge; a sound.
class RunnerObjectsTest : public RunnerTest {
protected:
    // The base set-up must run first: it registers the other two scenes, so "Objects" gets index
    // 2, which a later script relies on.
    void SetUp() override {
        RunnerTest::SetUp();
        rt.addScene("Objects", [](Runtime& r) {
            SceneObject* a = r.create("RowA");
            r.create("Coin", a)->setPosition({1, 0, 0});
            // Each object has its own x, so reading a position tells which one a name has found.
            // This one is inactive, yet it still takes its place in the count as Coin#2.
            SceneObject* hidden = r.create("Coin", a);
            hidden->setPosition({2, 0, 0});
            hidden->setActive(false);
            SceneObject* b = r.create("RowB");
            r.create("Coin", b)->setPosition({3, 0, 0});
            r.create("Odd#1")->setPosition({9, 0, 0});
            SceneObject* bike = r.create("Bike");
            bike->add<RigidBody>()->setVelocity({0, 0, 8});
            bike->add<Gauge>();
            r.create("Speaker")->add<audio::AudioSource>();
        });
    }
};

TEST_F(RunnerObjectsTest, ClonesAndPathsNameOneObject) {
    // Without a number the first object is meant. Coin#3 counts through the whole scene, while
    // RowB/Coin#1 counts only under that parent and reaches the same object. "Odd#1" finds the
    // object really called that, so the # there is not taken as a count.
    const std::pair<const char*, float> found[] = {
        {"Coin", 1}, {"Coin#1", 1}, {"Coin#2", 2}, {"Coin#3", 3}, {"RowA/Coin#2", 2},
        {"RowB/Coin", 3}, {"RowB/Coin#1", 3}, {"Odd#1", 9}, {"RowA#1/Coin#2", 2},
    };
    for (const auto& [name, x] : found) {
        EXPECT_EQ(run("load \"Objects\"\nexpect position " + std::string(name) + " x == " + std::to_string(x) + "\n"), 0)
            << name << "\n" << out.str() << err.str();
    }
    // Numbers past the last object, number 0 and empty path steps are errors. Coin#2 is inactive:
    // its position can be read, as above, but it cannot be touched.
    const std::pair<const char*, const char*> bad[] = {
        {"expect position Coin#4 x == 0", "line 2: unknown object \"Coin#4\""},
        {"expect position RowB/Coin#2 x == 0", "line 2: unknown object \"RowB/Coin#2\""},
        {"expect position RowC/Coin x == 0", "line 2: unknown object \"RowC/Coin\""},
        {"expect position Coin#0 x == 0", "line 2: objects of a name count from 1, got \"Coin#0\""},
        {"expect position RowA//Coin x == 0", "line 2: an empty name in \"RowA//Coin\""},
        {"touch down RowA/Coin#2", "line 2: unknown object \"RowA/Coin#2\" (it is inactive)"},
    };
    for (const auto& [script, message] : bad) {
        EXPECT_EQ(run("load \"Objects\"\n" + std::string(script) + "\n"), 2) << script;
        EXPECT_EQ(err.str(), std::string(message) + "\n") << script;
    }
}

TEST_F(RunnerObjectsTest, ComparisonsHoldOrFailWithTheirOwnWords) {
    // The store is one object for the whole process, so values left by an earlier test would
    // otherwise be seen here, "Gone" among them.
    ProgressStore::instance().resetForTests();
    EXPECT_EQ(run("load \"Objects\"\nset store Coins int 7\nset store Mode string \"Levels\"\n"
                  "expect store Coins > 5\nexpect store Coins <= 7\nexpect store Coins in 7..9\nexpect store Coins != 8\n"
                  "expect store Mode != \"Endless\"\nexpect timescale in 0.5..1\nexpect scene >= 2\n"
                  "expect store Coins < 7\nexpect store Coins in -3..6.5\nexpect store Mode == 7\nexpect store Gone >= 0\n"
                  "expect position Coin y != 0\n"),
              1);
    EXPECT_EQ(out.str(),
              "line 11: expected Coins < 7, got 7\n"
              "line 12: expected Coins in -3..6.5, got 7\n"
              "line 13: expected Mode == 7, got \"Levels\"\n"
              "line 14: expected Gone >= 0, got absent\n"
              "line 15: expected position of \"Coin\" y != 0, got 0\n"
              "7 passed, 5 failed\n");
    // A comparison that makes no sense is a script error, even where the value itself could be
    // read. Strings may be tested for equality but not ordered.
    const std::pair<const char*, const char*> bad[] = {
        {"expect timescale ~ 1", "line 1: expected a comparison (==, !=, <, <=, >, >= or in A..B), got ~"},
        {"expect timescale in 2..1", "line 1: the range 2..1 is empty"},
        {"expect timescale in 1-2", "line 1: expected a range A..B, got 1-2"},
        {"expect store Mode < \"a\"", "line 1: < compares numbers, not \"a\""},
        {"expect timescale == fast", "line 1: expected a number, got fast"},
        {"expect timescale >=", "line 1: missing argument"},
    };
    for (const auto& [script, message] : bad) {
        EXPECT_EQ(run(std::string(script) + "\n"), 2) << script;
        // rfind with position 0 matches only at the very start, so the message must come first but
        // may be followed by more text, such as the usage.
        EXPECT_EQ(err.str().rfind(message, 0), 0u) << script << "\n got: " << err.str();
    }
}

TEST_F(RunnerObjectsTest, PublishedFieldsAreReadByClassAndName) {
    // The first seven expectations read one field each, speed twice. The last fails because 3 is
    // not more than 3, and its message names the object, the class and the field.
    EXPECT_EQ(run("load \"Objects\"\nexpect field Bike Gauge.laps == 3\nexpect field Bike Gauge.speed in 12..13\n"
                  "expect field Bike Gauge.boosted == true\nexpect field Bike Gauge.rider == \"Ana\"\n"
                  "expect field Bike Gauge.made == 7\nexpect field Bike Gauge.doubled == 6\n"
                  "expect field Bike Gauge.speed == 12.5\nexpect field Bike Gauge.laps > 3\n"),
              1);
    EXPECT_EQ(out.str(), "line 9: expected \"Bike\" Gauge.laps > 3, got 3\n7 passed, 1 failed\n");
    // Two cases to keep apart: "Meter" is not on the object at all, while RigidBody is there but
    // publishes nothing.
    const std::pair<const char*, const char*> bad[] = {
        {"expect field Bike Gauge.wheels == 2",
         "line 2: Gauge publishes no field wheels (it publishes laps, speed, boosted, rider, made, doubled)"},
        {"expect field Bike Meter.laps == 2", "line 2: no Meter on \"Bike\""},
        {"expect field Bike laps == 2", "line 2: expected Class.field, got laps"},
        {"expect field Bike RigidBody.mass == 2", "line 2: RigidBody publishes no field mass (it publishes none)"},
    };
    for (const auto& [script, message] : bad) {
        EXPECT_EQ(run("load \"Objects\"\n" + std::string(script) + "\n"), 2) << script;
        EXPECT_EQ(err.str().rfind(message, 0), 0u) << script << "\n got: " << err.str();
    }
}

TEST_F(RunnerObjectsTest, PlaceMovesTheBodyAndStopsIt) {
    // The fourth number of place is the turn about the vertical axis in degrees; the fourth of
    // expect position is the tolerance allowed.
    EXPECT_EQ(run("load \"Objects\"\nplace Bike 4 5 6 90\nexpect position Bike 4 5 6 0.0001\n"), 0) << out.str();
    SceneObject* bike = rt.find("Bike");
    EXPECT_NEAR(bike->eulerAngles().y, 90, 1e-3);
    // The scene starts the body at 8 along z. Placing it must clear that, or it would drift off
    // the given spot in the next frames.
    EXPECT_EQ(bike->get<RigidBody>()->velocity(), (Vec3{0, 0, 0}));
    EXPECT_EQ(run("frames 1\nplace Bike 1 2\n"), 2);
    EXPECT_EQ(err.str().rfind("line 2: missing argument", 0), 0u) << err.str();
}

TEST_F(RunnerObjectsTest, SoundsCountOnlyWhenHeard) {
    EXPECT_EQ(run("load \"Objects\"\n"), 0);
    auto* speaker = rt.find("Speaker")->get<audio::AudioSource>();
    // Played from the test itself, before the script starts, so the record of sounds must outlive
    // a single script.
    speaker->playOneShot(audio::clip("bell"));
    // "coin" is started while the listener is paused, so it must not count as played. The pause is
    // lifted again at once, as it applies to all sounds.
    audio::setListenerPaused(true);
    speaker->playOneShot(audio::clip("coin"));
    audio::setListenerPaused(false);
    EXPECT_EQ(run("expect sound \"bell\" played\nexpect no sound \"coin\" played\nexpect no sound \"bell\" played\n"
                  "expect sound \"crash\" played\n"),
              1);
    EXPECT_EQ(out.str(),
              "line 3: expected no sound \"bell\" played, got played\n"
              "line 4: expected the sound \"crash\" played, got not played\n"
              "2 passed, 2 failed\n");
}

TEST_F(RunnerTest, NegativeExpectationsAndEventFields) {
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "runner-events";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "analytics");
    // Two events share a name and differ in location, with another one between them. "Number 2"
    // therefore has to mean the second of that name, not the second line of the file.
    std::ofstream(dir / "analytics" / "events.jsonl")
        << R"({"time":"t","kind":"ad","name":"Reward:Revive","adType":1,"location":"Revive","provider":"house"})" "\n"
        << R"({"time":"t","kind":"custom","name":"Bike","params":{"level":3,"coins":10}})" "\n"
        << R"({"time":"t","kind":"ad","name":"Reward:Revive","adType":1,"location":"Skip","provider":"house"})" "\n";
    // Same runtime and options, but another data folder, because the runner looks for the events
    // there.
    AppContext events{rt, opt, dir.string()};
    log::info("runner test: a line");
    std::string script =
        "expect event \"Reward:Revive\" adType == 1\n"                      // 1
        "expect event \"Reward:Revive\" location == \"Skip\"\n"             // 2: any of them
        "expect event \"Reward:Revive\" 1 location == \"Revive\"\n"         // 3
        "expect event \"Reward:Revive\" last location == \"Skip\"\n"        // 4
        "expect event \"Reward:Revive\" count == 2\n"                       // 5
        "expect event \"Bike\" params.level >= 3\n"                         // 6
        "expect event \"Bike\" params == \"{\\\"level\\\":3,\\\"coins\\\":10}\"\n"  // 7: keys in order
        "expect no event \"Interstitial:Revive\"\n"                         // 8
        "expect no log \"nothing like this\"\n"                             // 9
        "expect event \"Reward:Revive\" 2 location == \"Revive\"\n"         // 10
        "expect event \"Reward:Revive\" 3 location == \"Revive\"\n"         // 11
        "expect event \"Bike\" params.speed == 3\n"                         // 12
        "expect event \"Reward:Revive\" provider != \"house\"\n"            // 13
        "expect no event \"Bike\"\n"                                        // 14
        "expect no log \"runner test:\"\n"                                  // 15
        "expect log \"runner test:\" count == 1\n"                           // 16
        "expect log \"runner test:\" count > 1\n";                           // 17
    EXPECT_EQ(runScriptText(events, script, out, err), 1);
    EXPECT_EQ(out.str(),
              "line 10: expected an analytics event \"Reward:Revive\" (number 2) with location == \"Revive\", got \"Skip\"\n"
              "line 11: expected an analytics event \"Reward:Revive\" (number 3) with location == \"Revive\", got 2 such events\n"
              "line 12: expected an analytics event \"Bike\" with params.speed == 3, got params.speed none\n"
              "line 13: expected an analytics event \"Reward:Revive\" with provider != \"house\", got provider \"house\", \"house\"\n"
              "line 14: expected no analytics event \"Bike\", got 1 event\n"
              "line 15: expected no log line with \"runner test:\", got \"runner test: a line\"\n"
              "line 17: expected log lines with \"runner test:\" count > 1, got 1\n"
              "10 passed, 7 failed\n");
    // This test bypasses run(), so it has to empty the stream itself.
    out.str({});
    // Event number 0 is a mistake in the script, so it gives 2, unlike number 3 above, which
    // merely does not exist and gives 1.
    EXPECT_EQ(runScriptText(events, "expect event \"Bike\" 0 level == 1\n", out, err), 2);
    EXPECT_NE(err.str().find("line 1: events count from 1, got 0"), std::string::npos) << err.str();
}

TEST_F(RunnerTest, ScreenAndSettingsReachTheServices) {
    // Changes made by a script must show in the live services: screen and network in the device,
    // the adNetwork and consent groups in the ad network, and the adManager group in the shared
    // settings.
    EXPECT_EQ(run("screen 720 1280 320 portrait\nset setting adNetwork.latencyFrames 4\n"
                  "set setting adManager.appOpenCooldownSeconds 1.5\nset setting consent.status \"required\"\n"
                  "set setting network.reachability \"none\"\n"),
              0)
        << err.str();
    device::Device& d = device::Device::of(rt);
    EXPECT_EQ(d.screenWidth(), 720);
    EXPECT_EQ(d.screenHeight(), 1280);
    EXPECT_EQ(d.dpi(), 320);
    EXPECT_EQ(d.reachability(), device::NetworkReachability::NotReachable);
    EXPECT_EQ(run("screen 1080 1920 480 portrait insets 90 40\n"), 0) << err.str();
    // Two margins are top and bottom, and the sides stay 0. The four-number form below adds left
    // and right.
    EXPECT_EQ(d.safeInsets(), (device::Insets{90, 40, 0, 0}));
    EXPECT_EQ(run("screen 1920 1080 480 insets 0 30 60 60\n"), 0) << err.str();
    EXPECT_EQ(d.safeInsets(), (device::Insets{0, 30, 60, 60}));
    // No orientation word was given in that script; 1920 x 1080 is wider than tall and reads as
    // landscape.
    EXPECT_EQ(d.orientation(), device::Orientation::Landscape);
    ads::HouseAdNetwork* net = ads::HouseAdNetwork::of(rt);
    EXPECT_EQ(net->behaviour().latencyFrames, 4);
    EXPECT_EQ(net->consentBehaviour().status, ads::ConsentStatus::Required);
    EXPECT_EQ(Settings::current().adManager.appOpenCooldownSeconds, 1.5f);
    // Covers sizes out of range, a shape that contradicts the orientation word, the wrong number
    // of margins, an unknown group, an unknown key, and a value of the wrong type or below its
    // minimum.
    const std::pair<const char*, const char*> bad[] = {
        {"screen 0 100 160", "line 1: a screen is 1..16384 pixels each way, got 0 x 100"},
        {"screen 100 100 0", "line 1: the density must be 1..2000 dpi, got 0"},
        {"screen 1920 1080 320 portrait", "line 1: a portrait screen is taller than wide, got 1920 x 1080"},
        {"screen 1080 1920 320 sideways", "line 1: expected one of portrait, landscape, got sideways"},
        {"screen 1080 1920 320 insets 1", "line 1: screen: give insets TOP BOTTOM, or TOP BOTTOM LEFT RIGHT"},
        {"screen 1080 1920 320 portrait insets 1 -2", "line 1: screen W H DPI [portrait|landscape] [insets TOP BOTTOM [LEFT RIGHT]]: margins are pixels, 0 or more, not -2"},
        {"set setting adNetwork.latency 3", "line 1: \"adNetwork.latency\" is not a setting"},
        {"set setting adNetwork.latencyFrames -1", "line 1: \"adNetwork.latencyFrames\" should be a whole number of at least 0"},
        {"set setting adNetwork.fill 1", "line 1: \"adNetwork.fill\" should be true or false"},
        {"set setting latencyFrames 3", "line 1: \"latencyFrames\" should be GROUP.KEY"},
        {"set setting adNetwork.latencyFrames soon", "line 1: expected a number, true, false or a string in double quotes, got soon"},
        {"set setting ads.fill true", "line 1: \"ads\" is not a setting"},
    };
    for (const auto& [script, message] : bad) {
        EXPECT_EQ(run(std::string(script) + "\n"), 2) << script;
        EXPECT_EQ(err.str().rfind(message, 0), 0u) << script << "\n got: " << err.str();
    }
    EXPECT_EQ(net->behaviour().latencyFrames, 4);  // a refused setting changes nothing
    // Settings are shared by the whole process, so the defaults are put back for the tests that
    // follow.
    Settings::current() = Settings{};
}

TEST_F(RunnerTest, RestartStartsANewLaunchOnlyWhereTheRunHasOne) {
    // With no relaunch function set, restart is a script error.
    EXPECT_EQ(run("restart\n"), 2);
    EXPECT_EQ(err.str(), "line 1: this run cannot restart (it has a single launch)\n");
    // A launch of the test's own: a fresh runtime with the same two scenes.
    std::unique_ptr<Runtime> next;
    int launches = 0;
    // The runner calls this on restart and goes on with the runtime it returns. The test keeps the
    // ownership in next, so that runtime stays alive after the call.
    ctx.relaunch = [&]() -> Runtime& {
        ++launches;
        next = std::make_unique<Runtime>();
        installServices(*next);
        next->addScene("Again", [](Runtime& r) { r.create("Fresh"); });
        return *next;
    };
    // There is no load after the restart, so restart itself must bring up the first scene of the
    // new runtime. The rest of the same script then runs there.
    EXPECT_EQ(run("load 1\nrestart\nexpect scene \"Again\"\nexpect active Fresh true\n"), 0) << err.str();
    EXPECT_EQ(launches, 1);
    // The context has moved to the new runtime and no longer refers to the fixture's own.
    EXPECT_EQ(&ctx.runtime(), next.get());
}

TEST(Options, CommandLine) {
    Options o;
    std::string err;
    ASSERT_TRUE(parseOptions({"--headless", "--data-dir", "/tmp/x", "--seed", "42", "--verbose", "--frames", "10"}, o, err));
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.frames, 10);
    // Missing values, malformed numbers and options that exclude each other. An empty --data-dir
    // is refused too, although a value is present. In the --scene row --headless comes last, so
    // that conflict cannot be judged from the earlier arguments alone.
    const std::pair<std::vector<std::string>, const char*> bad[] = {
        {{"--fast"}, "unknown argument \"--fast\""},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "-1"}, "--seed needs a whole number"},
        {{"--frames", "ten"}, "--frames needs a whole number"},
        {{"--script", "a.scn"}, "--script needs --headless"},
        {{"--headless", "--script", "a.scn", "--frames", "3"}, "cannot be combined"},
        {{"--data-dir", ""}, "--data-dir needs a folder"},
        {{"--headless", "--size", "800x600"}, "--size is a window option; --headless has no window"},
        {{"--scene", "Menu", "--headless"}, "--scene is a window option"},
        {{"--headless", "--screenshot", "a.png"}, "--screenshot needs the window build"},
    };
    for (const auto& [args, message] : bad) {
        // Fresh options for each row; otherwise a --headless from one row would still be set in
        // the next.
        Options x;
        EXPECT_FALSE(parseOptions(args, x, err)) << args[0];
        EXPECT_NE(err.find(message), std::string::npos) << err;
    }
}

TEST(Options, ABadCommandLineExitsWith2) {
    // Runs the real program, so this also covers what happens between the parser and the exit
    // code. popen reads only standard output, hence the redirection of the error stream.
    std::string cmd = std::string(VELOROAD_GAME_BINARY) + " --headless --bogus 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string text;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) text += buf;
    // pclose gives a wait status and not the exit code itself, so WEXITSTATUS has to take the code
    // out of it.
    int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(text.find("veloroad: unknown argument \"--bogus\""), std::string::npos) << text;
    EXPECT_NE(text.find("usage: veloroad"), std::string::npos);
}

}  // namespace
}  // namespace vr::app
