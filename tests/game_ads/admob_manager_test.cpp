/*
 * Drives the ad manager against the house ad network, from the consent flow and start-up through
 * banners and remote switches to interstitial, rewarded and app-open ads. A test builds a manager,
 * runs frames so that the network's delayed answers arrive, then checks the network's recorded
 * calls, the log lines and private flags read through the probe. Calls and log lines pile up, so
 * they are cleared just before an action whose own effects are to be checked. Time rules use a
 * clock the tests move by hand, which running frames does not change. In the recorded calls the
 * endings 0001 to 0005 stand for the standard banner, custom banner, interstitial, rewarded and
 * app-open ad.
 */
#include <optional>
#include <vector>

#include "ads_fixture.hpp"
#include "game/analytics/remote_ad_switches.hpp"

namespace vr::game {
namespace {

using ads::ConsentStatus;

class AdMobConsentTest : public AdsFixture {};

// One row of the consent table. The fields from update to canRequestAds script the network's
// answers; those from warning onwards are what the manager must do with them.
struct ConsentCase {
    const char* name;
    ConsentUpdateOutcome update;
    ConsentFormOutcome form;
    ConsentStatus status;
    bool canRequestAds;
    const char* warning;  // the warning's text before " => {error}", or null
    bool formShown;
    // Not simply a copy of canRequestAds: in the first two rows the network says false, yet a
    // failed update or form load still lets ads run.
    bool allowed;
    // True for update and form-load failures. An error while showing the form is logged as a
    // warning but reaches the event as no error, as the last row expects.
    bool errorInEvent;
};

// Checks both the decision and its side effects. For example, NotRequired with canRequestAds false
// shows no form, logs no warning, reports false and leaves the SDK uninitialised, while Obtained
// with true also skips the form but initialises it.
TEST_F(AdMobConsentTest, EveryPathEndsTheFlowAsExpected) {
    const ConsentCase cases[] = {
        {"update error lets ads run", ConsentUpdateOutcome::Error, ConsentFormOutcome::Ok, ConsentStatus::Required,
         false, "AdMobManager: Consent update failed", false, true, true},
        {"form load error lets ads run", ConsentUpdateOutcome::Ok, ConsentFormOutcome::LoadError,
         ConsentStatus::Required, false, "AdMobManager: Consent form load failed", false, true, true},
        {"obtained skips the form", ConsentUpdateOutcome::Ok, ConsentFormOutcome::Ok, ConsentStatus::Obtained, true,
         nullptr, false, true, false},
        {"not required skips the form", ConsentUpdateOutcome::Ok, ConsentFormOutcome::Ok, ConsentStatus::NotRequired,
         false, nullptr, false, false, false},
        {"required shows the form", ConsentUpdateOutcome::Ok, ConsentFormOutcome::Ok, ConsentStatus::Required, true,
         nullptr, true, true, false},
        {"dismissed form with an error still finalizes", ConsentUpdateOutcome::Ok, ConsentFormOutcome::ShowError,
         ConsentStatus::Required, true, "AdMobManager: Consent form show failed", true, true, false},
    };
    for (const ConsentCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one network, so the previous row's state is dropped before this row's
        // answers are installed. The answers must be in place before the manager exists, because
        // it starts the consent flow without being asked.
        net->reset();
        net->consentBehaviour() = ConsentSettings{c.update, c.form, c.status, c.canRequestAds,
                                                  ads::PrivacyOptionsRequirement::NotRequired};
        net->clearCalls();
        log::clear();
        AdMobManager* m = makeManager();
        std::vector<std::pair<bool, std::optional<ads::AdError>>> results;
        // Added before any frame runs, so the result cannot be missed. Collecting results in a
        // list instead of keeping the last one lets the size check catch an event raised twice.
        m->ConsentFlowCompleted.add([&](bool allowed, std::optional<ads::AdError> e) { results.emplace_back(allowed, e); });
        frames(6);

        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].first, c.allowed);
        EXPECT_EQ(results[0].second.has_value(), c.errorInEvent);
        EXPECT_EQ(m->HasUserConsent(), c.allowed);
        EXPECT_EQ(countCalls("consent.form.show"), c.formShown ? 1 : 0);
        EXPECT_EQ(countCalls("initialize"), c.allowed ? 1 : 0);
        // The short text matches any of the three consent warnings, so this proves there was no
        // second, different one; the next check then pins down which warning it was.
        EXPECT_EQ(log::count("AdMobManager: Consent"), c.warning ? 1u : 0u);
        if (c.warning) {
            EXPECT_EQ(log::count(std::string(c.warning) + " => Code: "), 1u);
        }
        if (c.errorInEvent) {
            // Rebuilds the whole line from the error the event carried, which proves that the log
            // and the listener were given the same error.
            EXPECT_TRUE(loggedExactly(std::string(c.warning) + " => " + results[0].second->text()));
        }
        // The old manager must be gone before the next row makes its own, since a second manager
        // destroys itself while the first one lives.
        rt.destroy(m->object());
        frames(1);
    }
}

