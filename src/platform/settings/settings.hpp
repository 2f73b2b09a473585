#pragma once
// Deployment settings that are not game state, from `settings.json` in the
// data folder: ad unit ids and ad options, how the local ad network and its
// consent component behave, network reachability, the app's store page and
// the more/in-house links. A missing key keeps its default; a malformed file,
// or a key of the wrong type or out of range, is reported in the log (file
// and key named) and ignored.
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/ad_types.hpp"
#include "platform/device/device.hpp"

namespace vr {

// The ad manager's settings, named as its fields. Ids default to our house
// network's units so the desktop build shows its house ads.
struct AdManagerSettings {
    bool initializeOnAwake = true;
    bool requestConsentOnAwake = true;
    bool persistAcrossScenes = true;
    bool tagForUnderAgeOfConsent = false;
    bool enableConsentDebug = false;
    bool forceDebugGeographyEEA = false;
    std::vector<std::string> consentDebugDeviceIds;
    std::string androidBannerAdUnitId = "house-banner-0001";
    std::string iosBannerAdUnitId;
    int bannerWidth = 320;
    int bannerHeight = 50;
    int bannerPosition = 0;  // top
    bool autoShowBanner = true;
    bool autoShowCustomBanner = false;
    std::string androidCustomBannerAdUnitId = "house-custom-banner-0002";
    std::string iosCustomBannerAdUnitId;
    int customBannerPosition = 6;  // centre
    int customBannerWidthDp = 320;
    int customBannerHeightDp = 50;
    bool customBannerUseCustomPosition = false;
    int customBannerOffsetXDp = 0;
    int customBannerOffsetYDp = 0;
    std::string androidInterstitialAdUnitId = "house-interstitial-0003";
    std::string iosInterstitialAdUnitId;
    bool autoReloadInterstitial = true;
    std::string androidRewardedAdUnitId = "house-rewarded-0004";
    std::string iosRewardedAdUnitId;
    bool autoReloadRewarded = true;
    std::string androidAppOpenAdUnitId = "house-app-open-0005";
    std::string iosAppOpenAdUnitId;
    bool autoReloadAppOpen = true;
    float appOpenCooldownSeconds = 5;
    float appOpenSuppressionSeconds = 8;
};

// How a full-screen ad on screen ends when nobody ends it.
enum class AdAutoFinish { None, Reward, Close };

// The local house-ad network.
struct AdNetworkSettings {
    bool fill = true;         // false: every load answers "no fill"
    int latencyFrames = 30;   // a load completes this many frames after it is asked for
    bool showFail = false;    // true: every show fails with a show error
    AdAutoFinish autoFinish = AdAutoFinish::None;
    int autoFinishFrames = 300;
    // Closing a rewarded ad by its close button earns the reward once it
    // has been on screen this many frames.
    int rewardAfterFrames = 300;
    // Frequency cap of the app-open unit: no app-open ad is showable until
    // this many seconds (UTC) after the last app-open card closed. The app
    // pauses behind every card and comes back to a resume that looks for an
    // app-open ad; without a gap one app-open ad would follow the other.
    double appOpenGapSeconds = 30;
    std::string rewardType = "coins";
    double rewardAmount = 1;
};

enum class ConsentUpdateOutcome { Ok, Error };
enum class ConsentFormOutcome { Ok, LoadError, ShowError };

// The consent component of the house network.
struct ConsentSettings {
    ConsentUpdateOutcome update = ConsentUpdateOutcome::Ok;
    ConsentFormOutcome form = ConsentFormOutcome::Ok;
    ads::ConsentStatus status = ads::ConsentStatus::NotRequired;  // after an update
    bool canRequestAds = true;
    ads::PrivacyOptionsRequirement privacyOptions = ads::PrivacyOptionsRequirement::NotRequired;
};

struct NetworkSettings {
    device::NetworkReachability reachability = device::NetworkReachability::ReachableViaLocalAreaNetwork;
};

// The app's page in the store, in its two forms, each followed by a package id.
struct StorePageSettings {
    std::string packageId = "com.veloroad.bicycle";
    std::string webAddress = "https://play.google.com/store/apps/details?id=";
    std::string deepLink = "market://details?id=";
    std::string webPage() const { return webAddress + packageId; }
    std::string deepLinkPage() const { return deepLink + packageId; }
    std::string webPageOf(std::string_view otherPackageId) const { return webAddress + std::string(otherPackageId); }
};

// Addresses behind the menu's more and in-house buttons (empty: the button opens nothing).
struct LinkSettings {
    std::string more;
    std::string inhouse;
    std::string inhouse2;
};

struct Settings {
    AdManagerSettings adManager;
    AdNetworkSettings adNetwork;
    ConsentSettings consent;
    NetworkSettings network;
    StorePageSettings storePage;
    LinkSettings links;

    static constexpr const char* kFileName = "settings.json";
    static constexpr size_t kMaxFileBytes = 1u << 20;

    // The settings in force: defaults until load() has run.
    static Settings& current();
    // Reads settings.json in dataDir into current(); an absent file means defaults.
    static Settings& load(const std::string& dataDir);
    // Settings from JSON text; every problem is logged naming `fileName` and the key.
    static Settings parse(std::string_view text, std::string_view fileName);
    // Sets one key, "GROUP.KEY", to a JSON value as settings.json would hold
    // it. Empty when set; otherwise what is wrong, naming the key, and
    // nothing changes.
    std::string set(std::string_view path, std::string_view jsonValue);
};

}  // namespace vr
