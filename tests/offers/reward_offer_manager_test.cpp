/*
 * Drives the dialog that offers coins for watching a video, against a house ad network, and checks
 * the coins stored, the time scale and the analytics events in order. A Show call opens the dialog
 * and normally stops time; accepting or declining closes it and puts the time scale back, and
 * coins arrive only after the video has finished. The fixture's helpers load the ads, fetch the
 * manager and collect the events sent since the last look, so each check covers only its own step.
 * The progress store is shared by the whole process, so it is emptied before and after each test.
 */
#include "game/offers/reward_offer_manager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../game_ads/ads_fixture.hpp"
#include "game/analytics/analytics_tracker.hpp"
#include "game/core/keys.hpp"
#include "platform/analytics/analytics_sdk.hpp"
#include "platform/device/device.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/ui/ui.hpp"

namespace vr::game {
namespace {

using Names = std::vector<std::string>;

// A runtime with the house ad network, the analytics SDK and a tracker; the
// ad manager is made by the tests that want one.
class RewardOfferTest : public AdsFixture {
protected:
    RewardOfferTest() {
        store().resetForTests();
        sdk = &analytics::AnalyticsSdk::install(rt, "");
        rt.create("Analytics")->add<AnalyticsTracker>()->myType = GameType::Game3D;
        frames(1);
    }
    // Resetting here as well keeps this test's coins and keys from reaching whatever test runs
    // next in the same process.
    ~RewardOfferTest() override { store().resetForTests(); }

    static ProgressStore& store() { return ProgressStore::instance(); }

    // A ready ad manager holding a loaded rewarded video and interstitial.
    AdMobManager* adsWithFill() {
        AdMobManager* m = readyManager();
        m->LoadRewarded();
        m->LoadInterstitial(false);
        // The loads are only asked for above; the network answers within these two frames, and the
        // probes then confirm that both ads are held.
        frames(2);
        EXPECT_TRUE(AdMobManagerProbe{*m}.rewardedLoaded());
        EXPECT_TRUE(AdMobManagerProbe{*m}.interstitialLoaded());
        return m;
    }
    // The manager, made on first use as the game makes it inside a frame.
    RewardOfferManager& offers() {
        RewardOfferManager* m = RewardOfferManager::Instance();
        EXPECT_NE(m, nullptr);
        // A manager that has just been made is not created until a frame has run. Later calls skip
        // the frame, so fetching the manager again does not move time or ads on.
        if (!m->created()) frames(1);
        return *m;
    }
    // Analytics event names sent since the last call.
    Names sent() {
        Names out;
        // The event log only grows, and seen marks how far it has been read. Calling sent() and
        // dropping the result is therefore a way to discard earlier events.
        for (size_t i = seen; i < sdk->events().size(); ++i) out.push_back(sdk->events()[i].name);
        seen = sdk->events().size();
        return out;
    }
    // The player taps a dialog button where it is drawn on screen.
    void tap(ui::Button& b) {
        // This goes through the screen hit test, so it also proves that the button can be reached
        // where it is drawn. Tests that call click() directly skip that. A failed assertion here
        // leaves only this helper, and the test goes on.
        ASSERT_TRUE(ui::UiSystem::of(rt).clickAt(ui::rectOf(*b.object()).screenRect().center()));
    }

    analytics::AnalyticsSdk* sdk = nullptr;
    size_t seen = 0;
};

TEST_F(RewardOfferTest, BuildsItsDialogOnASurvivingCanvas) {
    RewardOfferManager& m = offers();
    EXPECT_EQ(RewardOfferManager::Instance(), &m);
    EXPECT_EQ(m.objectName(), "RewardOfferManager");
    EXPECT_TRUE(m.object()->keepAcrossLoads());

    ASSERT_TRUE(m.uiCanvas);
    EXPECT_EQ(m.uiCanvas->objectName(), "RewardOfferCanvas");
    EXPECT_EQ(m.uiCanvas->sortingOrder, 500);
    EXPECT_EQ(m.uiCanvas->renderMode, ui::RenderMode::ScreenSpaceOverlay);
    auto* scaler = m.uiCanvas->object()->get<ui::CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->uiScaleMode, ui::ScaleMode::ConstantPhysicalSize);  // half a dp a unit
    EXPECT_EQ(scaler->defaultSpriteDpi, 320.0f);