// With NotRequired and canRequestAds false the flow finishes with a refusal. After that the load
// methods must stop at the consent gate, before any network call.
TEST_F(AdMobConsentTest, RefusedConsentSkipsEveryLoadWithoutAnSdkCall) {
    net->consentBehaviour().status = ConsentStatus::NotRequired;
    net->consentBehaviour().canRequestAds = false;
    AdMobManager* m = makeManager();
    frames(4);
    net->clearCalls();
    log::clear();

    m->LoadBanner();
    m->ShowCustomBanner();
    m->LoadInterstitial(false);
    m->LoadRewarded();
    m->LoadAppOpenAd();
    frames(3);
    // Five load calls, five lines: each kind of ad passes through the same gate and logs once per
    // refused call.
    EXPECT_EQ(log::count("AdMobManager: Consent has not been granted. Skipping ad load."), 5u);
    EXPECT_TRUE(net->calls().empty());

    // Asking for set-up directly is refused too, with a message of its own, so initialisation
    // cannot be used to get round the gate.
    m->Initialize();
    EXPECT_TRUE(loggedExactly("AdMobManager: Consent not granted. Ads initialization deferred."));
    EXPECT_TRUE(net->calls().empty());
}

// Covers a set-up in which nothing runs on awake. The SDK is then initialised on demand by the
// first load, and consent is not consulted at all.
TEST_F(AdMobConsentTest, WithoutConsentOnAwakeTheFirstLoadInitialisesWithoutAnyConsentCall) {
    AdMobManager* m = makeManager([](AdMobManager& a) {
        a.requestConsentOnAwake = false;
        a.initializeOnAwake = false;
        a.autoShowBanner = false;
    });
    frames(2);
    EXPECT_TRUE(net->calls().empty());
    m->LoadInterstitial(false);  // the gate starts the set-up; this load is not made
    frames(2);
    EXPECT_TRUE(AdMobManagerProbe{*m}.sdkInitialized());
    EXPECT_FALSE(called("consent."));
    EXPECT_FALSE(called("interstitial.load"));
    // The SDK is ready now, so the same call reaches the network at once, without a frame in
    // between.
    m->LoadInterstitial(false);
    EXPECT_TRUE(called("interstitial.load"));
}

// The flow also starts by itself, so the two explicit calls here are repeats and still lead to one
// consent update. A reset is what permits the second.
TEST_F(AdMobConsentTest, RequestIsMadeOnceUntilAReset) {
    AdMobManager* m = makeManager([](AdMobManager& a) { a.initializeOnAwake = false; });
    m->RequestConsentAndInitialize();
    m->RequestConsentAndInitialize();
    frames(4);
    EXPECT_EQ(countCalls("consent.update"), 1);
    m->ResetConsentAndRequest();
    // Checked before any frame runs: the reset must clear the finished flag inside the call, not
    // when the new answer arrives.
    EXPECT_FALSE(AdMobManagerProbe{*m}.consentFlowFinished());
    frames(4);
    EXPECT_EQ(countCalls("consent.update"), 2);
    EXPECT_EQ(countCalls("initialize"), 1);  // the SDK stays initialised
}

// Of the four ids in the first row, two are blank and two keep their text without the surrounding
// spaces, tab and newline. In the second row nothing is left, yet debug settings are still sent,
// with an empty id list.
TEST_F(AdMobConsentTest, DebugDeviceIdsAreTrimmedAndBlankOnesDropped) {
    struct Case {
        std::vector<std::string> ids;
        bool eea;
        std::vector<std::string> sent;
    } cases[] = {
        {{"  abc ", "", "\tdef\n", "   "}, true, {"abc", "def"}},
        {{" ", ""}, false, {}},
    };
    for (const Case& c : cases) {
        AdMobManager* m = makeManager([&](AdMobManager& a) {
            a.enableConsentDebug = true;
            a.forceDebugGeographyEEA = c.eea;
            a.tagForUnderAgeOfConsent = true;
            a.consentDebugDeviceIds = c.ids;
        });
        // One frame is enough for the request to be sent; the test reads what was asked and does
        // not wait for the answer.
        frames(1);
        const auto& request = net->lastConsentRequest();
        ASSERT_TRUE(request && request->debugSettings);
        EXPECT_TRUE(request->tagForUnderAgeOfConsent);
        EXPECT_EQ(request->debugSettings->geography, c.eea ? ads::DebugGeography::EEA : ads::DebugGeography::Disabled);
        EXPECT_EQ(request->debugSettings->testDeviceHashedIds, c.sent);
        rt.destroy(m->object());
        frames(1);
    }
}

