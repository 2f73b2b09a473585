// The level run with the ad manager in the scene: banners at set-up and on
// the panels, and the revive paid by a rewarded video.
#include "levels_test_support.hpp"

#include "game/ads/admob_manager.hpp"
#include "platform/ads/house_ad_network.hpp"

namespace vr::game::testing {
namespace {

class LevelAds : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        net = &ads::HouseAdNetwork::install(rt);  // the one the services put in
        net->behaviour().latencyFrames = 1;
        ads = rt.create("Ads")->add<AdMobManager>();
        applyAdManagerSettings(*ads, AdManagerSettings{});
        rt.runFrames(4);
    }
    bool called(const std::string& prefix) const {
        for (const auto& c : net->calls())
            if (c.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // The revive panel up with the time stopped, as a crash leaves it.
    void crashedWithVideoReady() {
        start("Levels", 4);
        ads->LoadRewarded();
        rt.runFrames(3);
        gm().RevivePanal->setActive(true);
        rt.setTimeScale(0);
        fx.rider->setPosition({3, 1, 90});
        net->clearCalls();
    }

    ads::HouseAdNetwork* net = nullptr;
    AdMobManager* ads = nullptr;
};

TEST_F(LevelAds, SetUpShowsTheBannerAndPanelsTheCustomOne) {
    net->clearCalls();
    start("Levels", 2);
    rt.runFrames(2);
    EXPECT_TRUE(called("banner.show"));
    gm().Buttons("Pause");
    rt.runFrames(2);
    EXPECT_TRUE(called("banner.show ...0002"));  // the custom banner on the pause panel
    net->clearCalls();
    gm().Buttons("Resume");
    rt.runFrames(2);
    EXPECT_TRUE(called("banner.hide ...0002"));
}

TEST_F(LevelAds, PaidReviveRespawnsAtTheCheckpoint) {
    crashedWithVideoReady();
    gm().Revive();
    EXPECT_EQ(GameManager::skipCount, 1);
    rt.runFrames(2);
    ASSERT_TRUE(net->finish(true));
    rt.runFrames(3);
    EXPECT_EQ(GameManager::skipCount, 0);
    EXPECT_EQ(rt.timeScale(), 1.0f);
    EXPECT_FALSE(active("RevivePanel"));
    EXPECT_NEAR(fx.rider->position().x, 0, 1e-3);  // at the spawn point, settling onto the road
    EXPECT_NEAR(fx.rider->position().z, 0, 1e-3);
    EXPECT_FALSE(rt.loadPending());
}

TEST_F(LevelAds, FailedShowLoadsAFreshVideoAndLeavesTheReviveArmed) {
    crashedWithVideoReady();
    net->behaviour().showFail = true;
    gm().Revive();
    rt.runFrames(3);
    EXPECT_TRUE(called("rewarded.load"));
    EXPECT_EQ(GameManager::skipCount, 1);
    EXPECT_TRUE(active("RevivePanel"));
    EXPECT_EQ(rt.timeScale(), 0.0f);
}

}  // namespace
}  // namespace vr::game::testing
