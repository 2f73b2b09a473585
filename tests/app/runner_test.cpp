#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <sys/wait.h>

#include "app/options.hpp"
#include "app/runner.hpp"
#include "platform/runtime/utc_clock.hpp"
#include "platform/services.hpp"
#include "platform/ui/ui.hpp"

namespace vr::app {
namespace {

TEST(Runner, Tokenize) {
    auto words = [](std::string_view line) {
        std::vector<std::string> out;
        for (const Token& t : tokenize(line)) out.push_back((t.quoted ? "q:" : "") + t.text);
        return out;
    };
    EXPECT_EQ(words("  click   Play  # the play button"), (std::vector<std::string>{"click", "Play"}));
    EXPECT_EQ(words("expect text Score == \"10 # not a comment\""),
              (std::vector<std::string>{"expect", "text", "Score", "==", "q:10 # not a comment"}));
    EXPECT_EQ(words(R"(set store Mode string "say \"hi\" \\o/")"),
              (std::vector<std::string>{"set", "store", "Mode", "string", R"(q:say "hi" \o/)"}));
    EXPECT_EQ(words("call \"Game Manager\" Buttons \"\""),
              (std::vector<std::string>{"call", "q:Game Manager", "Buttons", "q:"}));
    EXPECT_TRUE(words("# only a comment").empty());
    EXPECT_THROW(tokenize("expect log \"open"), ScriptError);
}

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        installServices(rt);
        rt.addScene("First", [](Runtime& r) {
            SceneObject* c = r.create("Canvas");
            c->add<ui::Canvas>();
            SceneObject* b = r.create("Locked", c);
            b->add<ui::Button>()->interactable = false;
            r.create("Thing")->add<ui::Text>()->text = "hello";
        });
        rt.addScene("Second", [](Runtime& r) { r.create("Other"); });
    }
    int run(std::string_view script) {
        out.str({});
        err.str({});
        return runScriptText(ctx, script, out, err);
    }
    Runtime rt;
    Options opt;
    AppContext ctx{rt, opt, ::testing::TempDir()};
    std::ostringstream out, err;
};

TEST_F(RunnerTest, ExpectationsAreCountedAndAFailureLetsTheScriptGoOn) {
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
        EXPECT_EQ(run(std::string(script) + "\nframes 1\n"), 2) << script;
        EXPECT_NE(err.str().find(message), std::string::npos) << script << "\n got: " << err.str();
    }
}

TEST_F(RunnerTest, BootLoadsTheFirstSceneAndRunsAFrame) {
    EXPECT_EQ(run("load 1\nboot\nexpect scene == 0\nexpect scene \"First\"\n"), 0);
    EXPECT_EQ(out.str(), "2 passed, 0 failed\n");
    Runtime bare;
    AppContext none{bare, opt, ::testing::TempDir()};
    EXPECT_EQ(runScriptText(none, "boot\n", out, err), 2);
    EXPECT_NE(err.str().find("line 1: the scene table has no game scenes to boot"), std::string::npos);
}

TEST_F(RunnerTest, WaitAndFramesFollowTheFrameRate) {
    EXPECT_EQ(run("load 0\nfps 30\nwait 2\n"), 0);
    EXPECT_EQ(rt.frameCount(), 61u);
    EXPECT_NEAR(rt.timeSinceLevelLoad(), 2.0 + 1.0 / 60, 1e-4);  // the load frame ran at 60
    EXPECT_EQ(run("frames 5\n"), 0);
    EXPECT_EQ(rt.frameCount(), 66u);
}

TEST_F(RunnerTest, TheClockFollowsWaitsAndMovesOnByItself) {
    UtcTime start = UtcTime{} + std::chrono::hours(24 * 365 * 57);
    UtcClock::of(rt).followRuntime(start);
    auto secondsSinceStart = [&] { return std::chrono::duration<double>(UtcClock::of(rt).now() - start).count(); };
    EXPECT_EQ(run("load 0\nfps 30\nwait 10\nclock advance 3600\n"), 0);
    EXPECT_NEAR(secondsSinceStart(), 1.0 / 60 + 10 + 3600, 1e-4);
    EXPECT_EQ(run("clock advance -1\n"), 2);
    EXPECT_EQ(err.str(), "line 1: seconds must be 0..315360000, got -1\n");
}

TEST(Options, CommandLine) {
    Options o;
    std::string err;
    ASSERT_TRUE(parseOptions({"--headless", "--data-dir", "/tmp/x", "--seed", "42", "--verbose", "--frames", "10"}, o, err));
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.frames, 10);
    const std::pair<std::vector<std::string>, const char*> bad[] = {
        {{"--fast"}, "unknown argument \"--fast\""},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "-1"}, "--seed needs a whole number"},
        {{"--frames", "ten"}, "--frames needs a whole number"},
        {{"--script", "a.scn"}, "--script needs --headless"},
        {{"--headless", "--script", "a.scn", "--frames", "3"}, "cannot be combined"},
        {{"--data-dir", ""}, "--data-dir needs a folder"},
    };
    for (const auto& [args, message] : bad) {
        Options x;
        EXPECT_FALSE(parseOptions(args, x, err)) << args[0];
        EXPECT_NE(err.find(message), std::string::npos) << err;
    }
}

TEST(Options, ABadCommandLineExitsWith2) {
    std::string cmd = std::string(VELOROAD_GAME_BINARY) + " --headless --bogus 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string text;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) text += buf;
    int status = pclose(p);
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(text.find("veloroad: unknown argument \"--bogus\""), std::string::npos) << text;
    EXPECT_NE(text.find("usage: veloroad"), std::string::npos);
}

}  // namespace
}  // namespace vr::app