TEST_F(AdMobConsentTest, PrivacyOptions) {
    AdMobManager* m = readyManager();
    m->ShowPrivacyOptions();
    EXPECT_TRUE(loggedExactly("AdMobManager: Privacy options not required for this user."));
    EXPECT_FALSE(called("consent.privacyOptions.show"));

    // Required, but the form fails: nothing changes and no event is raised.
    net->consentBehaviour().privacyOptions = ads::PrivacyOptionsRequirement::Required;
    net->consentBehaviour().form = ConsentFormOutcome::ShowError;
    int events = 0;
    // Added after start-up has completed, so the event raised by the first consent flow is not
    // counted.
    m->ConsentFlowCompleted.add([&](bool, std::optional<ads::AdError>) { ++events; });
    // Set before the failing form is shown. Consent staying true afterwards therefore proves that
    // a failed form does not make the manager read the network's new answer.
    net->consentBehaviour().canRequestAds = false;
    m->ShowPrivacyOptions();
    frames(2);
    EXPECT_EQ(log::count("AdMobManager: Privacy options form failed => Code: "), 1u);
    EXPECT_TRUE(m->HasUserConsent());
    EXPECT_EQ(events, 0);

    // Closed without an error: the new answer is taken and reported.
    net->consentBehaviour().form = ConsentFormOutcome::Ok;
    m->ShowPrivacyOptions();
    frames(2);
    EXPECT_FALSE(m->HasUserConsent());
    EXPECT_EQ(events, 1);
}

// ------------------------------------------------------------------ lifecycle

class AdMobLifecycleTest : public AdsFixture {};

TEST_F(AdMobLifecycleTest, ASecondManagerDestroysItselfAndTheFirstStays) {
    AdMobManager* first = readyManager();
    EXPECT_EQ(AdMobManager::Instance(), first);
    // A Ref reads as null once its object is destroyed, so the test can ask about the second
    // object later without holding a dangling pointer.
    Ref<SceneObject> second = makeManager({}, "Ads2")->object();
    frames(2);
    EXPECT_EQ(second.get(), nullptr);
    EXPECT_EQ(AdMobManager::Instance(), first);
    EXPECT_TRUE(first->object()->keepAcrossLoads());
    // The call list was cleared once the first manager was ready, so zero means the duplicate
    // withdrew before it sent a consent request.
    EXPECT_EQ(countCalls("consent.update"), 0);
}

// The standard banner is already there, because a ready manager with default settings loads it by
// itself; the calls below add the other four ads.
TEST_F(AdMobLifecycleTest, DestructionClearsInstanceAndDestroysAllFiveAdsInOrder) {
    AdMobManager* m = readyManager();
    m->ShowCustomBanner();
    m->LoadInterstitial(false);
    m->LoadRewarded();
    m->LoadAppOpenAd();
    frames(3);
    ASSERT_TRUE(m->HasAppOpenAdLoaded());
    net->clearCalls();

    rt.destroy(m->object());
    frames(1);
    EXPECT_EQ(AdMobManager::Instance(), nullptr);
    std::vector<std::string> destroys;
    for (const auto& c : net->calls())
        if (c.find(".destroy") != std::string::npos) destroys.push_back(c);
    // Compares the whole list, so a missing, repeated or reordered destroy fails. The order is
    // standard banner, custom banner, interstitial, rewarded, app-open.
    EXPECT_EQ(destroys, (std::vector<std::string>{"banner.destroy ...0001", "banner.destroy ...0002",
                                                  "interstitial.destroy ...0003", "rewarded.destroy ...0004",
                                                  "app-open.destroy ...0005"}));
    EXPECT_TRUE(net->banners().empty());
}

// ------------------------------------------------------------------ banners

class AdMobBannerTest : public AdsFixture {};

