// The game behind a full-screen ad, played through the scenario runner: the
// ad is held for a minute and everything the player could lose behind it is
// compared, exactly, with what it was when the ad came up.
#include <gtest/gtest.h>

#include <sstream>

#include "app/options.hpp"
#include "app/runner.hpp"
#include "content/scene_table.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/ads/time_count.hpp"
#include "game/levels/game_manager.hpp"
#include "game/levels/timer.hpp"
#include "platform/ads/house_ad_network.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/services.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/ui/graphics.hpp"

namespace vr::app {
namespace {

// What a minute behind an ad must not change.
struct Frozen {
    Vec3 rider, velocity;
    int timer = 0;
    std::string chances;
    int crashes = 0, coins = 0;
    float adCount = 0;
    double gameTime = 0;
    std::vector<Vec3> traffic;

    static Frozen of(Runtime& rt) {
        Frozen f;
        SceneObject* bike = rt.find("rigid_bike");
        f.rider = bike->position();
        f.velocity = bike->get<RigidBody>()->velocity();
        // The level fixture has no level timer, chances text or timed interstitial.
        if (game::Timer* t = game::Timer::Instance()) f.timer = t->x;
        if (ui::Text* t = game::GameManager::Instance()->CoillisionText.get()) f.chances = t->text;
        f.crashes = game::GameManager::count;
        f.coins = ProgressStore::instance().getInt("Score");
        if (game::TimeCount* c = game::TimeCount::instance.get()) f.adCount = c->timeRemaining;
        f.gameTime = rt.timeSinceLevelLoad();
        for (SceneObject* car : rt.findAllWithTag("UseableCars")) f.traffic.push_back(car->position());
        return f;
    }
    void expectSame(const Frozen& o) const {
        EXPECT_EQ(rider, o.rider);
        EXPECT_EQ(velocity, o.velocity);
        EXPECT_EQ(timer, o.timer);
        EXPECT_EQ(chances, o.chances);
        EXPECT_EQ(crashes, o.crashes);
        EXPECT_EQ(coins, o.coins);
        EXPECT_EQ(adCount, o.adCount);
        EXPECT_EQ(gameTime, o.gameTime);
        EXPECT_EQ(traffic, o.traffic);
    }
};

class AdsPauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProgressStore::instance().resetForTests();
        installServices(rt, ::testing::TempDir());
        content::registerScenes(rt);
        net = ads::HouseAdNetwork::of(rt);
    }
    void TearDown() override { ProgressStore::instance().resetForTests(); }
    void run(std::string_view script) {
        std::ostringstream out, err;
        ASSERT_EQ(runScriptText(ctx, script, out, err), 0) << out.str() << err.str();
    }
    // Holds the ad on screen a minute of 50 frames a second; the game must not move.
    void holdAMinute(ads::AdFormat format) {
        ASSERT_TRUE(net->fullScreen());
        ASSERT_EQ(net->fullScreen()->format, format);
        run("frames 1");  // the frame after the show: the app loses the focus and pauses
        ASSERT_TRUE(rt.covered());
        const Frozen before = Frozen::of(rt);
        const double real = rt.realtime();
        run("fps 50\nwait 60");
        EXPECT_TRUE(rt.covered());
        EXPECT_NEAR(rt.realtime() - real, 60, 1e-6);
        EXPECT_EQ(net->fullScreen()->framesOnScreen, 3001u);
        Frozen::of(rt).expectSame(before);
        net->clearCalls();
    }
    bool called(const std::string& prefix) const {
        for (const auto& c : net->calls())
            if (c.starts_with(prefix)) return true;
        return false;
    }

    Runtime rt;
    Options opt;
    AppContext ctx{rt, opt, ::testing::TempDir()};
    ads::HouseAdNetwork* net = nullptr;
};

// With the app-wide services loaded first: loads the scene after `setUp`,
// declines the start offer and lets the autopilot ride to the timed interstitial.
constexpr const char* kRideToTheTimedInterstitial = R"(
fps 50
frames 2
click "No Thanks"
autopilot on
wait 49.5
)";
std::string rideToTheTimedInterstitial(const std::string& setUp) {
    return "load \"Fixture Offers\"\nframes 10\nads fill on\nset store \"initial1\" int 1\n" + setUp +
           kRideToTheTimedInterstitial;
}

// The timed interstitial, 50 s into a level the autopilot rides.
TEST_F(AdsPauseTest, ALevelStandsStillBehindTheTimedInterstitialAndGoesOnAfterIt) {
    run(rideToTheTimedInterstitial(R"(
set store "Mode" string "Levels"
set store "Levels" int 20
set store "Unlocklevels" int 19
load "LevelScene 20"
)"));
    holdAMinute(ads::AdFormat::Interstitial);
    const Vec3 at = rt.find("rigid_bike")->position();
    run("ads finish close\nframes 1");
    EXPECT_FALSE(rt.covered());
    EXPECT_FALSE(called("app-open.show")) << "the return from the ad shows no app-open ad";
    EXPECT_FALSE(called("app-open.load"));
    EXPECT_GT(game::TimeCount::instance->timeRemaining, 49.9f) << "the count starts over when the ad closes";
    run("wait 1");
    EXPECT_GT(rt.find("rigid_bike")->position().z, at.z + 2) << "and the ride goes on";
}

// An endless run with traffic: nothing on the road moves behind the ad.
TEST_F(AdsPauseTest, TrafficAndTheVehicleChancesStandStillBehindAnInterstitial) {
    run(rideToTheTimedInterstitial(R"(
set store "Mode" string "EndlessTwoWay"
load "Endless TwoWay"
)"));
    ASSERT_FALSE(rt.findAllWithTag("UseableCars").empty());
    holdAMinute(ads::AdFormat::Interstitial);
    const std::string chances = game::GameManager::Instance()->CoillisionText->text;
    run("ads finish close\nframes 2");
    EXPECT_EQ(game::GameManager::Instance()->CoillisionText->text, chances);
    EXPECT_FALSE(called("app-open.show"));
}

// A rewarded video paying a revive, held a minute before it pays.
TEST_F(AdsPauseTest, ARewardedReviveHeldAMinutePaysIntoTheGameAsItWas) {
    run(R"(
set store "Mode" string "Levels"
set store "Levels" int 2
set store "Unlocklevels" int 1
set store "initial1" int 1
ads fill on
load "Fixture Ads Level"
fps 30
frames 2
click "No Thanks"
wait 3
call rigid_bike Ride 100
wait 1.5
call rigid_bike Halt
call Obstacle revive
click ReviveButton
wait 1.5
click ReviveButton
)");
    holdAMinute(ads::AdFormat::Rewarded);
    run(R"(
ads finish reward
frames 1
expect active RevivePanel false
expect timescale == 1
expect position rigid_bike 0 1 100 0.1
expect event "Reward:Revive Player Reward"
)");
    EXPECT_FALSE(called("app-open.show"));
}

}  // namespace
}  // namespace vr::app
