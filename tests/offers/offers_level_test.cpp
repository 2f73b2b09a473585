// Plays tests/scenarios/offers_level.scn with the game and checks that the
// analytics file holds the level's events in the order they happened.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

// Runs the real game as a child process with a fixed seed and its own data directory, then reads
// back the events it wrote.
TEST(OffersLevelScenario, EventsArriveInTheOrderOfPlay) {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/veloroad-offers-level-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string cmd = std::string(VELOROAD_GAME_BINARY) + " --headless --seed 1 --data-dir " + dir +
                            " --script " VELOROAD_SOURCE_DIR "/tests/scenarios/offers_level.scn 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string output;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) output += buf;
    // The output is read to its end before this call, or a full pipe could block the game. pclose
    // waits for the exit, so the events file is complete when it is opened.
    const int status = pclose(p);
    ASSERT_EQ(WEXITSTATUS(status), 0) << output;

    std::vector<std::string> names;
    std::ifstream in(dir + "/analytics/events.jsonl");
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::ordered_json::parse(line);  // keeps the parameters in file order
        std::string name = j["name"];
        // Parameters are joined to the name as compact JSON, so one string comparison covers both.
        if (j.contains("params")) name += " " + j["params"].dump();
        names.push_back(name);
    }
    fs::remove_all(dir);
    const std::vector<std::string> expected = {
        "Started:Level:Levels_2",
        R"(Level {"Mode":"Levels","Number":"2","Status":"Started"})",
        "RewardOffer_Shown_Level Start Reward",
        "RewardOffer_Declined_Level Start Reward",
        "Completed:Level:Levels_2",
        R"(Level {"Mode":"Levels","Number":"2","Status":"Completed"})",
        "RewardOffer_Shown_Level Complete Reward",
        "RewardOffer_Declined_Level Complete Reward",
        "Interstitial:Level Complete Reward Declined",
        "Game_Quit",
    };
    // Comparing whole lists makes a missing, extra or swapped event fail.
    EXPECT_EQ(names, expected);
}

}  // namespace
