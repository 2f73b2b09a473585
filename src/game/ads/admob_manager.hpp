#pragma once
// The game's one ad manager: consent and privacy options, the SDK set-up and
// the readiness gate every load passes, the standard and custom banners, and
// the interstitial, rewarded and app-open ads with their timing rules.
//
// Everyone reaches it through AdMobManager::Instance() and skips its ad work
// when that is null; nobody else holds an SDK object. Every SDK callback is
// handled on the main thread, inside a frame.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/ad_types.hpp"
#include "platform/runtime/event.hpp"
#include "platform/runtime/handle.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/runtime/utc_clock.hpp"

namespace vr::ads {
class AdsSdk;
class BannerView;
class InterstitialAd;
class RewardedAd;
class AppOpenAd;
class ConsentForm;
}  // namespace vr::ads

namespace vr {
struct AdManagerSettings;
}

namespace vr::game {

// The SDK's preset banner positions, as the scene stores them.
enum class BannerAnchor : int { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };


class AdMobManager : public Behaviour {
    VR_CLASS(AdMobManager)

    AdMobManager();
    ~AdMobManager() override;

    // The live manager, or null before one is created or after it is destroyed.
    static AdMobManager* Instance();

    // ---- scene settings (see applyAdManagerSettings)
    bool initializeOnAwake = true;
    bool requestConsentOnAwake = true;
    bool persistAcrossScenes = true;
    bool tagForUnderAgeOfConsent = false;
    bool enableConsentDebug = false;
    bool forceDebugGeographyEEA = false;
    List<std::string> consentDebugDeviceIds;
    std::string androidBannerAdUnitId;
    std::string iosBannerAdUnitId;  // not read by this build
    int bannerWidth = 320;          // dp
    int bannerHeight = 50;          // dp
    BannerAnchor bannerPosition = BannerAnchor::Top;
    bool autoShowBanner = true;
    bool autoShowCustomBanner = false;  // kept for the scene; nothing reads it
    std::string androidCustomBannerAdUnitId;
    std::string iosCustomBannerAdUnitId;  // not read by this build
    BannerAnchor customBannerPosition = BannerAnchor::Center;
    int customBannerWidthDp = 320;
    int customBannerHeightDp = 50;
    bool customBannerUseCustomPosition = false;
    int customBannerOffsetXDp = 0;
    int customBannerOffsetYDp = 0;

    // ---- events: raised only when someone listens, always on the main thread
    Event<> BannerLoaded;
    Event<ads::AdError> BannerLoadFailed;
    Event<> NativeAdLoaded;  // the custom banner
    Event<ads::AdError> NativeAdLoadFailed;
    Event<> InterstitialLoaded;
    Event<ads::AdError> InterstitialLoadFailed;
    Event<> InterstitialOpened;
    Event<> InterstitialClosed;
    Event<> RewardedLoaded;
    Event<ads::AdError> RewardedLoadFailed;
    Event<> RewardedClosed;
    Event<ads::Reward> RewardEarned;
    Event<std::shared_ptr<ads::AppOpenAd>> AppOpenLoaded;  // the ad may be null
    Event<ads::AdError> AppOpenLoadFailed;
    Event<bool, std::optional<ads::AdError>> ConsentFlowCompleted;  // ads allowed, consent error

    // ---- more scene settings (full-screen ads)
    std::string androidInterstitialAdUnitId;
    std::string iosInterstitialAdUnitId;  // not read by this build
    bool autoReloadInterstitial = true;
    std::string androidRewardedAdUnitId;
    std::string iosRewardedAdUnitId;  // not read by this build
    bool autoReloadRewarded = true;
    std::string androidAppOpenAdUnitId;
    std::string iosAppOpenAdUnitId;  // not read by this build
    bool autoReloadAppOpen = true;
    float appOpenCooldownSeconds = 5;
    float appOpenSuppressionSeconds = 8;

    // Where the suppression window and the cooldown read UTC time: the
    // runtime's UtcClock unless a test puts its own clock here.
    std::function<UtcTime()> utcClock;

    // ---- consent and set-up
    bool HasUserConsent() const { return consentAllowsAds; }
    void Initialize();
    void RequestConsentAndInitialize();
    void ShowPrivacyOptions();
    void ResetConsentAndRequest();