// Zero and negative sizes both become 1, whether they come from the settings, as for the standard
// banner, or from the arguments, as for the custom one.
TEST_F(AdMobBannerTest, SizesAreClampedToOneDp) {
    AdMobManager* m = readyManager([](AdMobManager& a) {
        a.bannerWidth = 0;
        a.bannerHeight = -5;
    });
    m->LoadBanner();
    m->ShowCustomBannerAt(0, 0, 0, -5);
    EXPECT_TRUE(called("banner.create ...0001 1x1 top"));
    EXPECT_TRUE(called("banner.create ...0002 1x1 at 0,0"));
}

// A load asked too early is remembered in a flag and made once when set-up ends. Auto-show is off,
// so the one banner created can only come from that remembered request.
TEST_F(AdMobBannerTest, ALoadAskedBeforeReadyIsMadeWhenTheSdkIsReady) {
    AdMobManager* m = makeManager([](AdMobManager& a) { a.autoShowBanner = false; });
    m->LoadBanner();
    EXPECT_TRUE(AdMobManagerProbe{*m}.bannerLoadRequested());
    EXPECT_FALSE(called("banner.create"));
    frames(4);
    EXPECT_FALSE(AdMobManagerProbe{*m}.bannerLoadRequested());
    EXPECT_EQ(countCalls("banner.create ...0001"), 1);
    ASSERT_EQ(net->banners().size(), 1u);
    EXPECT_FALSE(net->banners()[0].visible);  // loaded, not shown without auto-show
}

TEST_F(AdMobBannerTest, EmptyIdsWarnAndCreateNothing) {
    AdMobManager* m = readyManager([](AdMobManager& a) {
        a.androidBannerAdUnitId.clear();
        a.androidCustomBannerAdUnitId.clear();
    });
    m->LoadBanner();
    m->ShowCustomBanner();
    // A load refused for its empty id must not stay pending, or the flag would promise a banner
    // that cannot be made.
    EXPECT_FALSE(AdMobManagerProbe{*m}.bannerLoadRequested());
    EXPECT_TRUE(loggedExactly("AdMobManager: Banner Ad Unit ID is empty. Assign it in the inspector."));
    EXPECT_TRUE(loggedExactly("AdMobManager: Custom banner Ad Unit ID is empty. Assign it in the inspector."));
    EXPECT_FALSE(called("banner.create"));
}

TEST_F(AdMobBannerTest, CustomBannerHiddenWithSuppressionWaitsForAnExplicitShow) {
    AdMobManager* m = readyManager();
    m->ShowCustomBanner();
    m->ShowCustomBanner();  // still loading: one banner, shown once
    // Hidden while still loading: the suppression has to outlive the load, otherwise the banner
    // would appear when its answer arrives two frames later.
    m->HideCustomBanner(true);
    frames(2);
    ASSERT_EQ(net->banners().size(), 2u);
    EXPECT_EQ(countCalls("banner.create ...0002"), 1);
    // Banners are listed in order of creation, so index 0 is the standard banner and index 1 the
    // custom one.
    EXPECT_FALSE(net->banners()[1].visible);
    EXPECT_TRUE(AdMobManagerProbe{*m}.customBannerSuppressed());

    m->ShowCustomBanner();  // loaded: shown at once
    EXPECT_TRUE(net->banners()[1].visible);
    EXPECT_TRUE(AdMobManagerProbe{*m}.customBannerVisible());

    m->HideCustomBanner(false);
    m->LoadNativeAd(false);  // a fresh one loads but stays hidden
    frames(2);
    EXPECT_EQ(countCalls("banner.create ...0002"), 2);
    EXPECT_FALSE(net->banners().back().visible);
}

// The scale is dpi / 160, and halves round to the even number. At 320 dpi, 10,20 doubles to 20,40;
// at 240 dpi the scale is 1.5, so 3 gives 4.5, then 4, and 5 gives 7.5, then 8. A density of 0
// counts as scale 1. Width and height are passed on unscaled.
TEST_F(AdMobBannerTest, ExplicitCoordinatesAreConvertedAtTheScreenDensity) {
    struct Case {
        float dpi;
        int xDp, yDp;
        const char* create;
    } cases[] = {
        {320, 10, 20, "banner.create ...0002 320x50 at 20,40"},
        {240, 3, 5, "banner.create ...0002 320x50 at 4,8"},  // 4.5 -> 4, 7.5 -> 8
        {0, 7, 7, "banner.create ...0002 320x50 at 7,7"},
    };
    AdMobManager* m = readyManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.create);
        device::Device::of(rt).setDpi(c.dpi);
        net->clearCalls();
        // The same manager serves all rows, so this also shows that explicit coordinates create a
        // new banner even when a custom one already exists.
        m->ShowCustomBannerAt(c.xDp, c.yDp, 320, 50);
        EXPECT_TRUE(called(c.create));
    }
}

