// What the level run reports to analytics and when it asks for reward offers.
#include "levels_test_support.hpp"


#include "game/analytics/analytics_tracker.hpp"
#include "platform/analytics/analytics_sdk.hpp"

namespace vr::game::testing {
namespace {

class LevelReports : public LevelTest {
protected:
    // The tracker is in place and has run a frame before a test loads the level, so the "Started"
    // event sent during set-up is recorded as well.
    void SetUp() override {
        LevelTest::SetUp();
        rt.create("Analytics")->add<AnalyticsTracker>();
        frame();
    }
    // Names of the progression events sent so far, "Started:Scene:Levels_7" and the like.
    std::vector<std::string> progression() {
        std::vector<std::string> out;
        for (const auto& e : analytics::AnalyticsSdk::install(rt, "").events())
            if (e.kind == "progression") out.push_back(e.name);
        return out;
    }
};

// Loading the level sends "Started"; the two calls send the rest. Endless ignores the stored 7 and
// reports 1, and the mode string goes into the name unchanged, spaces included.
TEST_F(LevelReports, LevelsReportTheLevelNumberEndlessReportsOne) {
    start("Levels", 7);
    gm().GameFailed();
    gm().GameComplete();
    start("Endless One Way", 7);
    gm().GameFailed();
    gm().GameComplete();
    const std::vector<std::string> want = {
        "Started:Scene:Levels_7", "Failed:Scene:Levels_7", "Completed:Scene:Levels_7",
        "Started:Scene:Endless One Way_1", "Failed:Scene:Endless One Way_1", "Completed:Scene:Endless One Way_1"};
    EXPECT_EQ(progression(), want);
}

TEST_F(LevelReports, NoFamilyReportsNothing) {
    start("", 4);
    EXPECT_TRUE(progression().empty());
}

// The first start finds the tutorial key unset in the fresh store and asks for nothing. The second
// differs only in that key.
TEST_F(LevelReports, LevelStartOfferOnlyOnceTheFirstTutorialIsBehindThePlayer) {
    start("Levels", 2);
    EXPECT_FALSE(offerOpen());
    store().setInt(keys::TutorialRewardComplete, 1);
    start("Levels", 2);
    EXPECT_TRUE(offerOpen());
    EXPECT_EQ(offers->telemetryLocation, RewardOfferManager::kStartLocation);
}

TEST_F(LevelReports, FreshInstallAsksForTheFirstOfferWhenTheTutorialCloses) {
    start("Levels", 1);
    // With the first frame of start() the checks fall at about 7.42 s and 7.62 s, so the tutorial
    // closes between them and the offer opens with it.
    seconds(7.4);
    EXPECT_TRUE(active("ButtonTutorial"));
    EXPECT_FALSE(offerOpen());
    seconds(0.2);
    EXPECT_FALSE(active("ButtonTutorial"));
    EXPECT_TRUE(offerOpen());
    EXPECT_EQ(offers->telemetryLocation, RewardOfferManager::kStartLocation);
}

TEST_F(LevelReports, EverySwitchCountdownAsksForTheStartOfferAgain) {
    store().setInt(keys::TutorialRewardComplete, 1);
    store().setInt(keys::Initial1, 1);
    store().setInt(keys::Initial2, 1);
    start("Levels", 2);
    // With the tutorial key set, the start has already opened an offer. It has to be closed here,
    // or the check before the countdown ends would see the old one.
    closeOffer();
    seconds(3);
    gm().ChangeController();
    // The countdown takes 2.6 s: nothing is asked for at 2.5 s, and the offer is open at 2.65 s.
    seconds(2.5);
    EXPECT_FALSE(offerOpen());
    seconds(0.15);
    EXPECT_TRUE(offerOpen());
}

TEST_F(LevelReports, CompletionAsksForTheCompletionOffer) {
    start("Levels", 2);
    gm().GameComplete();
    EXPECT_TRUE(offerOpen());
    EXPECT_EQ(offers->telemetryLocation, RewardOfferManager::kCompletionLocation);
}

TEST_F(LevelReports, ClosingTheCompletionOfferLeavesTheGameStopped) {
    // The fixture turns this pause off; here it is wanted. The offer opens over a game already
    // stopped by the complete panel, so closing it must bring back the scale it found, 0, and not
    // simply 1.
    offers->pauseDuringOffer = true;
    start("Levels", 2);
    EXPECT_EQ(rt.timeScale(), 1.0f);
    gm().GameComplete();
    ASSERT_TRUE(offerOpen());
    closeOffer();
    EXPECT_EQ(rt.timeScale(), 0.0f);
    EXPECT_TRUE(active("LevelCompletePanel"));
}

}  // namespace
}  // namespace vr::game::testing