    // ---- standard banner
    void LoadBanner();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void UpdateBannerSize(int width, int height, bool reload);

    // ---- custom banner (the native-ad names are aliases)
    void LoadNativeAd(bool autoShowOnLoad);
    void LoadNativeAd();
    void LoadCustomBanner();
    void LoadCustomBanner(bool autoShowOnLoad);
    void ShowCustomBanner();
    void ShowNativeAd();
    void ShowCustomBannerAt(int xDp, int yDp, int widthDp, int heightDp);
    void ShowNativeAdAt(int xDp, int yDp, int widthDp, int heightDp);
    void HideCustomBanner(bool suppressUntilExplicitShow);
    void HideNativeAd();
    void DestroyNativeAd();
    void DestroyCustomBanner();
    void UpdateNativeTemplateSize(int width, int height);
    void UpdateCustomBannerSize(int width, int height);

    // ---- full-screen ads
    // Replaces any interstitial with a fresh load; with autoShow, shows it as
    // soon as it has loaded and can be shown.
    void LoadInterstitial(bool autoShow);
    // True: a ready interstitial is being shown now. False: nothing shown
    // (and, unless the remote switch is off, a new load was started).
    bool TryShowInterstitial();
    void ShowInterstitial();
    void DestroyInterstitial();
    void LoadRewarded();
    // Shows a ready rewarded ad: onRewardEarned runs once when the reward is
    // earned, onShowFailed when the show fails. With none ready onShowFailed
    // runs before this returns and a load starts. Closing the ad without the
    // reward runs neither. Either callback may be empty.
    void ShowRewardedAd(std::function<void()> onRewardEarned, std::function<void()> onShowFailed);
    void DestroyRewarded();
    void LoadAppOpenAd();
    // True: an app-open ad was handed to the SDK to show now. Never loads.
    bool ShowAppOpenAdIfAvailable();
    bool HasAppOpenAdLoaded() const;
    void DestroyAppOpenAd();

    // ---- runtime callbacks
    void onCreate() override;
    void onDestroy() override;
    void onAppPause(bool paused) override;

private:
    friend struct AdMobManagerProbe;  // tests read the state flags

    // ---- set-up steps
    bool EnsureSdkReady();
    ads::AdRequest CreateAdRequest() const { return {}; }
    void LoadAndShowConsentFormIfRequired();
    void FinalizeConsentFlow();
    void OnConsentInfoUpdated(const std::optional<ads::AdError>& error);
    void OnInitializationComplete();
    void AllowAdsAfterConsentError(const ads::AdError& error);

    // ---- banners
    bool CanShowBanner() const;
    void HandleBannerLoaded();
    void HandleBannerLoadFailed(const ads::AdError& error);
    void HandleBannerOpened() {}
    void HandleBannerClosed() {}
    void RequestCustomBanner(int widthDp, int heightDp, std::optional<BannerAnchor> positionOverride,
                             std::optional<int> customXDp, std::optional<int> customYDp, bool autoShow);
    bool CanShowNative() const;
    void HandleCustomBannerLoaded();
    void HandleCustomBannerLoadFailed(const ads::AdError& error);
    int DpToPx(int dp) const;
    int PxToDp(int px) const;
    void RestoreBanner();

    // ---- full-screen
    bool CanShowInterstitial() const;
    bool CanShowAppOpen() const;
    void HandleInterstitialOpenedInternal();
    void HandleInterstitialClosedInternal();
    void HandleInterstitialFailedToShowInternal(const ads::AdError& error);
    void HandleRewardedClosedInternal();
    void HandleRewardedFailedToShowInternal(const ads::AdError& error);
    void HandleRewardEarned(const ads::Reward& reward);
    void HandleAppOpenClosedInternal();
    void HandleAppOpenFailedToShowInternal(const ads::AdError& error);
    void OpenAppOpenSuppressionWindow();
    const std::string& GetBannerAdUnitId() const { return androidBannerAdUnitId; }
    const std::string& GetCustomBannerAdUnitId() const { return androidCustomBannerAdUnitId; }
    const std::string& GetInterstitialAdUnitId() const { return androidInterstitialAdUnitId; }
    const std::string& GetRewardedAdUnitId() const { return androidRewardedAdUnitId; }
    const std::string& GetAppOpenAdUnitId() const { return androidAppOpenAdUnitId; }