TEST_F(AdMobBannerTest, ResizingAVisibleCustomBannerRecreatesItInPlace) {
    AdMobManager* m = readyManager();
    // With no custom banner there is nothing to recreate, but the stored 300x250 is the size the
    // next ShowCustomBanner uses.
    m->UpdateNativeTemplateSize(300, 250);  // none yet: only stored
    EXPECT_FALSE(called("banner.create"));
    m->customBannerPosition = BannerAnchor::Bottom;
    m->ShowCustomBanner();
    frames(2);
    m->UpdateNativeTemplateSize(320, 100);
    EXPECT_TRUE(called("banner.create ...0002 300x250 bottom"));
    EXPECT_TRUE(called("banner.create ...0002 320x100 bottom"));
    frames(2);
    // Two banners are the standard one plus a single custom one, so the 300x250 banner was removed
    // when its replacement was made. The new one is visible without another show call.
    ASSERT_EQ(net->banners().size(), 2u);
    EXPECT_TRUE(net->banners()[1].visible);
}

// ------------------------------------------------------------------ remote switches

class AdMobSwitchTest : public AdsFixture {
protected:
    // Switches whose remote values have arrived, all on.
    RemoteAdSwitches* switches() {
        auto* r = rt.create("RemoteAdSwitches")->add<RemoteAdSwitches>();
        frames(1);
        r->connectionBuild = true;
        return r;
    }
};

// The two switches are joined with "or", and the text must match exactly: "True" with a capital
// counts as off.
TEST_F(AdMobSwitchTest, EitherBannerSwitchKeepsTheStandardBanner) {
    struct Case {
        const char *right, *left;
        bool on;
    } cases[] = {{"true", "false", true}, {"false", "true", true}, {"false", "false", false}, {"True", "false", false}};
    AdMobManager* m = readyManager([](AdMobManager& a) { a.autoShowBanner = false; });
    RemoteAdSwitches* r = switches();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.right) + "/" + c.left);
        r->BannerHandlerRight = c.right;
        r->BannerHandlerLeft = c.left;
        // Gives each row a start without a banner, so the first ShowBanner below has to decide
        // whether to load one.
        m->DestroyBanner();
        net->clearCalls();
        m->ShowBanner();  // none yet: loads only when allowed
        EXPECT_EQ(called("banner.create ...0001"), c.on);
        frames(2);
        // LoadBanner ignores the switches. The rows that are off need this, because ShowBanner
        // loaded nothing for them and they would have no banner to hide.
        m->LoadBanner();
        frames(2);
        net->clearCalls();
        m->ShowBanner();  // an existing one is shown or hidden
        EXPECT_EQ(called("banner.show ...0001"), c.on);
        EXPECT_EQ(called("banner.hide ...0001"), !c.on);
    }
}

TEST_F(AdMobSwitchTest, ABannerLoadingWithAutoShowIsShownEvenIfTheSwitchesTurnedOff) {
    AdMobManager* m = readyManager();
    RemoteAdSwitches* r = switches();
    m->ShowBanner();
    // Turned off after ShowBanner, with no further manager call. The frames that follow must not
    // hide the banner, since a changed switch takes effect at the next ShowBanner.
    r->BannerHandlerRight = r->BannerHandlerLeft = "false";
    frames(2);
    ASSERT_EQ(net->banners().size(), 1u);
    EXPECT_TRUE(net->banners()[0].visible);
}

TEST_F(AdMobSwitchTest, TheCustomBannerSwitchOffDestroysItAndRequestsNothing) {
    AdMobManager* m = readyManager();
    RemoteAdSwitches* r = switches();
    m->ShowCustomBanner();
    frames(2);
    r->CustomBannerHandler = "false";
    net->clearCalls();
    // With its switch off, a show call destroys the existing custom banner, whereas the standard
    // banner is merely hidden in that case.
    m->ShowCustomBanner();
    EXPECT_TRUE(called("banner.destroy ...0002"));
    EXPECT_FALSE(called("banner.create"));
    m->LoadNativeAd(true);
    EXPECT_FALSE(called("banner.create"));
}