    ASSERT_TRUE(m.panelRoot);
    EXPECT_EQ(m.panelRoot->name, "RewardOfferPanel");
    // The dialog is built hidden, so making the manager shows nothing until an offer opens.
    EXPECT_FALSE(m.panelRoot->activeSelf());
    EXPECT_EQ(m.panelRoot->get<ui::Image>()->color, (Color{0, 0, 0, 0.45f}));
    SceneObject* dialog = m.panelRoot->findChild("Dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ui::rectOf(*dialog).sizeDelta, (Vec2{640, 460}));
    EXPECT_EQ(dialog->get<ui::Image>()->color, (Color{0.13f, 0.13f, 0.13f, 0.95f}));

    struct TextCase {
        ui::Text* text;
        const char* name;
        Vec2 position, size;
        int fontSize;
        ui::FontStyle style;
    };
    // The texts are checked from one table; the trace names the row that failed.
    for (const TextCase& c : {TextCase{m.titleText, "Title", {0, 170}, {600, 60}, 36, ui::FontStyle::Bold},
                              TextCase{m.messageText, "Message", {0, 30}, {580, 220}, 28, ui::FontStyle::Normal}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.text, nullptr);
        EXPECT_EQ(c.text->objectName(), c.name);
        EXPECT_EQ(ui::rectOf(*c.text->object()).anchoredPosition, c.position);
        EXPECT_EQ(ui::rectOf(*c.text->object()).sizeDelta, c.size);
        EXPECT_EQ(c.text->fontSize, c.fontSize);
        EXPECT_EQ(c.text->fontStyle, c.style);
        EXPECT_EQ(c.text->font, RewardOfferManager::FontPath);
        EXPECT_EQ(c.text->alignment, ui::TextAnchor::MiddleCenter);
    }
    struct ButtonCase {
        ui::Button* button;
        const char* caption;
        Vec2 position;
    };
    // The two buttons sit 270 units apart and are 240 wide, which leaves a gap of 30 between them.
    for (const ButtonCase& c : {ButtonCase{m.acceptButton, "Watch Video", {-135, -160}},
                                ButtonCase{m.declineButton, "No Thanks", {135, -160}}}) {
        SCOPED_TRACE(c.caption);
        ASSERT_NE(c.button, nullptr);
        EXPECT_EQ(c.button->objectName(), c.caption);
        EXPECT_EQ(ui::rectOf(*c.button->object()).anchoredPosition, c.position);
        EXPECT_EQ(ui::rectOf(*c.button->object()).sizeDelta, (Vec2{240, 100}));
        EXPECT_EQ(c.button->colors.normalColor, (Color{0, 0.45f, 0.9f, 1}));
        EXPECT_EQ(c.button->colors.highlightedColor, (Color{0.12f, 0.6f, 0.95f, 1}));
        EXPECT_EQ(c.button->colors.pressedColor, (Color{0, 0.35f, 0.7f, 1}));
        // The state colours are applied to the target graphic, so it must be the button's own
        // image for presses to show.
        EXPECT_EQ(c.button->targetGraphic.get(), c.button->object()->get<ui::Image>());
        auto* label = c.button->object()->findChild("Label")->get<ui::Text>();
        EXPECT_EQ(label->text, c.caption);
        EXPECT_EQ(label->fontStyle, ui::FontStyle::Bold);
    }

    // It survives a scene load; a second manager in a scene removes itself.
    rt.addScene("Next", [](Runtime& r) { r.create("Stray")->add<RewardOfferManager>(); });
    rt.loadScene(0);
    frames(2);
    EXPECT_EQ(RewardOfferManager::Instance(), &m);
    EXPECT_EQ(rt.findIncludingInactive("Stray"), nullptr);
}

TEST_F(RewardOfferTest, MadeBetweenFramesItSurvivesALoadAskedForAtOnce) {
    rt.addScene("Next", [](Runtime&) {});
    // offers() is not used here because it would run a frame first. The load is asked for while
    // the manager is not yet created, so it must already be marked to survive.
    RewardOfferManager* m = RewardOfferManager::Instance();
    rt.loadScene(0);
    frames(2);
    EXPECT_EQ(RewardOfferManager::Instance(), m);
    EXPECT_TRUE(m->created());
}

TEST_F(RewardOfferTest, ReferenceResolutionIsAtLeast720By1280) {
    struct Case {
        int w, h;
        Vec2 reference;
    };
    // Each side is raised to its minimum on its own: 600x1000 becomes 720x1280, while 1080x2400
    // passes both minimums and stays as it is.
    for (const Case& c : {Case{600, 1000, {720, 1280}}, Case{1080, 2400, {1080, 2400}}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        Runtime local;
        // The size is set before the manager is made, so that the canvas scaler takes its
        // reference from it.
        device::Device::of(local).setScreenSize(c.w, c.h);
        RewardOfferManager* m = RewardOfferManager::Instance();
        ASSERT_NE(m, nullptr);
        local.runFrames(1);
        EXPECT_EQ(m->uiCanvas->object()->get<ui::CanvasScaler>()->referenceResolution, c.reference);
    }
}

TEST_F(RewardOfferTest, AcceptedOffersPayExactlyTheirReward) {
    struct Case {
        void (RewardOfferManager::*show)();
        const char* location;
        const char* granted;
        int coins;
    };
    // Each row holds a pointer to the Show method and what it should pay, so both offers run
    // through the same steps.
    const Case cases[] = {
        {&RewardOfferManager::ShowLevelStartOffer, "Level Start Reward", "LevelStartRewardGranted", 50},
        {&RewardOfferManager::ShowLevelCompletionOffer, "Level Complete Reward", "LevelCompleteRewardGranted", 200},
    };
    adsWithFill();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        const std::string L = c.location;
        // Starting from 1000 shows that the reward is added to the balance: 1050 after the start
        // offer, 1200 after the completion offer.
        store().setInt(keys::Score, 1000);
        // Drops the events of the previous case and of the setup.
        sent();
        RewardOfferManager& m = offers();
        (m.*c.show)();
        EXPECT_TRUE(m.panelRoot->activeSelf());
        EXPECT_EQ(rt.timeScale(), 0.0f);
        tap(*m.acceptButton);
        EXPECT_FALSE(m.panelRoot->activeSelf());
        // Time runs again as soon as the button is tapped, before the video has finished.
        EXPECT_EQ(rt.timeScale(), 1.0f);
        frames(2);
        // The video ends with its reward earned. The coins are looked for only after further
        // frames.
        ASSERT_TRUE(net->finish(true));
        frames(3);
        EXPECT_EQ(store().getInt(keys::Score), 1000 + c.coins);
        EXPECT_EQ(sent(), (Names{"RewardOffer_Shown_" + L, "RewardOffer_Accepted_" + L, "Reward:" + L, c.granted}));
        // The video just shown is used up, so the next case needs a new one.
        AdMobManager::Instance()->LoadRewarded();
        frames(2);
    }
    // The default of -1 tells a missing key apart from bike 0. The bike is checked by range, 0 to
    // 4, and not by an exact number.
    const int bike = store().getInt(keys::LastRewardedBike, -1);
    EXPECT_GE(bike, 0);
    EXPECT_LE(bike, 4);
}

TEST_F(RewardOfferTest, DecliningPaysNothingAndTriesAnInterstitial) {
    adsWithFill();
    store().setInt(keys::Score, 10);
    // Half speed is used because a dialog that simply set time back to 1 would pass at normal
    // speed.
    rt.setTimeScale(0.5f);
    RewardOfferManager& m = offers();
    m.ShowLevelCompletionOffer();
    EXPECT_EQ(rt.timeScale(), 0.0f);
    tap(*m.declineButton);
    EXPECT_EQ(rt.timeScale(), 0.5f);
    EXPECT_FALSE(m.panelOpen);
    // No frame runs between the tap and this check, so declining shows the interstitial within the
    // click itself.
    EXPECT_TRUE(net->fullScreen());
    EXPECT_EQ(sent(), (Names{"RewardOffer_Shown_Level Complete Reward", "RewardOffer_Declined_Level Complete Reward",
                             "Interstitial:Level Complete Reward Declined"}));
    net->finish(false);
    frames(3);
    EXPECT_EQ(store().getInt(keys::Score), 10);
    // The key must be absent, which is stricter than a zero: declining never writes a bike.
    EXPECT_FALSE(store().hasKey(keys::LastRewardedBike));

    // With no interstitial ready there is no impression, only a fresh load.
    frames(1);
    // Removes any interstitial held by now, which sets up the case with nothing to show.
    AdMobManager::Instance()->DestroyInterstitial();
    // Clears the record of network calls so that the load found below can only come from this
    // decline.
    net->clearCalls();
    m.ShowLevelStartOffer();
    m.declineButton->click();
    EXPECT_EQ(sent(), (Names{"RewardOffer_Shown_Level Start Reward", "RewardOffer_Declined_Level Start Reward"}));
    EXPECT_TRUE(called("interstitial.load"));
    EXPECT_FALSE(net->fullScreen());
}

TEST_F(RewardOfferTest, AcceptingWithoutAVideoFallsBackToTheInterstitial) {
    AdMobManager* ads = readyManager();
    // Only an interstitial is loaded, so accepting finds no rewarded video. The failure is
    // reported first, then the interstitial is shown under the offer's location with "Declined"
    // added.
    ads->LoadInterstitial(false);
    frames(2);
    RewardOfferManager& m = offers();
    m.ShowLevelStartOffer();
    m.acceptButton->click();
    EXPECT_EQ(sent(), (Names{"RewardOffer_Shown_Level Start Reward", "RewardOffer_Accepted_Level Start Reward",
                             "RewardedAdFailed_Level Start Reward", "Interstitial:Level Start Reward Declined"}));
    EXPECT_TRUE(called("rewarded.load"));
    // The score key was never written, so a failed video does not even store a zero.
    EXPECT_FALSE(store().hasKey(keys::Score));
    EXPECT_EQ(rt.timeScale(), 1.0f);
}

TEST_F(RewardOfferTest, WithoutAnAdManagerAcceptingIsAQuietFailure) {
    RewardOfferManager& m = offers();
    int declined = 0;
    m.ShowLevelStartOffer();
    m.onDecline = [&] { ++declined; };
    m.acceptButton->click();
    // A failed accept ends in the decline callback, called once, so the caller still hears that
    // the offer is over. With no ad manager, no failure event is sent either.
    EXPECT_EQ(declined, 1);
    EXPECT_EQ(sent(), (Names{"RewardOffer_Shown_Level Start Reward", "RewardOffer_Accepted_Level Start Reward"}));
    EXPECT_FALSE(store().hasKey(keys::Score));
}

TEST_F(RewardOfferTest, AnOfferWhileOneIsOpenIsDropped) {
    adsWithFill();
    RewardOfferManager& m = offers();
    m.ShowLevelStartOffer();
    // The second call must leave the open offer's title, location and reward alone and send no
    // event of its own.
    m.ShowLevelCompletionOffer();
    EXPECT_EQ(m.titleText->text, "Bonus Bicycle");
    EXPECT_EQ(m.telemetryLocation, "Level Start Reward");
    EXPECT_EQ(sent(), (Names{"RewardOffer_Shown_Level Start Reward"}));
    m.acceptButton->click();
    frames(2);
    net->finish(true);
    frames(3);
    EXPECT_EQ(store().getInt(keys::Score), 50);  // the dropped offer's 200 never comes
}

TEST_F(RewardOfferTest, TheTimeScaleBeforeTheDialogComesBack) {
    RewardOfferManager& m = offers();
    rt.setTimeScale(0.5f);
    m.ShowLevelCompletionOffer();
    EXPECT_EQ(m.previousTimeScale, 0.5f);
    rt.setTimeScale(0);  // the level-complete screen stops time meanwhile
    m.declineButton->click();
    // The scale noted when the dialog opened is written back, whatever was set in between: 0.5
    // returns although time was at 0 when the button was clicked.
    EXPECT_EQ(rt.timeScale(), 0.5f);

    // With pausing off, opening leaves the time scale alone, and closing must not disturb it
    // either.
    m.pauseDuringOffer = false;
    m.ShowLevelStartOffer();
    EXPECT_EQ(rt.timeScale(), 0.5f);
    m.declineButton->click();
    EXPECT_EQ(rt.timeScale(), 0.5f);
}

TEST_F(RewardOfferTest, MissingUiShowsNothing) {
    RewardOfferManager& m = offers();
    frames(1);
    // One missing part is enough for the Show call to give up before it opens the panel, stops at
    // a half-built dialog or sends the shown event. The frame after the destroy lets the removal
    // take effect.
    rt.destroy(m.acceptButton->object());
    frames(1);
    m.ShowLevelStartOffer();
    EXPECT_FALSE(m.panelOpen);
    EXPECT_FALSE(m.panelRoot->activeSelf());
    EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace vr::game