    ads::AdsSdk* sdk() const;
    UtcTime now() const;
    // Wraps an SDK callback so it runs guarded, and only while this manager lives.
    template <class... A, class F>
    std::function<void(A...)> callback(const char* operation, F f);

    // The manager's handlers on one SDK object (0: not subscribed).
    struct BannerSubs {
        uint64_t loaded = 0, loadFailed = 0, opened = 0, closed = 0;
    };
    struct FullScreenSubs {
        uint64_t opened = 0, closed = 0, failedToShow = 0;
    };
    template <class Ad>
    void dropAd(std::shared_ptr<Ad>& ad, FullScreenSubs& subs);
    template <class Ad>
    void keepLoadedAd(std::shared_ptr<Ad>& field, FullScreenSubs& subs, std::shared_ptr<Ad> ad,
                      void (AdMobManager::*onClosed)(), void (AdMobManager::*onFailedToShow)(const ads::AdError&));
    // The id is set and the gate is open: the SDK to load from, else null.
    ads::AdsSdk* readyForFullScreenLoad(const std::string& adUnitId, std::string_view emptyIdWarning);
    void dropBannerView(std::shared_ptr<ads::BannerView>& view, BannerSubs& subs);
    void OnInterstitialLoadResult(std::shared_ptr<ads::InterstitialAd> ad, const std::optional<ads::AdError>& error,
                                  bool autoShow);
    void OnRewardedLoadResult(std::shared_ptr<ads::RewardedAd> ad, const std::optional<ads::AdError>& error);
    void OnAppOpenLoadResult(std::shared_ptr<ads::AppOpenAd> ad, const std::optional<ads::AdError>& error);

    // ---- state: standard banner
    std::shared_ptr<ads::BannerView> bannerView;
    BannerSubs bannerSubs;
    bool bannerLoaded = false;
    bool bannerLoadRequested = false;
    // ---- state: custom banner
    std::shared_ptr<ads::BannerView> customBannerView;
    BannerSubs customBannerSubs;
    bool customBannerLoaded = false;
    bool customBannerPendingShow = false;
    bool customBannerVisible = false;
    bool customBannerSuppressed = false;
    int customBannerActiveWidthDp = -1;
    int customBannerActiveHeightDp = -1;
    bool customBannerActiveUseCustomPosition = false;
    BannerAnchor customBannerActivePosition = BannerAnchor::Top;
    int customBannerActiveOffsetXDp = 0;
    int customBannerActiveOffsetYDp = 0;
    // ---- state: full-screen ads
    std::shared_ptr<ads::InterstitialAd> interstitialAd;
    FullScreenSubs interstitialSubs;
    bool interstitialLoaded = false;
    std::shared_ptr<ads::RewardedAd> rewardedAd;
    FullScreenSubs rewardedSubs;
    bool rewardedLoaded = false;
    std::function<void()> pendingRewardCallback;
    std::function<void()> pendingRewardFailCallback;
    std::shared_ptr<ads::AppOpenAd> appOpenAd;
    FullScreenSubs appOpenSubs;
    bool appOpenAdLoaded = false;
    UtcTime appOpenLoadedTime = UtcTime::min();
    UtcTime appOpenSuppressedUntil = UtcTime::min();
    bool suppressAppOpenUntilNextResume = false;
    // ---- state: consent and set-up
    bool consentFlowFinished = false;
    bool consentAllowsAds = false;
    bool consentRequested = false;
    bool sdkInitialized = false;
    std::shared_ptr<ads::ConsentForm> consentForm;  // kept while it is on screen
    mutable bool missingSdkLogged = false;

    static Ref<AdMobManager> s_instance;
};

// Copies the deployment's ad settings (settings.json) onto a manager; the
// scene builder calls it before the manager's first frame. An anchor number
// outside 0..6 is logged and the field keeps its value.
void applyAdManagerSettings(AdMobManager& manager, const AdManagerSettings& settings);

}  // namespace vr::game