TEST_F(AdMobSwitchTest, FullScreenSwitchesRefuseSilently) {
    AdMobManager* m = readyManager();
    RemoteAdSwitches* r = switches();
    r->InterstitialHandler = "false";
    r->OpenAppHandler = "false";
    log::clear();
    EXPECT_FALSE(m->TryShowInterstitial());
    // Elsewhere a refused show starts a load; when the switch is the reason for the refusal it
    // does not.
    EXPECT_FALSE(called("interstitial.load"));
    m->LoadInterstitial(true);  // the usual caller loads anyway; it is never shown
    m->LoadAppOpenAd();
    frames(2);
    // Takes the app-open ad well past its cooldown, so the switch is the one reason left for the
    // refusal below.
    advanceClock(60);
    EXPECT_FALSE(m->TryShowInterstitial());
    EXPECT_FALSE(m->ShowAppOpenAdIfAvailable());
    EXPECT_FALSE(called("interstitial.show"));
    EXPECT_FALSE(called("app-open.show"));
    EXPECT_FALSE(log::contains("AdMobManager:"));
    r->InterstitialHandler = "true";
    // The interstitial loaded while the switch was off was kept, so turning the switch on makes it
    // available without a new load.
    EXPECT_TRUE(m->TryShowInterstitial());
}

// ------------------------------------------------------------------ full-screen ads

class AdMobFullScreenTest : public AdsFixture {};

TEST_F(AdMobFullScreenTest, TheFirstInterstitialAnswersFalseThenTrue) {
    AdMobManager* m = readyManager();
    EXPECT_FALSE(m->TryShowInterstitial());
    EXPECT_TRUE(loggedExactly("AdMobManager: Interstitial not ready\u2014loading new one."));
    EXPECT_TRUE(called("interstitial.load ...0003"));
    // The refused call above started the load, and these frames let it arrive. A caller can
    // therefore just try again later.
    frames(2);
    EXPECT_TRUE(m->TryShowInterstitial());
    EXPECT_TRUE(called("interstitial.show ...0003"));
    // Showing a full-screen ad makes the app pause and resume. The flag keeps that resume from
    // putting an app-open ad straight after the interstitial.
    EXPECT_TRUE(AdMobManagerProbe{*m}.suppressAppOpenUntilNextResume());
}

TEST_F(AdMobFullScreenTest, InterstitialCloseRaisesTheEventRestoresTheBannerAndReloads) {
    AdMobManager* m = readyManager();
    m->LoadInterstitial(true);  // shown the moment it loads
    int closed = 0;
    m->InterstitialClosed.add([&] { ++closed; });
    frames(2);
    ASSERT_TRUE(net->fullScreen());
    net->clearCalls();
    // Closes the ad as the player would, without a reward. The calls were cleared just before, so
    // the banner show and the new load below result from the close.
    net->finish(false);
    frames(2);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(called("banner.show ...0001"));
    EXPECT_TRUE(called("interstitial.load ...0003"));
}

// The manager does not merge loads already under way, so two ads arrive for one slot. The surplus
// ad must be destroyed, and one must remain ready to show.
TEST_F(AdMobFullScreenTest, TwoOverlappingLoadsKeepOneAdAndReleaseTheOther) {
    AdMobManager* m = readyManager();
    m->TryShowInterstitial();      // refused: loads
    m->LoadInterstitial(false);    // the caller's own load, as the usual pattern does
    frames(2);
    EXPECT_EQ(countCalls("interstitial.load"), 2);
    EXPECT_EQ(countCalls("interstitial.destroy"), 1);
    EXPECT_TRUE(m->TryShowInterstitial());
}

TEST_F(AdMobFullScreenTest, RewardedNotReadyCallsTheFailureBeforeReturning) {
    AdMobManager* m = readyManager();
    bool failed = false, earned = false;
    m->ShowRewardedAd([&] { earned = true; }, [&] { failed = true; });
    // No frame has run since the call, so the failure callback was invoked inside ShowRewardedAd.
    // Callers must expect it before the method returns.
    EXPECT_TRUE(failed);
    EXPECT_FALSE(earned);
    EXPECT_TRUE(loggedExactly("AdMobManager: Rewarded not ready\u2014loading new one."));
    EXPECT_TRUE(called("rewarded.load ...0004"));
    m->ShowRewardedAd(nullptr, nullptr);  // none given: it only loads
    // Both callbacks may be null. The second load is made although the first is still unanswered.
    EXPECT_EQ(countCalls("rewarded.load"), 2);
}

