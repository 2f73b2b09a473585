#include "game/ads/admob_manager.hpp"

#include <string>

#include "platform/runtime/log.hpp"
#include "platform/settings/settings.hpp"

namespace vr::game {

Ref<AdMobManager> AdMobManager::s_instance;

VR_OPERATIONS(AdMobManager) {
    ops.add("Initialize", &AdMobManager::Initialize);
    ops.add("RequestConsentAndInitialize", &AdMobManager::RequestConsentAndInitialize);
    ops.add("ShowPrivacyOptions", &AdMobManager::ShowPrivacyOptions);
    ops.add("ResetConsentAndRequest", &AdMobManager::ResetConsentAndRequest);
    ops.add("LoadBanner", &AdMobManager::LoadBanner);
    ops.add("ShowBanner", &AdMobManager::ShowBanner);
    ops.add("HideBanner", &AdMobManager::HideBanner);
    ops.add("DestroyBanner", &AdMobManager::DestroyBanner);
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

AdMobManager::AdMobManager() = default;
AdMobManager::~AdMobManager() = default;

AdMobManager* AdMobManager::Instance() { return s_instance.get(); }

void AdMobManager::onCreate() {}
void AdMobManager::onDestroy() {}
void AdMobManager::onAppPause(bool) {}

void AdMobManager::Initialize() {}
void AdMobManager::RequestConsentAndInitialize() {}
void AdMobManager::ShowPrivacyOptions() {}
void AdMobManager::ResetConsentAndRequest() {}

void AdMobManager::LoadBanner() {}
void AdMobManager::ShowBanner() {}
void AdMobManager::HideBanner() {}
void AdMobManager::DestroyBanner() {}
void AdMobManager::UpdateBannerSize(int, int, bool) {}

void AdMobManager::LoadNativeAd(bool) {}
void AdMobManager::LoadNativeAd() { LoadNativeAd(false); }
void AdMobManager::LoadCustomBanner() { LoadNativeAd(false); }
void AdMobManager::LoadCustomBanner(bool autoShowOnLoad) { LoadNativeAd(autoShowOnLoad); }
void AdMobManager::ShowCustomBanner() {}
void AdMobManager::ShowNativeAd() { ShowCustomBanner(); }
void AdMobManager::ShowCustomBannerAt(int, int, int, int) {}
void AdMobManager::ShowNativeAdAt(int x, int y, int w, int h) { ShowCustomBannerAt(x, y, w, h); }
void AdMobManager::HideCustomBanner(bool) {}
void AdMobManager::HideNativeAd() { HideCustomBanner(true); }
void AdMobManager::DestroyNativeAd() {}
void AdMobManager::DestroyCustomBanner() { DestroyNativeAd(); }
void AdMobManager::UpdateNativeTemplateSize(int, int) {}
void AdMobManager::UpdateCustomBannerSize(int w, int h) { UpdateNativeTemplateSize(w, h); }

void AdMobManager::LoadInterstitial(bool) {}
bool AdMobManager::TryShowInterstitial() { return false; }
void AdMobManager::ShowInterstitial() { TryShowInterstitial(); }
void AdMobManager::DestroyInterstitial() {}
void AdMobManager::LoadRewarded() {}
void AdMobManager::ShowRewardedAd(std::function<void()>, std::function<void()> onShowFailed) {
    if (onShowFailed) onShowFailed();
}
void AdMobManager::DestroyRewarded() {}
void AdMobManager::LoadAppOpenAd() {}
bool AdMobManager::ShowAppOpenAdIfAvailable() { return false; }
bool AdMobManager::HasAppOpenAdLoaded() const { return false; }
void AdMobManager::DestroyAppOpenAd() {}

namespace {
void applyAnchor(BannerAnchor& field, int value, const char* key) {
    if (value >= 0 && value < ads::kAdPositionCount) {
        field = static_cast<BannerAnchor>(value);
        return;
    }
    log::warn(std::string("AdMobManager: setting ") + key + " = " + std::to_string(value) +
              " is not a banner anchor (0..6); keeping " + std::to_string(static_cast<int>(field)) + ".");
}
}  // namespace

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
