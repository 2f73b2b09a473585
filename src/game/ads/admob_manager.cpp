/*
 * Runs the game's advertising through a single manager: consent first, then SDK start-up, then the
 * loading and showing of banners, interstitials, rewarded and app open ads. Loads pass through
 * EnsureSdkReady, which starts the stage still missing and turns the caller away until it has
 * finished. SDK answers come back through callback() or event handlers, which set the loaded flags
 * and raise the manager's own events. Full-screen ads share one suppression window that keeps an
 * app open ad from following them on resume. When one closes or fails to show, the banner is
 * restored and, if so configured, a replacement is loaded.
 */
#include "game/ads/admob_manager.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>

#include "game/analytics/remote_ad_switches.hpp"
#include "platform/ads/ads_sdk.hpp"
#include "platform/device/device.hpp"
#include "platform/runtime/log.hpp"
#include "platform/settings/settings.hpp"

namespace vr::game {

Ref<AdMobManager> AdMobManager::s_instance;

// Scene wiring finds these operations by their string, so renaming one here also means changing
// the places that name it.
VR_OPERATIONS(AdMobManager) {
    ops.add("Initialize", &AdMobManager::Initialize);
    ops.add("RequestConsentAndInitialize", &AdMobManager::RequestConsentAndInitialize);
    ops.add("ShowPrivacyOptions", &AdMobManager::ShowPrivacyOptions);
    ops.add("ResetConsentAndRequest", &AdMobManager::ResetConsentAndRequest);
    ops.add("LoadBanner", &AdMobManager::LoadBanner);
    ops.add("ShowBanner", &AdMobManager::ShowBanner);
    ops.add("HideBanner", &AdMobManager::HideBanner);
    ops.add("DestroyBanner", &AdMobManager::DestroyBanner);
    // The cast picks the overload that takes a bool, since the bare member name would be
    // ambiguous.
    ops.add("LoadNativeAd", static_cast<void (AdMobManager::*)(bool)>(&AdMobManager::LoadNativeAd));
    ops.add("LoadCustomBanner", static_cast<void (AdMobManager::*)(bool)>(&AdMobManager::LoadCustomBanner));
    ops.add("ShowCustomBanner", &AdMobManager::ShowCustomBanner);
    ops.add("ShowNativeAd", &AdMobManager::ShowNativeAd);
    ops.add("HideCustomBanner", &AdMobManager::HideCustomBanner);
    ops.add("HideNativeAd", &AdMobManager::HideNativeAd);
    ops.add("DestroyNativeAd", &AdMobManager::DestroyNativeAd);
    ops.add("DestroyCustomBanner", &AdMobManager::DestroyCustomBanner);
    ops.add("LoadInterstitial", &AdMobManager::LoadInterstitial);
    ops.add("ShowInterstitial", &AdMobManager::ShowInterstitial);
    ops.add("DestroyInterstitial", &AdMobManager::DestroyInterstitial);
    ops.add("LoadRewarded", &AdMobManager::LoadRewarded);
    ops.add("DestroyRewarded", &AdMobManager::DestroyRewarded);
    ops.add("LoadAppOpenAd", &AdMobManager::LoadAppOpenAd);
    ops.add("DestroyAppOpenAd", &AdMobManager::DestroyAppOpenAd);
}

namespace {

constexpr const char* kPrefix = "AdMobManager: ";

void warn(std::string_view what) { log::warn(std::string(kPrefix) + std::string(what)); }
void info(std::string_view what) { log::info(std::string(kPrefix) + std::string(what)); }
void warn(std::string_view what, const ads::AdError& error) {
    log::warn(std::string(kPrefix) + std::string(what) + " => " + error.text());
}

// Raises an event only when someone listens.
template <class... Args, class... Values>
void raise(Event<Args...>& event, Values&&... values) {
    if (event.hasListeners()) event.invoke(std::forward<Values>(values)...);
}

// Converts by number alone, so BannerAnchor and ads::AdPosition must keep the same values in the
// same order.
ads::AdPosition toPosition(BannerAnchor a) { return static_cast<ads::AdPosition>(static_cast<int>(a)); }

// A settings value in seconds as a clock duration (negative or not a number: 0).
UtcTime::duration toDuration(float seconds) {
    // Infinity also gives 0. The cap of 1e9 seconds keeps the conversion to integer ticks in
    // range: even counted in nanoseconds it is 1e18, which fits in 64 bits.
    double s = std::isfinite(seconds) ? std::clamp(static_cast<double>(seconds), 0.0, 1e9) : 0.0;
    return std::chrono::duration_cast<UtcTime::duration>(std::chrono::duration<double>(s));
}

// Nearest integer, halves to even, kept inside the int range.
int roundToInt(double v) {
    // Clamping has to come before the cast, because converting an out-of-range double to int is
    // undefined. With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    if (!std::isfinite(v)) return 0;
    v = std::nearbyint(std::clamp(v, static_cast<double>(std::numeric_limits<int>::min()),
                                  static_cast<double>(std::numeric_limits<int>::max())));
    return static_cast<int>(v);
}

std::string trimmed(std::string_view s) {
    // The cast to unsigned char is needed because std::isspace is undefined for negative char
    // values other than EOF.
    auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

AdMobManager::AdMobManager() = default;
AdMobManager::~AdMobManager() = default;

AdMobManager* AdMobManager::Instance() { return s_instance.get(); }

// Wraps a handler for an SDK answer that may arrive after this object is gone: the manager is
// looked up again through a Ref on arrival and passed to f. Handlers should therefore use that
// argument and not capture this. The operation name is kept as a bare pointer, so it must outlive
// the callback, as a string literal does.
template <class... A, class F>
std::function<void(A...)> AdMobManager::callback(const char* operation, F f) {
    Ref<AdMobManager> self(this);
    return [self, operation, f = std::move(f)](A... args) {
        AdMobManager* m = self.get();
        if (!m) return;  // the manager went away while the SDK was busy
        guardedCall(m, operation, [&] { f(*m, args...); });
    };
}

// Looks the SDK up afresh on each call and returns null when there is none, so callers must check.
// The flag limits the error to one log line per manager, however many loads are tried.
ads::AdsSdk* AdMobManager::sdk() const {
    ads::AdsSdk* s = ads::AdsSdk::of(runtime());
    if (!s && !missingSdkLogged) {
        missingSdkLogged = true;
        log::error(std::string(kPrefix) + "no advertising SDK is installed; ads stay off.");
    }
    return s;
}

// The app open cooldown and the suppression window both take their time from here, so setting
// utcClock moves the two together.
UtcTime AdMobManager::now() const { return utcClock ? utcClock() : UtcClock::of(runtime()).now(); }

// ---------------------------------------------------------------- lifecycle

void AdMobManager::onCreate() {
    // The first manager wins. A later one destroys its own object and returns before it can
    // register itself, ask for consent or start the SDK a second time.
    if (AdMobManager* other = s_instance.get(); other && other != this) {
        runtime().destroy(object());
        return;
    }
    s_instance = this;
    if (persistAcrossScenes) runtime().keepAcrossLoads(object());
    if (initializeOnAwake) {
        if (requestConsentOnAwake)
            RequestConsentAndInitialize();
        else
            Initialize();
    }
}

void AdMobManager::onDestroy() {
    // A duplicate that removes itself also comes through here, and must not clear the registration
    // of the manager that stays.
    if (s_instance.get() == this) s_instance.reset();
    // The event handlers on banners and ads capture this directly, unlike those made by
    // callback(), so they have to be detached before the object goes. The Destroy calls do that as
    // well as releasing the ads.
    DestroyBanner();
    DestroyNativeAd();
    DestroyInterstitial();
    DestroyRewarded();
    DestroyAppOpenAd();
    consentForm.reset();
}

// Acts on resume only. A resume that follows one of the manager's own full-screen ads uses up the
// one-shot flag and does nothing else; other resumes try to show an app open ad and, when none was
// shown, may load one for later.
void AdMobManager::onAppPause(bool paused) {
    if (paused) return;
    if (suppressAppOpenUntilNextResume) {
        suppressAppOpenUntilNextResume = false;
        return;
    }
    if (!ShowAppOpenAdIfAvailable() && autoReloadAppOpen) LoadAppOpenAd();
}

// ---------------------------------------------------------------- consent and set-up

void AdMobManager::RequestConsentAndInitialize() {
    // Consent is asked for once; further calls do nothing until ResetConsentAndRequest clears the
    // flag.
    if (consentRequested) return;
    consentRequested = true;
    ads::AdsSdk* s = sdk();
    if (!s) return;

    ads::ConsentRequestParameters request;
    request.tagForUnderAgeOfConsent = tagForUnderAgeOfConsent;
    if (enableConsentDebug) {
        ads::ConsentDebugSettings debug;
        debug.geography = forceDebugGeographyEEA ? ads::DebugGeography::EEA : ads::DebugGeography::Disabled;
        // Ids that are empty after trimming are left out, so blank entries in the settings do not
        // reach the SDK.
        for (const std::string& id : consentDebugDeviceIds)
            if (std::string t = trimmed(id); !t.empty()) debug.testDeviceHashedIds.push_back(std::move(t));
        request.debugSettings = std::move(debug);
    }
    s->consentInformation().update(
        request, callback<std::optional<ads::AdError>>("ConsentInfoUpdated", [](AdMobManager& m, auto error) {
            m.OnConsentInfoUpdated(error);
        }));
}

void AdMobManager::OnConsentInfoUpdated(const std::optional<ads::AdError>& error) {
    if (!error) {
        LoadAndShowConsentFormIfRequired();
        return;
    }
    warn("Consent update failed", *error);
    AllowAdsAfterConsentError(*error);
}

// Ends the consent flow when the update or the form load failed, with ads allowed. Both flags must
// be set before Initialize, which otherwise returns early when requestConsentOnAwake is on.
// Listeners are told last and receive the error along with the result.
void AdMobManager::AllowAdsAfterConsentError(const ads::AdError& error) {
    consentFlowFinished = true;
    consentAllowsAds = true;
    Initialize();
    raise(ConsentFlowCompleted, true, std::optional<ads::AdError>(error));
}

void AdMobManager::LoadAndShowConsentFormIfRequired() {
    ads::AdsSdk* s = sdk();
    if (!s) return;
    s->consentInformation().loadConsentForm(
        callback<std::shared_ptr<ads::ConsentForm>, std::optional<ads::AdError>>(
            "ConsentFormLoaded", [](AdMobManager& m, std::shared_ptr<ads::ConsentForm> form, auto error) {
                if (error) {
                    warn("Consent form load failed", *error);
                    m.AllowAdsAfterConsentError(*error);
                    return;
                }
                ads::AdsSdk* sdk = m.sdk();
                // The form is shown only while consent is still required. In the other cases, such
                // as no form or an answer already given, the flow goes straight to
                // FinalizeConsentFlow.
                if (form && sdk && sdk->consentInformation().consentStatus() == ads::ConsentStatus::Required) {
                    // The member keeps the form alive while it is on screen; the dismissal handler
                    // lets it go.
                    m.consentForm = form;
                    form->show(m.callback<std::optional<ads::AdError>>(
                        "ConsentFormDismissed", [](AdMobManager& m2, auto showError) {
                            m2.consentForm.reset();
                            // A form that failed to show is only logged, because canRequestAds,
                            // read in FinalizeConsentFlow, decides what happens next.
                            if (showError) warn("Consent form show failed", *showError);
                            m2.FinalizeConsentFlow();
                        }));
                    return;
                }
                m.FinalizeConsentFlow();
            }));
}

// Takes the final answer from the SDK instead of from the form's outcome. It also runs after the
// privacy options form, so consentAllowsAds can change in either direction and
// ConsentFlowCompleted can be raised more than once.
void AdMobManager::FinalizeConsentFlow() {
    consentFlowFinished = true;
    ads::AdsSdk* s = sdk();
    consentAllowsAds = s && s->consentInformation().canRequestAds();
    if (consentAllowsAds) Initialize();
    raise(ConsentFlowCompleted, consentAllowsAds, std::optional<ads::AdError>());
}

// Starts the SDK, provided the consent flow has finished and allows ads. That condition applies
// only with requestConsentOnAwake; without it the SDK starts at once. sdkInitialized is not set
// here but in OnInitializationComplete, so returning from this method does not mean that ads can
// be loaded.
void AdMobManager::Initialize() {
    if (sdkInitialized) return;
    if (requestConsentOnAwake) {
        if (!consentFlowFinished) return;
        if (!consentAllowsAds) {
            warn("Consent not granted. Ads initialization deferred.");
            return;
        }
    }
    ads::AdsSdk* s = sdk();
    if (!s) return;
    // Set before start-up because the handlers change this object's fields without any locking and
    // so must run on the main thread.
    s->setRaiseAdEventsOnMainThread(true);
    s->initialize(callback<const ads::InitializationStatus&>(
        "InitializationComplete", [](AdMobManager& m, const ads::InitializationStatus&) { m.OnInitializationComplete(); }));
}

void AdMobManager::OnInitializationComplete() {
    sdkInitialized = true;
    // Makes up for a LoadBanner call that came too early: it left bannerLoadRequested set when
    // EnsureSdkReady turned it away.
    if (autoShowBanner || bannerLoadRequested) LoadBanner();
}

// Returns true only when loading can begin now; otherwise it sets the missing stage going and
// returns false. Callers then give up their load. Only LoadBanner leaves a note to be repeated
// after start-up, so other kinds of ad must be requested again.
bool AdMobManager::EnsureSdkReady() {
    if (sdkInitialized) return true;
    if (requestConsentOnAwake) {
        if (!consentRequested) RequestConsentAndInitialize();
        // Read after the request above, as the SDK may answer within that call and finish the flow
        // at once.
        if (!consentFlowFinished) return false;
        if (!consentAllowsAds) {
            warn("Consent has not been granted. Skipping ad load.");
            return false;
        }
    }
    Initialize();
    // True here only if the SDK reported completion during the Initialize call; normally the
    // answer comes later.
    return sdkInitialized;
}

void AdMobManager::ShowPrivacyOptions() {
    ads::AdsSdk* s = sdk();
    if (!s || s->consentInformation().privacyOptionsRequirementStatus() != ads::PrivacyOptionsRequirement::Required) {
        info("Privacy options not required for this user.");
        return;
    }
    s->consentInformation().showPrivacyOptionsForm(
        callback<std::optional<ads::AdError>>("PrivacyOptionsDismissed", [](AdMobManager& m, auto error) {
            if (error) {
                warn("Privacy options form failed", *error);
                return;
            }
            // The user may have changed the choice in the form, so the permission is read again
            // and listeners are told the new result.
            m.FinalizeConsentFlow();
        }));
}

// Puts the consent flow back to its start. The three flags must be cleared before the new request,
// since RequestConsentAndInitialize returns at once while consentRequested is set.
void AdMobManager::ResetConsentAndRequest() {
    if (ads::AdsSdk* s = sdk()) s->consentInformation().reset();
    consentRequested = false;
    consentFlowFinished = false;
    consentAllowsAds = false;
    RequestConsentAndInitialize();
}

// ---------------------------------------------------------------- standard banner

bool AdMobManager::CanShowBanner() const {
    // Without a RemoteAdSwitches instance banners are allowed. With one, either the left or the
    // right switch is enough.
    const RemoteAdSwitches* r = RemoteAdSwitches::instance;
    return !r || r->returnBannerRightState() || r->returnBannerLeftState();
}

// Detaches the handlers and then destroys the view. The caller's pointer is emptied first, so
// anything that runs during destroy() already finds no view, and the removed handlers cannot
// report events from a view the manager has given up. An empty pointer is fine, which makes
// repeated calls harmless.
void AdMobManager::dropBannerView(std::shared_ptr<ads::BannerView>& view, BannerSubs& subs) {
    if (!view) return;
    std::shared_ptr<ads::BannerView> v = std::move(view);
    view.reset();
    v->loaded.remove(subs.loaded);
    v->loadFailed.remove(subs.loadFailed);
    v->opened.remove(subs.opened);
    v->closed.remove(subs.closed);
    subs = {};
    v->destroy();
}

// Replaces the current banner with a newly requested one. The request flag stays set only when the
// SDK is not ready, so that OnInitializationComplete can repeat the call; an empty unit id clears
// it, as a repeat would fail in the same way.
void AdMobManager::LoadBanner() {
    bannerLoadRequested = true;
    if (androidBannerAdUnitId.empty()) {
        warn("Banner Ad Unit ID is empty. Assign it in the inspector.");
        bannerLoadRequested = false;
        return;
    }
    if (!EnsureSdkReady()) return;
    bannerLoadRequested = false;
    DestroyBanner();
    ads::AdsSdk* s = sdk();
    if (!s) return;
    // Width and height are raised to at least 1, so a configured 0 or negative size still makes a
    // valid request.
    bannerView = s->createBanner(GetBannerAdUnitId(), ads::AdSize{std::max(bannerWidth, 1), std::max(bannerHeight, 1)},
                                 toPosition(bannerPosition));
    if (!bannerView) return;
    // The handlers are attached before load(), so that an answer given during that call is not
    // missed.
    bannerSubs.loaded = bannerView->loaded.add(this, [this] { HandleBannerLoaded(); });
    bannerSubs.loadFailed = bannerView->loadFailed.add(this, [this](ads::AdError e) { HandleBannerLoadFailed(e); });
    bannerSubs.closed = bannerView->closed.add(this, [this] { HandleBannerClosed(); });
    bannerSubs.opened = bannerView->opened.add(this, [this] { HandleBannerOpened(); });
    bannerView->load(CreateAdRequest());
}

// Follows the remote switches in both directions: allowed, it loads or shows the banner; not
// allowed, it hides one that exists. A view that is still loading is left alone unless
// autoShowBanner is on.
void AdMobManager::ShowBanner() {
    if (CanShowBanner()) {
        if (!bannerView)
            LoadBanner();
        else if (bannerLoaded || autoShowBanner)
            bannerView->show();
    } else if (bannerView) {
        bannerView->hide();
    }
}

void AdMobManager::HideBanner() {
    if (bannerView) bannerView->hide();
}

void AdMobManager::DestroyBanner() {
    dropBannerView(bannerView, bannerSubs);
    bannerLoaded = false;
}

// The new size takes effect with the next load, because a view's size is fixed when it is created.
// Pass reload to replace the current banner right away.
void AdMobManager::UpdateBannerSize(int width, int height, bool reload) {
    bannerWidth = width;
    bannerHeight = height;
    if (reload) LoadBanner();
}

void AdMobManager::HandleBannerLoaded() {
    bannerLoaded = true;
    if (autoShowBanner && bannerView) bannerView->show();
    raise(BannerLoaded);
}

void AdMobManager::HandleBannerLoadFailed(const ads::AdError& error) {
    bannerLoaded = false;
    raise(BannerLoadFailed, error);
    warn("Banner failed to load", error);
}

// Runs after a full-screen ad has closed or failed to show. With banners switched off it does
// nothing, whereas ShowBanner itself would hide the existing view.
void AdMobManager::RestoreBanner() {
    if (CanShowBanner()) ShowBanner();
}

// ---------------------------------------------------------------- custom banner

bool AdMobManager::CanShowNative() const {
    const RemoteAdSwitches* r = RemoteAdSwitches::instance;
    return !r || r->returnCustomBannerState();
}

// Uses the configured size and placement, either by offsets or by anchor. Asking for automatic
// showing counts as an explicit request and lifts the suppression left by HideNativeAd; a plain
// load leaves it in force.
void AdMobManager::LoadNativeAd(bool autoShowOnLoad) {
    if (autoShowOnLoad) customBannerSuppressed = false;
    if (customBannerUseCustomPosition)
        RequestCustomBanner(customBannerWidthDp, customBannerHeightDp, std::nullopt, customBannerOffsetXDp,
                            customBannerOffsetYDp, autoShowOnLoad);
    else
        RequestCustomBanner(customBannerWidthDp, customBannerHeightDp, customBannerPosition, std::nullopt, std::nullopt,
                            autoShowOnLoad);
}
void AdMobManager::LoadNativeAd() { LoadNativeAd(false); }
void AdMobManager::LoadCustomBanner() { LoadNativeAd(false); }
void AdMobManager::LoadCustomBanner(bool autoShowOnLoad) { LoadNativeAd(autoShowOnLoad); }

// Shows a loaded view at once. For a view still loading it sets customBannerPendingShow, which
// HandleCustomBannerLoaded acts on, and with no view it starts a load that shows itself. If the
// remote switch is off, the existing view is destroyed instead.
void AdMobManager::ShowCustomBanner() {
    if (!CanShowNative()) {
        DestroyNativeAd();
        return;
    }
    customBannerSuppressed = false;
    if (customBannerView) {
        customBannerPendingShow = true;
        if (customBannerLoaded) {
            customBannerView->show();
            customBannerPendingShow = false;
            customBannerVisible = true;
        }
        return;
    }
    LoadNativeAd(true);
}
void AdMobManager::ShowNativeAd() { ShowCustomBanner(); }

void AdMobManager::ShowCustomBannerAt(int xDp, int yDp, int widthDp, int heightDp) {
    customBannerSuppressed = false;
    RequestCustomBanner(widthDp, heightDp, std::nullopt, xDp, yDp, true);
}
void AdMobManager::ShowNativeAdAt(int x, int y, int w, int h) { ShowCustomBannerAt(x, y, w, h); }

void AdMobManager::HideCustomBanner(bool suppressUntilExplicitShow) {
    if (customBannerView) customBannerView->hide();
    // Clearing the pending flag stops a view that is still loading from appearing once it arrives.
    customBannerPendingShow = false;
    customBannerVisible = false;
    // Suppression outlasts this view: later loads stay hidden until ShowCustomBanner,
    // ShowCustomBannerAt or a load with automatic showing clears it.
    if (suppressUntilExplicitShow) customBannerSuppressed = true;
}
void AdMobManager::HideNativeAd() { HideCustomBanner(true); }

// Leaves customBannerSuppressed as it was, so destroying the view does not undo an earlier
// explicit hide.
void AdMobManager::DestroyNativeAd() {
    if (customBannerView) customBannerView->hide();
    dropBannerView(customBannerView, customBannerSubs);
    customBannerLoaded = false;
    customBannerPendingShow = false;
    customBannerVisible = false;
}
void AdMobManager::DestroyCustomBanner() { DestroyNativeAd(); }

// Stores the size for later loads and rebuilds an existing view with it. The rebuild uses the
// active placement and not the configured one, so a banner put somewhere by ShowCustomBannerAt
// stays there. A visible banner shows again once loaded, and a hidden one stays hidden.
void AdMobManager::UpdateNativeTemplateSize(int width, int height) {
    customBannerWidthDp = width;
    customBannerHeightDp = height;
    if (!customBannerView) return;
    if (customBannerActiveUseCustomPosition)
        RequestCustomBanner(width, height, std::nullopt, customBannerActiveOffsetXDp, customBannerActiveOffsetYDp,
                            customBannerVisible);
    else
        RequestCustomBanner(width, height, customBannerActivePosition, std::nullopt, std::nullopt, customBannerVisible);
}
void AdMobManager::UpdateCustomBannerSize(int w, int h) { UpdateNativeTemplateSize(w, h); }

// Common path of the custom banner loads: checks readiness, the remote switch and the unit id,
// records the placement in use, then replaces the view. When one of those checks on readiness or
// id fails, the current view is left as it is; a remote switch that is off destroys it.
void AdMobManager::RequestCustomBanner(int widthDp, int heightDp, std::optional<BannerAnchor> positionOverride,
                                       std::optional<int> customXDp, std::optional<int> customYDp, bool autoShow) {
    if (!EnsureSdkReady()) return;
    if (!CanShowNative()) {
        DestroyNativeAd();
        return;
    }
    if (androidCustomBannerAdUnitId.empty()) {
        warn("Custom banner Ad Unit ID is empty. Assign it in the inspector.");
        return;
    }
    customBannerActiveWidthDp = std::max(widthDp, 1);
    customBannerActiveHeightDp = std::max(heightDp, 1);
    // Offsets count only as a pair; with just one of them given, the banner is placed by its
    // anchor.
    customBannerActiveUseCustomPosition = customXDp.has_value() && customYDp.has_value();
    customBannerActivePosition = positionOverride.value_or(customBannerPosition);
    customBannerActiveOffsetXDp = customXDp.value_or(customBannerOffsetXDp);
    customBannerActiveOffsetYDp = customYDp.value_or(customBannerOffsetYDp);

    dropBannerView(customBannerView, customBannerSubs);
    ads::AdsSdk* s = sdk();
    if (!s) return;
    ads::AdSize size{customBannerActiveWidthDp, customBannerActiveHeightDp};
    customBannerView = customBannerActiveUseCustomPosition
                           ? s->createBanner(GetCustomBannerAdUnitId(), size, DpToPx(customBannerActiveOffsetXDp),
                                             DpToPx(customBannerActiveOffsetYDp))
                           : s->createBanner(GetCustomBannerAdUnitId(), size, toPosition(customBannerActivePosition));
    if (!customBannerView) return;
    customBannerSubs.loaded = customBannerView->loaded.add(this, [this] { HandleCustomBannerLoaded(); });
    customBannerSubs.loadFailed =
        customBannerView->loadFailed.add(this, [this](ads::AdError e) { HandleCustomBannerLoadFailed(e); });
    // These flags are set before load(), because an answer during that call reads the pending flag
    // and sets the loaded one, which a later assignment would overwrite.
    customBannerPendingShow = autoShow && !customBannerSuppressed;
    customBannerLoaded = false;
    customBannerView->load(CreateAdRequest());
}

void AdMobManager::HandleCustomBannerLoaded() {
    customBannerLoaded = true;
    // Suppression is checked again here, as the banner may have been hidden between the request
    // and this answer.
    if (customBannerPendingShow && customBannerView && !customBannerSuppressed) {
        customBannerView->show();
        customBannerPendingShow = false;
        customBannerVisible = true;
    }
    raise(NativeAdLoaded);
}

void AdMobManager::HandleCustomBannerLoadFailed(const ads::AdError& error) {
    customBannerLoaded = false;
    customBannerPendingShow = false;
    customBannerVisible = false;
    raise(NativeAdLoadFailed, error);
    warn("Custom banner failed to load", error);
}

// Android defines one dp as one pixel at 160 dpi. At 320 dpi the scale is 2, so 50 dp become 100
// px; at 240 dpi 3 dp give 4.5, which rounds to 4. An unknown density of 0 or less leaves the
// value unscaled.
int AdMobManager::DpToPx(int dp) const {
    float dpi = device::Device::of(runtime()).dpi();
    double scale = dpi > 0 ? dpi / 160.0 : 1.0;
    return roundToInt(dp * scale);
}

// Inverse of DpToPx up to rounding: 100 px at 320 dpi give 50 dp. The scale is never 0, so the
// division is valid.
int AdMobManager::PxToDp(int px) const {
    float dpi = device::Device::of(runtime()).dpi();
    double scale = dpi > 0 ? dpi / 160.0 : 1.0;
    return roundToInt(px / scale);
}

// ---------------------------------------------------------------- full-screen ads

bool AdMobManager::CanShowInterstitial() const {
    // Like the banner switch, a missing RemoteAdSwitches instance means allowed.
    const RemoteAdSwitches* r = RemoteAdSwitches::instance;
    return !r || r->returnInterstitial();
}

bool AdMobManager::CanShowAppOpen() const {
    const RemoteAdSwitches* r = RemoteAdSwitches::instance;
    return !r || r->returnOpenApp();
}

// The full-screen counterpart of dropBannerView, in the same order: empty the field, remove the
// handlers, then destroy. The local pointer keeps the ad alive until destroy() has returned.
template <class Ad>
void AdMobManager::dropAd(std::shared_ptr<Ad>& ad, FullScreenSubs& subs) {
    if (!ad) return;
    std::shared_ptr<Ad> a = std::move(ad);
    ad.reset();
    a->opened.remove(subs.opened);
    a->closed.remove(subs.closed);
    a->failedToShow.remove(subs.failedToShow);
    subs = {};
    a->destroy();
}

// Shared gate for the three full-screen loads. Null means that nothing may be loaded now, and it
// is returned before the caller destroys the ad it already holds, so a refused load does not cost
// a usable ad.
ads::AdsSdk* AdMobManager::readyForFullScreenLoad(const std::string& adUnitId, std::string_view emptyIdWarning) {
    if (adUnitId.empty()) {
        warn(emptyIdWarning);
        return nullptr;
    }
    if (!EnsureSdkReady()) return nullptr;
    return sdk();
}

// Takes over a loaded ad and connects its closed and failed events to the given members, so one
// body serves all three kinds. A null ad leaves the field empty with nothing attached.
template <class Ad>
void AdMobManager::keepLoadedAd(std::shared_ptr<Ad>& field, FullScreenSubs& subs, std::shared_ptr<Ad> ad,
                                void (AdMobManager::*onClosed)(),
                                void (AdMobManager::*onFailedToShow)(const ads::AdError&)) {
    // Two loads may overlap (a caller loading right after a refused show):
    // the later answer replaces the earlier ad, which is released properly.
    if (ad != field) dropAd(field, subs);
    field = std::move(ad);
    if (!field) return;
    subs.closed = field->closed.add(this, [this, onClosed] { (this->*onClosed)(); });
    subs.failedToShow = field->failedToShow.add(this, [this, onFailedToShow](ads::AdError e) { (this->*onFailedToShow)(e); });
}

// Blocks app open ads in two ways: by time, and by skipping the next resume however late it comes.
// With a setting of 5 seconds, a window opened at 100 s refuses them before 105 s and lets them
// through from 105 s on.
void AdMobManager::OpenAppOpenSuppressionWindow() {
    appOpenSuppressedUntil = now() + toDuration(appOpenSuppressionSeconds);
    suppressAppOpenUntilNextResume = true;
}

// Drops the held interstitial before asking for the next, so none is available until the answer
// arrives. The autoShow choice travels with the request and is applied in
// OnInterstitialLoadResult.
void AdMobManager::LoadInterstitial(bool autoShow) {
    ads::AdsSdk* s = readyForFullScreenLoad(androidInterstitialAdUnitId, "Interstitial Ad Unit ID is empty.");
    if (!s) return;
    DestroyInterstitial();
    s->loadInterstitial(GetInterstitialAdUnitId(), CreateAdRequest(),
                        callback<std::shared_ptr<ads::InterstitialAd>, std::optional<ads::AdError>>(
                            "InterstitialLoaded", [autoShow](AdMobManager& m, auto ad, auto error) {
                                m.OnInterstitialLoadResult(std::move(ad), error, autoShow);
                            }));
}

void AdMobManager::OnInterstitialLoadResult(std::shared_ptr<ads::InterstitialAd> ad,
                                            const std::optional<ads::AdError>& error, bool autoShow) {
    if (error) {
        interstitialLoaded = false;
        raise(InterstitialLoadFailed, *error);
        warn("Interstitial failed", *error);
        return;
    }
    keepLoadedAd(interstitialAd, interstitialSubs, std::move(ad), &AdMobManager::HandleInterstitialClosedInternal,
                 &AdMobManager::HandleInterstitialFailedToShowInternal);
    interstitialLoaded = interstitialAd && interstitialAd->canShowAd();
    // The opened handler is attached after keepLoadedAd, which may reset the subscriptions while
    // releasing an earlier ad.
    if (interstitialAd)
        interstitialSubs.opened = interstitialAd->opened.add(this, [this] { HandleInterstitialOpenedInternal(); });
    // Listeners hear of the load before any automatic showing, so InterstitialLoaded comes ahead
    // of InterstitialOpened.
    raise(InterstitialLoaded);
    if (autoShow && interstitialLoaded) TryShowInterstitial();
}

// Returns true only when show() was called. If no ad is ready it starts a load without automatic
// showing, so the caller has to try again later. When interstitials are switched off remotely, it
// neither shows nor loads.
bool AdMobManager::TryShowInterstitial() {
    if (!CanShowInterstitial()) return false;
    if (!interstitialAd || !interstitialLoaded || !interstitialAd->canShowAd()) {
        info("Interstitial not ready\u2014loading new one.");
        LoadInterstitial(false);
        return false;
    }
    // Opened before show(), so that a pause and resume caused by the ad already finds the window
    // in place.
    OpenAppOpenSuppressionWindow();
    interstitialAd->show();
    return true;
}

void AdMobManager::ShowInterstitial() { TryShowInterstitial(); }

void AdMobManager::DestroyInterstitial() {
    dropAd(interstitialAd, interstitialSubs);
    interstitialLoaded = false;
}

void AdMobManager::HandleInterstitialOpenedInternal() { raise(InterstitialOpened); }

// The reload comes last because it destroys the ad that is just closing. The local copy holds that
// ad until this handler returns, even after the field has been emptied.
void AdMobManager::HandleInterstitialClosedInternal() {
    auto keep = interstitialAd;  // the SDK is inside this ad's event
    raise(InterstitialClosed);
    interstitialLoaded = false;
    RestoreBanner();
    if (autoReloadInterstitial) LoadInterstitial(false);
}

// Does the same clean-up as closing, but raises no event of its own; the failure is only logged.
void AdMobManager::HandleInterstitialFailedToShowInternal(const ads::AdError& error) {
    auto keep = interstitialAd;
    warn("Interstitial failed to show", error);
    interstitialLoaded = false;
    RestoreBanner();
    if (autoReloadInterstitial) LoadInterstitial(false);
}

void AdMobManager::LoadRewarded() {
    ads::AdsSdk* s = readyForFullScreenLoad(androidRewardedAdUnitId, "Rewarded Ad Unit ID is empty.");
    if (!s) return;
    // This also drops the callbacks of a rewarded ad still in progress, see DestroyRewarded.
    DestroyRewarded();
    s->loadRewarded(GetRewardedAdUnitId(), CreateAdRequest(),
                    callback<std::shared_ptr<ads::RewardedAd>, std::optional<ads::AdError>>(
                        "RewardedLoaded",
                        [](AdMobManager& m, auto ad, auto error) { m.OnRewardedLoadResult(std::move(ad), error); }));
}

void AdMobManager::OnRewardedLoadResult(std::shared_ptr<ads::RewardedAd> ad, const std::optional<ads::AdError>& error) {
    if (error) {
        rewardedLoaded = false;
        raise(RewardedLoadFailed, *error);
        warn("Rewarded failed", *error);
        return;
    }
    keepLoadedAd(rewardedAd, rewardedSubs, std::move(ad), &AdMobManager::HandleRewardedClosedInternal,
                 &AdMobManager::HandleRewardedFailedToShowInternal);
    // An ad that arrives but cannot be shown counts as not loaded, so ShowRewardedAd will request
    // another.
    rewardedLoaded = rewardedAd && rewardedAd->canShowAd();
    raise(RewardedLoaded);
}

// Keeps both callbacks until the ad reports a result: HandleRewardEarned runs the first, a failed
// show the second. If no ad is ready, onShowFailed runs immediately and a load is started; the
// request is not remembered, so the player has to ask again.
void AdMobManager::ShowRewardedAd(std::function<void()> onRewardEarned, std::function<void()> onShowFailed) {
    if (rewardedAd && rewardedLoaded && rewardedAd->canShowAd()) {
        // Stored before show(), since the result may arrive while that call is still running.
        pendingRewardCallback = std::move(onRewardEarned);
        pendingRewardFailCallback = std::move(onShowFailed);
        rewardedAd->show(callback<const ads::Reward&>(
            "RewardEarned", [](AdMobManager& m, const ads::Reward& reward) { m.HandleRewardEarned(reward); }));
        OpenAppOpenSuppressionWindow();
        return;
    }
    info("Rewarded not ready\u2014loading new one.");
    if (onShowFailed) onShowFailed();
    LoadRewarded();
}

void AdMobManager::HandleRewardEarned(const ads::Reward& reward) {
    raise(RewardEarned, reward);
    // The callback is moved out and both fields are cleared before it runs. It can then call
    // ShowRewardedAd again without its new callbacks being wiped, and a reward cannot be paid
    // twice from one request.
    std::function<void()> earned = std::move(pendingRewardCallback);
    pendingRewardCallback = nullptr;
    pendingRewardFailCallback = nullptr;
    if (earned) earned();
}

void AdMobManager::HandleRewardedClosedInternal() {
    auto keep = rewardedAd;
    raise(RewardedClosed);
    rewardedLoaded = false;
    RestoreBanner();
    if (autoReloadRewarded) LoadRewarded();
}

void AdMobManager::HandleRewardedFailedToShowInternal(const ads::AdError& error) {
    auto keep = rewardedAd;
    warn("Rewarded failed to show", error);
    // Taken out before the fields are cleared, so the caller hears of the failure once and the
    // reward callback can no longer run.
    std::function<void()> failed = std::move(pendingRewardFailCallback);
    pendingRewardCallback = nullptr;
    pendingRewardFailCallback = nullptr;
    if (failed) failed();
    rewardedLoaded = false;
    RestoreBanner();
    if (autoReloadRewarded) LoadRewarded();
}

// Pending callbacks are discarded without being called. LoadRewarded comes through here as well,
// so a new load ends the wait for the previous ad's reward.
void AdMobManager::DestroyRewarded() {
    dropAd(rewardedAd, rewardedSubs);
    rewardedLoaded = false;
    pendingRewardCallback = nullptr;
    pendingRewardFailCallback = nullptr;
}

void AdMobManager::LoadAppOpenAd() {
    ads::AdsSdk* s = readyForFullScreenLoad(androidAppOpenAdUnitId, "App Open Ad Unit ID is empty.");
    if (!s) return;
    DestroyAppOpenAd();
    s->loadAppOpen(GetAppOpenAdUnitId(), CreateAdRequest(),
                   callback<std::shared_ptr<ads::AppOpenAd>, std::optional<ads::AdError>>(
                       "AppOpenLoaded",
                       [](AdMobManager& m, auto ad, auto error) { m.OnAppOpenLoadResult(std::move(ad), error); }));
}

void AdMobManager::OnAppOpenLoadResult(std::shared_ptr<ads::AppOpenAd> ad, const std::optional<ads::AdError>& error) {
    if (error) {
        appOpenAdLoaded = false;
        raise(AppOpenLoadFailed, *error);
        warn("App open failed", *error);
        return;
    }
    keepLoadedAd(appOpenAd, appOpenSubs, std::move(ad), &AdMobManager::HandleAppOpenClosedInternal,
                 &AdMobManager::HandleAppOpenFailedToShowInternal);
    appOpenAdLoaded = appOpenAd != nullptr;
    // The cooldown in ShowAppOpenAdIfAvailable is counted from this moment, not from the last time
    // an ad was shown.
    appOpenLoadedTime = now();
    raise(AppOpenLoaded, appOpenAd);
}

// Shows the held ad only if the remote switch, the suppression window, the ad's own state and the
// cooldown all allow it. It never starts a load itself; onAppPause does that when it gets false.
bool AdMobManager::ShowAppOpenAdIfAvailable() {
    if (!CanShowAppOpen()) return false;
    UtcTime t = now();
    if (t < appOpenSuppressedUntil) return false;
    if (!appOpenAd || !appOpenAdLoaded || !appOpenAd->canShowAd()) return false;
    // With a cooldown of 30 seconds, an ad loaded 10 seconds ago is refused and one loaded exactly
    // 30 seconds ago is shown. A setting of 0 means no wait.
    if (std::chrono::duration<double>(t - appOpenLoadedTime).count() < appOpenCooldownSeconds) {
        info("App open ad cooling down.");
        return false;
    }
    // Cleared before show(), so the same ad is not offered again while it is on screen or after it
    // has been used.
    appOpenAdLoaded = false;
    OpenAppOpenSuppressionWindow();
    appOpenAd->show();
    return true;
}

// Tells only that an ad is held and not yet used; suppression, cooldown and the remote switch can
// still prevent showing it.
bool AdMobManager::HasAppOpenAdLoaded() const { return appOpenAd && appOpenAdLoaded; }

void AdMobManager::DestroyAppOpenAd() {
    dropAd(appOpenAd, appOpenSubs);
    appOpenAdLoaded = false;
}

// Raises no event, unlike the interstitial and rewarded versions; it only restores the banner and
// reloads if configured.
void AdMobManager::HandleAppOpenClosedInternal() {
    auto keep = appOpenAd;
    appOpenAdLoaded = false;
    RestoreBanner();
    if (autoReloadAppOpen) LoadAppOpenAd();
}

void AdMobManager::HandleAppOpenFailedToShowInternal(const ads::AdError& error) {
    auto keep = appOpenAd;
    warn("App open failed to show", error);
    appOpenAdLoaded = false;
    RestoreBanner();
    if (autoReloadAppOpen) LoadAppOpenAd();
}

namespace {
// Checks the number before the cast, because toPosition later passes it to the SDK unchecked. A
// value such as -1 is logged and the field keeps what it had.
void applyAnchor(BannerAnchor& field, int value, const char* key) {
    if (value >= 0 && value < ads::kAdPositionCount) {
        field = static_cast<BannerAnchor>(value);
        return;
    }
    log::warn(std::string("AdMobManager: setting ") + key + " = " + std::to_string(value) +
              " is not a banner anchor (0..6); keeping " + std::to_string(static_cast<int>(field)) + ".");
}
}  // namespace

// Copies the settings as they are, apart from the two anchors, which are checked. Odd sizes and
// durations are dealt with where they are used: sizes are raised to 1 on loading, and a negative
// suppression time becomes 0. onCreate reads initializeOnAwake and persistAcrossScenes, so
// changing those two after it has run has no effect.
void applyAdManagerSettings(AdMobManager& m, const AdManagerSettings& s) {
    m.initializeOnAwake = s.initializeOnAwake;
    m.requestConsentOnAwake = s.requestConsentOnAwake;
    m.persistAcrossScenes = s.persistAcrossScenes;
    m.tagForUnderAgeOfConsent = s.tagForUnderAgeOfConsent;
    m.enableConsentDebug = s.enableConsentDebug;
    m.forceDebugGeographyEEA = s.forceDebugGeographyEEA;
    m.consentDebugDeviceIds = s.consentDebugDeviceIds;
    m.androidBannerAdUnitId = s.androidBannerAdUnitId;
    m.iosBannerAdUnitId = s.iosBannerAdUnitId;
    m.bannerWidth = s.bannerWidth;
    m.bannerHeight = s.bannerHeight;
    applyAnchor(m.bannerPosition, s.bannerPosition, "adManager.bannerPosition");
    m.autoShowBanner = s.autoShowBanner;
    m.autoShowCustomBanner = s.autoShowCustomBanner;
    m.androidCustomBannerAdUnitId = s.androidCustomBannerAdUnitId;
    m.iosCustomBannerAdUnitId = s.iosCustomBannerAdUnitId;
    applyAnchor(m.customBannerPosition, s.customBannerPosition, "adManager.customBannerPosition");
    m.customBannerWidthDp = s.customBannerWidthDp;
    m.customBannerHeightDp = s.customBannerHeightDp;
    m.customBannerUseCustomPosition = s.customBannerUseCustomPosition;
    m.customBannerOffsetXDp = s.customBannerOffsetXDp;
    m.customBannerOffsetYDp = s.customBannerOffsetYDp;
    m.androidInterstitialAdUnitId = s.androidInterstitialAdUnitId;
    m.iosInterstitialAdUnitId = s.iosInterstitialAdUnitId;
    m.autoReloadInterstitial = s.autoReloadInterstitial;
    m.androidRewardedAdUnitId = s.androidRewardedAdUnitId;
    m.iosRewardedAdUnitId = s.iosRewardedAdUnitId;
    m.autoReloadRewarded = s.autoReloadRewarded;
    m.androidAppOpenAdUnitId = s.androidAppOpenAdUnitId;
    m.iosAppOpenAdUnitId = s.iosAppOpenAdUnitId;
    m.autoReloadAppOpen = s.autoReloadAppOpen;
    m.appOpenCooldownSeconds = s.appOpenCooldownSeconds;
    m.appOpenSuppressionSeconds = s.appOpenSuppressionSeconds;
}

}  // namespace vr::game