// Closing early runs neither callback: failure means that the ad could not be shown, not that the
// player left without the reward. Callers cannot rely on one of the two being called.
TEST_F(AdMobFullScreenTest, RewardedOutcomes) {
    struct Case {
        const char* name;
        bool showFail, withReward;
        int earned, failed;
    } cases[] = {
        {"reward earned", false, true, 1, 0},
        {"closed without the reward", false, false, 0, 0},
        {"failed to show", true, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdMobManager* m = readyManager();
        m->LoadRewarded();
        frames(2);
        ASSERT_TRUE(AdMobManagerProbe{*m}.rewardedLoaded());
        // Set after the load has succeeded, so that the show is the step that fails.
        net->behaviour().showFail = c.showFail;
        net->clearCalls();
        int earned = 0, failed = 0;
        m->ShowRewardedAd([&] { ++earned; }, [&] { ++failed; });
        frames(2);
        if (!c.showFail) net->finish(c.withReward);
        frames(3);
        EXPECT_EQ(earned, c.earned);
        EXPECT_EQ(failed, c.failed);
        // The stored callbacks must be dropped after all three outcomes; one left behind could run
        // for a later ad.
        EXPECT_FALSE(AdMobManagerProbe{*m}.hasPendingRewardCallbacks());
        // The banner comes back and a new ad is requested after a failed show as well, not just
        // after a close.
        EXPECT_TRUE(called("banner.show ...0001"));
        EXPECT_TRUE(called("rewarded.load ...0004"));
        if (c.showFail) {
            EXPECT_EQ(log::count("AdMobManager: Rewarded failed to show => Code: 7"), 1u);
        }
        net->behaviour().showFail = false;
        rt.destroy(m->object());
        frames(1);
        log::clear();
    }
}

TEST_F(AdMobFullScreenTest, LoadErrorsWarnAndRaiseTheirEvents) {
    AdMobManager* m = readyManager();
    // Turned off once the manager is ready, so start-up is unaffected and the three loads below
    // are answered with a no-fill error.
    net->behaviour().fill = false;
    int failures = 0;
    m->InterstitialLoadFailed.add([&](ads::AdError) { ++failures; });
    m->RewardedLoadFailed.add([&](ads::AdError) { ++failures; });
    m->AppOpenLoadFailed.add([&](ads::AdError) { ++failures; });
    m->LoadInterstitial(false);
    m->LoadRewarded();
    m->LoadAppOpenAd();
    frames(2);
    EXPECT_EQ(failures, 3);
    const std::string noFill = " => " + ads::AdError{ads::error_code::kNoFill, "No fill."}.text();
    EXPECT_TRUE(loggedExactly("AdMobManager: Interstitial failed" + noFill));
    EXPECT_TRUE(loggedExactly("AdMobManager: Rewarded failed" + noFill));
    EXPECT_TRUE(loggedExactly("AdMobManager: App open failed" + noFill));
}

TEST_F(AdMobFullScreenTest, EmptyIdsWarnAndLoadNothing) {
    AdMobManager* m = readyManager([](AdMobManager& a) {
        a.androidInterstitialAdUnitId.clear();
        a.androidRewardedAdUnitId.clear();
        a.androidAppOpenAdUnitId.clear();
    });
    m->LoadInterstitial(true);
    m->LoadRewarded();
    m->LoadAppOpenAd();
    EXPECT_TRUE(loggedExactly("AdMobManager: Interstitial Ad Unit ID is empty."));
    EXPECT_TRUE(loggedExactly("AdMobManager: Rewarded Ad Unit ID is empty."));
    EXPECT_TRUE(loggedExactly("AdMobManager: App Open Ad Unit ID is empty."));
    // The manager is ready and consent is given, so the empty id alone stops these loads, inside
    // the call and before the network is reached.
    EXPECT_TRUE(net->calls().empty());
}

class AdMobAppOpenTest : public AdsFixture {
protected:
    // The test clock has not moved since the load, so what a test adds with advanceClock is
    // exactly the ad's age.
    AdMobManager* managerWithAppOpen() {
        AdMobManager* m = readyManager();
        m->LoadAppOpenAd();
        frames(2);
        EXPECT_TRUE(m->HasAppOpenAdLoaded());
        return m;
    }
};

// The limit is five seconds and is inclusive: at 4.999 the ad is refused with a log line, at 5 it
// is shown. Age counts from the load, so a freshly loaded ad cannot be shown at once.
TEST_F(AdMobAppOpenTest, CooldownCountsFromTheLoad) {
    struct Case {
        double age;
        bool shown;
    } cases[] = {{3, false}, {4.999, false}, {5, true}, {30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.age);
        AdMobManager* m = managerWithAppOpen();
        log::clear();
        advanceClock(c.age);
        EXPECT_EQ(m->ShowAppOpenAdIfAvailable(), c.shown);
        EXPECT_EQ(loggedExactly("AdMobManager: App open ad cooling down."), !c.shown);
        EXPECT_EQ(called("app-open.show"), c.shown);
        rt.destroy(m->object());
        frames(1);
        // In the rows that showed an ad it outlives its manager, so it is closed here to let the
        // next row start with nothing on the screen.
        net->finish(false);
    }
}

// After another full-screen ad, app-open ads are held back for eight seconds: 7 is refused, 8 is
// shown. This is separate from the cooldown, which the 60 seconds below rule out as the cause.
TEST_F(AdMobAppOpenTest, AFullScreenShowOpensAnEightSecondWindow) {
    struct Case {
        double after;
        bool shown;
    } cases[] = {{7, false}, {8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        AdMobManager* m = managerWithAppOpen();
        advanceClock(60);  // long past its cooldown
        m->LoadInterstitial(true);
        frames(2);
        ASSERT_TRUE(net->fullScreen());
        net->finish(false);
        frames(2);
        log::clear();
        advanceClock(c.after);
        EXPECT_EQ(m->ShowAppOpenAdIfAvailable(), c.shown);
        EXPECT_FALSE(log::contains("AdMobManager:"));  // the window refuses silently
        rt.destroy(m->object());
        frames(1);
        net->finish(false);
    }
}

TEST_F(AdMobAppOpenTest, TheFirstResumeAfterAShowDoesNothingTheNextTriesAgain) {
    AdMobManager* m = managerWithAppOpen();
    advanceClock(60);
    EXPECT_TRUE(m->ShowAppOpenAdIfAvailable());
    frames(1);  // the ad covers the app, which pauses
    ASSERT_TRUE(rt.covered());
    // With the eight-second window over as well, the resume flag alone can stop an app-open ad
    // when the app returns.
    advanceClock(60);  // long after the suppression window
    net->finish(false);
    net->clearCalls();
    frames(1);  // the return from the ad is the first resume: skipped; then the close reloads
    EXPECT_FALSE(rt.covered());
    EXPECT_FALSE(AdMobManagerProbe{*m}.suppressAppOpenUntilNextResume());
    EXPECT_FALSE(called("app-open.show"));
    EXPECT_EQ(countCalls("app-open.load"), 1);  // the close's auto-reload, not the resume
    frames(2);
    // The reloaded ad has a cooldown of its own, counted from its load, so the clock must move
    // again before the next resume can show it.
    advanceClock(60);

    // An ordinary trip to the background. The flag was used up by the return from the ad, so this
    // resume shows the app-open ad.
    rt.appPause(true);
    rt.appPause(false);
    EXPECT_TRUE(called("app-open.show"));
}

// At an age of two seconds the show is refused, and the resume then destroys the loaded ad and
// requests another. HasAppOpenAdLoaded is false because the new ad needs a frame to arrive.
TEST_F(AdMobAppOpenTest, ARefusedResumeReplacesTheAdWithAFreshLoad) {
    AdMobManager* m = managerWithAppOpen();
    advanceClock(2);  // still cooling down
    net->clearCalls();
    rt.appPause(false);
    EXPECT_TRUE(called("app-open.destroy"));
    EXPECT_TRUE(called("app-open.load"));
    EXPECT_FALSE(m->HasAppOpenAdLoaded());
}

}  // namespace
}  // namespace vr::game

namespace vr::game {
namespace {

// Without a test clock the manager reads the runtime's UTC clock, which a
// headless run drives from real frame time: five seconds of frames end the
// cooldown however fast they were played.
TEST_F(AdMobAppOpenTest, WithoutATestClockTheCooldownFollowsTheRuntimesUtcClock) {
    // Starts the runtime's UTC clock at the test's time and lets frames advance it. The manager
    // turns to it because its own clock function is cleared in the set-up below.
    UtcClock::of(rt).followRuntime(clock);
    AdMobManager* m = readyManager([](AdMobManager& a) { a.utcClock = nullptr; });
    m->LoadAppOpenAd();
    frames(2);
    ASSERT_TRUE(m->HasAppOpenAdLoaded());
    rt.runSeconds(4.5);
    // The ad is 4.5 seconds old plus the few frames since its load, still under five. Unlike a
    // refused resume, a refused direct call keeps the ad, so half a second more is enough to show
    // it.
    EXPECT_FALSE(m->ShowAppOpenAdIfAvailable());
    UtcClock::of(rt).advance(0.5);
    EXPECT_TRUE(m->ShowAppOpenAdIfAvailable());
}

}  // namespace
}  // namespace vr::game
