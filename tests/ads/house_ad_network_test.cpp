/*
 * Drives the house ad network through a real Runtime, one frame at a time, and checks what it
 * answers and in which frame. Requests are answered inside a later frame and never inside the
 * call, so the tests register callbacks, run frames and only then look. While a full-screen card
 * covers the game its events are held back, and they arrive in a frame after the card has closed.
 * The network's behaviour settings are changed between steps to bring about refusals, caps and
 * automatic closes.
 */
#include "platform/ads/house_ad_network.hpp"

#include <gtest/gtest.h>

#include "platform/runtime/log.hpp"
#include "platform/runtime/utc_clock.hpp"

namespace vr::ads {
namespace {

class HouseAdNetworkTest : public ::testing::Test {
protected:
    // A latency of 3 frames leaves room to act between a request and its answer. The log is
    // cleared last, so the tests read only lines written after installation.
    HouseAdNetworkTest() {
        Settings s;
        s.adNetwork.latencyFrames = 3;
        net = &HouseAdNetwork::install(rt, s);
        log::clear();
    }

    // Loads a full-screen ad of the given kind and runs frames until it arrives.
    template <class Ad>
    std::shared_ptr<Ad> loaded(void (HouseAdNetwork::*load)(std::string_view, const AdRequest&, LoadCallback<Ad>),
                               const char* id) {
        // The callback writes to this local by reference, so the frames that deliver the answer
        // must run before the function returns.
        std::shared_ptr<Ad> got;
        (net->*load)(id, AdRequest{}, [&](std::shared_ptr<Ad> ad, std::optional<AdError> e) {
            EXPECT_FALSE(e.has_value());
            got = std::move(ad);
        });
        // One frame more than the latency, which also covers a latency of 0, where the answer
        // still takes one frame.
        rt.runFrames(net->behaviour().latencyFrames + 1);
        return got;
    }

