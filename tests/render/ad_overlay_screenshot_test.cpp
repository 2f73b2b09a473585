/*
 * Puts a banner and a rewarded full-screen ad over the showcase scene and checks both the pixels
 * and the ad network's state. Each test requests its ad through the SDK, runs frames so the house
 * network can act on it, then compares the picture with the rectangle the overlay code itself
 * computes. Presses go straight to adOverlayPointer, whose result tells whether the overlay took
 * them.
 */
#include "offscreen.hpp"
#include "platform/ads/house_ad_network.hpp"
#include "render/ad_overlay.hpp"

namespace vr::render::testing {
namespace {

class AdOverlayShot : public OffscreenTest {
protected:
    ads::HouseAdNetwork& net() { return *ads::HouseAdNetwork::of(*rt_); }
};

TEST_F(AdOverlayShot, ALoadedBannerShowsAtItsPosition) {
    ASSERT_TRUE(load("Render Showcase"));
    // Without latency the three frames run below are enough for the load to finish.
    net().behaviour().latencyFrames = 0;
    auto banner = ads::AdsSdk::of(*rt_)->createBanner("ca-app-pub-test/banner", {320, 50}, ads::AdPosition::Bottom);
    banner->load({});
    banner->show();
    rt_->runFrames(3);
    ASSERT_EQ(net().banners().size(), 1u);
    ASSERT_TRUE(net().banners()[0].loaded);
    Rect r = bannerRect(net().banners()[0], device::Device::of(*rt_).dpi(), kWidth, kHeight);
    Picture p = shoot();
    p.save("banner");
    EXPECT_NEAR(r.center().x, kWidth / 2.0f, 1);
    // y counts up from the bottom of the picture, so a bottom banner starts at 0.
    EXPECT_EQ(r.y, 0);
    EXPECT_TRUE(rectangleDrawnAt(p, r, 3));
    Rgb face = p.mean({r.xMax() - 30, r.center().y - 3, 20, 6});
    EXPECT_GT(brightness(face), 0.85f);
    banner->hide();
    rt_->runFrames(1);
    // The same patch near the right end read above 0.85 with the banner up, so the scene behind it
    // has to be darker than 0.8 there.
    EXPECT_LT(brightness(shoot().mean({r.xMax() - 30, r.center().y - 3, 20, 6})), 0.8f) << "a hidden banner is not drawn";
}

TEST_F(AdOverlayShot, ARewardedCardCoversTheGameAndItsCloseButtonEndsIt) {
    ASSERT_TRUE(load("Render Showcase"));
    net().behaviour().latencyFrames = 0;
    // The first picture, 2 frames after show, falls short of these 5; the 6 frames after it make
    // 8, so the reward is due before the close button is pressed.
    net().behaviour().rewardAfterFrames = 5;
    std::shared_ptr<ads::RewardedAd> ad;
    ads::AdsSdk::of(*rt_)->loadRewarded("ca-app-pub-test/rewarded", {}, [&](std::shared_ptr<ads::RewardedAd> a, std::optional<ads::AdError>) { ad = a; });
    rt_->runFrames(3);
    ASSERT_TRUE(ad);
    int rewards = 0;
    ad->show([&](const ads::Reward&) { ++rewards; });
    rt_->runFrames(2);
    shoot().save("rewarded_card_counting");
    rt_->runFrames(6);
    ASSERT_TRUE(net().fullScreen());
    Picture p = shoot();
    p.save("rewarded_card");
    Rect card = cardRect(kWidth, kHeight);
    EXPECT_TRUE(rectangleDrawnAt(p, card));
    EXPECT_LT(brightness(p.meanFrac(0.0f, 0.0f, 0.1f, 0.1f)), 0.2f) << "the game is dimmed behind the card";
    // The card takes presses: one outside the close button does nothing, the close button ends it.
    EXPECT_TRUE(adOverlayPointer(*rt_, card.center(), true, kWidth, kHeight));
    EXPECT_TRUE(net().fullScreen());
    EXPECT_TRUE(adOverlayPointer(*rt_, cardCloseRect(kWidth, kHeight).center(), true, kWidth, kHeight));
    rt_->runFrames(2);
    EXPECT_FALSE(net().fullScreen());
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(adOverlayPointer(*rt_, card.center(), true, kWidth, kHeight)) << "without a card the game gets the pointer";
}

}  // namespace
}  // namespace vr::render::testing