    Runtime rt;
    // Borrowed from install(); the fixture does not delete it.
    HouseAdNetwork* net = nullptr;
};

TEST_F(HouseAdNetworkTest, LoadsCompleteAfterTheirLatencyInsideAFrame) {
    EXPECT_EQ(AdsSdk::of(rt), net);
    EXPECT_EQ(&HouseAdNetwork::install(rt), net);  // installed once
    // Latency and the frame the answer is due in: 0 and 1 both mean the next frame, because
    // nothing is answered inside the call, and 4 means the fourth.
    for (auto [latency, frames] : {std::pair{0, 1}, {1, 1}, {4, 4}}) {
        SCOPED_TRACE(latency);
        net->behaviour().latencyFrames = latency;
        // Zero in arrivedAt stands for "not yet", which the check straight after the call relies
        // on.
        uint64_t askedAt = rt.frameCount(), arrivedAt = 0;
        net->loadRewarded("house-rewarded-0004", {}, [&](std::shared_ptr<RewardedAd> ad, std::optional<AdError> e) {
            EXPECT_TRUE(ad && ad->canShowAd());
            EXPECT_FALSE(e);
            arrivedAt = rt.frameCount();
        });
        EXPECT_EQ(arrivedAt, 0u) << "never inside the call";
        // Six frames outlast the longest latency of 4, so a late answer shows up as a wrong
        // difference instead of a missing one.
        rt.runFrames(6);
        EXPECT_EQ(arrivedAt - askedAt, static_cast<uint64_t>(frames));
    }
    // A callback that fails is logged and the others still arrive.
    int arrived = 0;
    net->initialize([&](const InitializationStatus&) { throw std::runtime_error("boom"); });
    net->initialize([&](const InitializationStatus&) { ++arrived; });
    // One frame is enough although the load latency is still 4 from the loop above: initialization
    // does not wait for it.
    rt.frame(1.0 / 60);
    EXPECT_EQ(arrived, 1);
    EXPECT_TRUE(net->initialized());
    EXPECT_TRUE(log::contains("boom"));
}

TEST_F(HouseAdNetworkTest, NoFillAnswersAnErrorAndTheIdIsNeverLoggedInFull) {
    net->behaviour().fill = false;
    std::optional<AdError> error;
    // Starts as true so that a callback that never ran cannot pass for one that brought no ad.
    bool gotAd = true;
    net->loadInterstitial("house-interstitial-0003", {}, [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> e) {
        gotAd = ad != nullptr;
        error = e;
    });
    auto banner = net->createBanner("house-banner-0001", {320, 50}, AdPosition::Bottom);
    std::optional<AdError> bannerError;
    banner->loadFailed.add([&](AdError e) { bannerError = e; });
    banner->load({});
    // Exactly the fixture's latency: a refusal takes as long as a filled request.
    rt.runFrames(3);
    ASSERT_TRUE(error);
    EXPECT_FALSE(gotAd);
    EXPECT_EQ(error->code, error_code::kNoFill);
    EXPECT_EQ(error->text(), "Code: 3, Message: No fill., Domain: house");
    ASSERT_TRUE(bannerError);
    // A banner whose load failed stays in the list, just not as loaded.
    EXPECT_FALSE(net->banners().at(0).loaded);

    // An empty id is answered after one frame instead of three, and as an invalid request even
    // though fill is still off. The error kept from the interstitial has to be replaced for this
    // to pass.
    net->loadAppOpen("", {}, [&](std::shared_ptr<AppOpenAd>, std::optional<AdError> e) { error = e; });
    rt.runFrames(1);
    EXPECT_EQ(error->code, error_code::kInvalidRequest);

    // The call record keeps only the last four characters of the id.
    EXPECT_EQ(net->calls().front(), "interstitial.load ...0003");
    // The ids used here start with "house-", so finding that prefix in a log line would mean more
    // than the tail had been written.
    for (const auto& line : log::lines()) EXPECT_EQ(line.find("house-"), std::string::npos) << line;
}

TEST_F(HouseAdNetworkTest, RewardedEndsWithOrWithoutTheReward) {
    for (bool withReward : {true, false}) {
        SCOPED_TRACE(withReward);
        auto ad = loaded(&HouseAdNetwork::loadRewarded, "house-rewarded-0004");
        ASSERT_TRUE(ad);
        std::vector<std::string> seen;
        ad->opened.add([&] { seen.push_back("opened"); });
        ad->closed.add([&] { seen.push_back("closed"); });
        ad->show([&](const Reward& r) { seen.push_back("reward " + r.type + " " + std::to_string(int(r.amount))); });
        // The ad is spent by show() itself, before any frame runs and before its outcome is known.
        EXPECT_FALSE(ad->canShowAd());
        ASSERT_TRUE(net->fullScreen());
        EXPECT_EQ(net->fullScreen()->format, AdFormat::Rewarded);
        rt.runFrames(2);
        EXPECT_TRUE(rt.covered());
        EXPECT_TRUE(seen.empty()) << "the game is paused behind the card: nothing reaches it";
        // The return value says that a card was closed, not that a reward was paid: it is true in
        // both rounds.
        EXPECT_TRUE(net->finish(withReward));
        EXPECT_FALSE(net->fullScreen());
        EXPECT_FALSE(net->finish(true)) << "nothing left on screen";
        rt.runFrames(1);
        // The held events come out together in one frame, in the order they would have happened,
        // with the reward before the close.
        std::vector<std::string> want = {"opened", "reward coins 1", "closed"};
        if (!withReward) want = {"opened", "closed"};
        EXPECT_EQ(seen, want);
    }
    // An interstitial never pays, whatever it is told.
    auto inter = loaded(&HouseAdNetwork::loadInterstitial, "house-interstitial-0003");
    int closed = 0;
    inter->closed.add([&] { ++closed; });
    inter->show();
    EXPECT_TRUE(net->finish(true));
    rt.runFrames(1);
    EXPECT_EQ(closed, 1);
}

TEST_F(HouseAdNetworkTest, ShowFailuresAndSpentOrDestroyedAds) {
    auto first = loaded(&HouseAdNetwork::loadInterstitial, "house-interstitial-0003");
    auto second = loaded(&HouseAdNetwork::loadAppOpen, "house-app-open-0005");
    std::vector<int> failures;
    int opened = 0;
    // The two ads have different types, so their handlers are attached through the common base.
    for (FullScreenAd* ad : {static_cast<FullScreenAd*>(first.get()), static_cast<FullScreenAd*>(second.get())}) {
        ad->failedToShow.add([&](AdError e) { failures.push_back(e.code); });
        ad->opened.add([&] { ++opened; });
    }
    first->show();
    second->show();  // while the first is on screen
    rt.runFrames(1);
    EXPECT_TRUE(failures.empty()) << "held while the card covers the game";
    EXPECT_TRUE(second->canShowAd()) << "a refused show does not spend the ad";
    net->finish(false);
    first->show();  // spent
    rt.runFrames(1);
    // The order is that of the show() calls: the second ad's refusal was queued behind the card,
    // and the first ad's came after it closed.
    EXPECT_EQ(failures, (std::vector<int>{error_code::kAnotherAdShowing, error_code::kAlreadyShown}));

    net->behaviour().showFail = true;
    // The second ad is still unspent here, so the failure comes from the showFail setting and not
    // from an earlier show.
    second->show();
    EXPECT_FALSE(net->fullScreen());
    rt.runFrames(1);
    EXPECT_EQ(failures.back(), error_code::kShowFailed);
    // Still 1, from the first ad's only successful show: a refused show raises no opened event.
    EXPECT_EQ(opened, 1);

    // Destroyed while on screen (the game let go of it): the card is a screen
    // of its own and stays until it is closed, and no event follows.
    net->behaviour().showFail = false;
    auto third = loaded(&HouseAdNetwork::loadInterstitial, "house-interstitial-0003");
    int closed = 0;
    third->opened.add([&] { ++opened; });
    third->closed.add([&] { ++closed; });
    third->show();
    third->destroy();
    third.reset();
    rt.runFrames(2);
    EXPECT_TRUE(net->fullScreen());
    EXPECT_TRUE(rt.covered());
    EXPECT_TRUE(net->closeFullScreen());
    rt.runFrames(2);
    EXPECT_FALSE(rt.covered());
    // Stays at 1 because the third ad's opened event was still held behind the card when the ad
    // was destroyed, and it is dropped rather than delivered late.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 0);
}

TEST_F(HouseAdNetworkTest, CardCloseButtonAndAutoFinish) {
    net->behaviour().rewardAfterFrames = 5;
    auto ad = loaded(&HouseAdNetwork::loadRewarded, "house-rewarded-0004");
    int rewards = 0;
    ad->show([&](const Reward&) { ++rewards; });
    // With a reward due after 5 frames, the fourth leaves it unearned and the fifth earns it.
    // Closing the card then pays according to that flag.
    rt.runFrames(4);
    EXPECT_FALSE(net->fullScreen()->rewardEarnedOnClose);
    rt.runFrames(1);
    EXPECT_TRUE(net->fullScreen()->rewardEarnedOnClose);
    EXPECT_TRUE(net->closeFullScreen());
    rt.runFrames(1);
    EXPECT_EQ(rewards, 1);

    // The card now closes by itself after 10 frames: it is still up after 9, and after 11 it is
    // gone and the reward has arrived, with no call to finish() or closeFullScreen().
    net->behaviour().autoFinish = AdAutoFinish::Reward;
    net->behaviour().autoFinishFrames = 10;
    ad = loaded(&HouseAdNetwork::loadRewarded, "house-rewarded-0004");
    ad->show([&](const Reward&) { ++rewards; });
    rt.runFrames(9);
    EXPECT_TRUE(net->fullScreen());
    rt.runFrames(2);
    EXPECT_FALSE(net->fullScreen());
    EXPECT_EQ(rewards, 2);
}

// The app pauses behind every card and its return looks for an app-open ad:
// the app-open unit's cap keeps one from following another.
TEST_F(HouseAdNetworkTest, AnAppOpenAdIsNotShowableUntilTheGapAfterTheLastOneClosed) {
    // The clock starts from a fixed time and follows the runtime, so runSeconds() is what moves
    // the gap along and real time plays no part.
    UtcClock::of(rt).followRuntime(UtcTime{} + std::chrono::hours(24 * 365 * 50));
    net->behaviour().appOpenGapSeconds = 30;
    // Both app-open ads are loaded before either is shown, so the cap is seen acting on an ad that
    // is already in hand.
    auto first = loaded(&HouseAdNetwork::loadAppOpen, "house-app-open-0005");
    auto next = loaded(&HouseAdNetwork::loadAppOpen, "house-app-open-0005");
    auto inter = loaded(&HouseAdNetwork::loadInterstitial, "house-interstitial-0003");
    EXPECT_TRUE(next->canShowAd());
    first->show();
    // If the gap counted from the opening, 10 + 29.9 = 39.9 seconds would already be past the 30
    // and the check below would fail.
    rt.runSeconds(10);  // on screen: the gap counts from the close
    EXPECT_TRUE(net->closeFullScreen());
    rt.runSeconds(29.9);
    EXPECT_FALSE(next->canShowAd());
    EXPECT_TRUE(inter->canShowAd()) << "only the app-open unit is capped";
    std::vector<int> failures;
    next->failedToShow.add([&](AdError e) { failures.push_back(e.code); });
    // 29.9 + 0.2 = 30.1 seconds since the close, just over the gap. The margins on both sides keep
    // frame rounding from deciding the result.
    rt.runSeconds(0.2);
    EXPECT_TRUE(next->canShowAd());
    next->show();
    EXPECT_TRUE(net->fullScreen());
    EXPECT_TRUE(failures.empty());

    net->finish(false);
    net->behaviour().appOpenGapSeconds = 0;  // no cap
    // Loaded right after another app-open ad closed, so with any real gap it would be refused.
    auto third = loaded(&HouseAdNetwork::loadAppOpen, "house-app-open-0005");
    EXPECT_TRUE(third->canShowAd());
}

TEST_F(HouseAdNetworkTest, BannersAreStateForTheRenderer) {
    auto top = net->createBanner("house-banner-0001", {320, 50}, AdPosition::Top);
    // Placed by coordinates instead of a screen edge, which is why its state reads as not
    // anchored.
    auto placed = net->createBanner("house-custom-banner-0002", {300, 250}, 20, 40);
    int loads = 0;
    top->loaded.add([&] { ++loads; });
    top->load({});
    // One frame into a latency of 3, so the first load is still pending when the second one is
    // asked for.
    rt.runFrames(1);
    top->load({});  // a second load replaces the first
    top->show();
    auto states = net->banners();
    ASSERT_EQ(states.size(), 2u);
    // Visible and loaded are independent: show() takes effect at once, while the picture is still
    // on its way.
    EXPECT_TRUE(states[0].visible);
    EXPECT_FALSE(states[0].loaded);
    EXPECT_EQ(states[1].unitTail, "...0002");
    EXPECT_FALSE(states[1].anchored);
    EXPECT_EQ(states[1].xPx, 20);
    EXPECT_EQ(states[1].sizeDp.heightDp, 250);
    // Three frames from the second load. A count of 2 would mean that the replaced load had been
    // answered too.
    rt.runFrames(3);
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(net->banners()[0].loaded);
    top->hide();
    EXPECT_FALSE(net->banners()[0].visible);
    placed->destroy();
    placed->show();  // does nothing once destroyed
    EXPECT_EQ(net->banners().size(), 1u);
    top.reset();  // dropped without destroy: gone as well
    EXPECT_TRUE(net->banners().empty());
}

TEST_F(HouseAdNetworkTest, ConsentFollowsItsSettings) {
    // One row of settings and what it should lead to: which of the three steps reports an error,
    // and the consent status left at the end.
    struct Case {
        const char* name;
        ConsentSettings consent;
        bool updateFails, formLoadFails, formShowFails;
        ConsentStatus statusAfterForm;
    };
    ConsentSettings required;
    required.status = ConsentStatus::Required;
    required.privacyOptions = PrivacyOptionsRequirement::Required;
    // Each variant is a copy of the plain "required" settings with a single thing changed, so a
    // failing row points at that one setting.
    ConsentSettings updateError = required, loadError = required, showError = required, refused = required;
    updateError.update = ConsentUpdateOutcome::Error;
    loadError.form = ConsentFormOutcome::LoadError;
    showError.form = ConsentFormOutcome::ShowError;
    refused.canRequestAds = false;
    const Case cases[] = {
        {"form shown", required, false, false, false, ConsentStatus::Obtained},
        {"update error", updateError, true, false, false, ConsentStatus::Unknown},
        {"form load error", loadError, false, true, false, ConsentStatus::Required},
        {"form show error", showError, false, false, true, ConsentStatus::Required},
        {"refused", refused, false, false, false, ConsentStatus::Obtained},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forgets the previous row's outcome. The two checks below show that nothing is granted
        // before an update has been answered, even where the settings allow ads.
        net->reset();
        net->consentBehaviour() = c.consent;
        EXPECT_FALSE(net->canRequestAds());
        EXPECT_EQ(net->privacyOptionsRequirementStatus(), PrivacyOptionsRequirement::Unknown);
        ConsentRequestParameters params;
        params.tagForUnderAgeOfConsent = true;
        params.debugSettings = ConsentDebugSettings{DebugGeography::EEA, {"A1"}};
        // The outer optional tells whether the callback ran, the inner one whether it carried an
        // error. With a single level, success and silence would look the same.
        std::optional<std::optional<AdError>> updated, dismissed;
        std::optional<bool> formLoaded;
        net->update(params, [&](std::optional<AdError> e) {
            updated = e;
            if (e) return;
            // Loading the form starts inside the update's callback and showing it inside the
            // load's, so the steps run one after another: one frame for the update, then two more
            // for the form.
            net->loadConsentForm([&](std::shared_ptr<ConsentForm> form, std::optional<AdError> le) {
                formLoaded = form != nullptr;
                EXPECT_EQ(le.has_value(), form == nullptr);
                if (form) form->show([&](std::optional<AdError> se) { dismissed = se; });
            });
        });
        // The request's parameters can be read back at once, before any frame has run.
        EXPECT_TRUE(net->lastConsentRequest()->tagForUnderAgeOfConsent);
        EXPECT_EQ(net->lastConsentRequest()->debugSettings->testDeviceHashedIds, std::vector<std::string>{"A1"});
        rt.runFrames(1);
        ASSERT_TRUE(updated);
        EXPECT_EQ(updated->has_value(), c.updateFails);
        rt.runFrames(2);
        // After a failed update no form is asked for, so formLoaded stays empty and must not be
        // dereferenced.
        if (!c.updateFails) {
            EXPECT_EQ(*formLoaded, !c.formLoadFails);
            if (!c.formLoadFails) {
                EXPECT_EQ(dismissed->has_value(), c.formShowFails);
            }
        }
        EXPECT_EQ(net->consentStatus(), c.statusAfterForm);
        // Permission follows the update and the canRequestAds setting, not the form: a form that
        // fails leaves the status at Required yet ads may be requested, while "refused" reaches
        // Obtained and they may not.
        EXPECT_EQ(net->canRequestAds(), !c.updateFails && c.consent.canRequestAds);
    }
    // Starts out holding an error, so finding it empty proves that the callback ran and reported
    // success. This relies on the last row's settings, which still require privacy options.
    std::optional<AdError> privacy = AdError{};
    net->showPrivacyOptionsForm([&](std::optional<AdError> e) { privacy = e; });
    rt.runFrames(1);
    EXPECT_FALSE(privacy);
    net->consentBehaviour().privacyOptions = PrivacyOptionsRequirement::NotRequired;
    // Once privacy options are not required, asking for the form is answered with an error.
    net->showPrivacyOptionsForm([&](std::optional<AdError> e) { privacy = e; });
    rt.runFrames(1);
    EXPECT_TRUE(privacy);
}

}  // namespace
}  // namespace vr::ads
