#pragma once
// The advertising SDK as the game sees it: initialisation, the consent
// component, banner views and full-screen ads. The game never creates these
// objects itself; it asks the SDK installed on the runtime (AdsSdk::of).
//
// Every callback and event arrives on the main thread, inside a frame, never
// inside the call that asked for it. Ad objects are shared handles: after
// destroy() an object raises no more events and its operations do nothing.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ads/ad_types.hpp"
#include "platform/runtime/event.hpp"

namespace vr {
class Runtime;
}

namespace vr::ads {

using ErrorCallback = std::function<void(std::optional<AdError>)>;  // none: success

// A banner view: created hidden and not loaded.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;

    Event<> loaded;
    Event<AdError> loadFailed;
    Event<> opened;  // the player opened the ad full screen
    Event<> closed;  // and came back
};

// What the three full-screen kinds share. An ad is shown at most once.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual bool canShowAd() const = 0;
    virtual void destroy() = 0;
    virtual const std::string& adUnitId() const = 0;

    Event<> opened;
    Event<> closed;
    Event<AdError> failedToShow;
};

class InterstitialAd : public FullScreenAd {
public:
    virtual void show() = 0;
};

class RewardedAd : public FullScreenAd {
public:
    // onUserEarnedReward runs once, before `closed`, when the player earned the reward.
    virtual void show(std::function<void(const Reward&)> onUserEarnedReward) = 0;
    virtual Reward reward() const = 0;
};

class AppOpenAd : public FullScreenAd {
public:
    virtual void show() = 0;
};

// A load answers with the ad, or with an error (and no ad).
template <class Ad>
using LoadCallback = std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)>;

struct InitializationStatus {
    bool complete = true;
};

class ConsentForm {
public:
    virtual ~ConsentForm() = default;
    virtual void show(ErrorCallback onDismissed) = 0;
};

// The consent component.
class ConsentInformation {
public:
    virtual ~ConsentInformation() = default;
    virtual void update(const ConsentRequestParameters& parameters, ErrorCallback done) = 0;
    virtual ConsentStatus consentStatus() const = 0;
    virtual bool canRequestAds() const = 0;
    virtual PrivacyOptionsRequirement privacyOptionsRequirementStatus() const = 0;
    virtual void loadConsentForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<AdError>)> done) = 0;
    virtual void showPrivacyOptionsForm(ErrorCallback onDismissed) = 0;
    // Forgets the stored consent: status unknown, no ads until the next update.
    virtual void reset() = 0;
};

class AdsSdk {
public:
    virtual ~AdsSdk() = default;

    // The SDK installed on the runtime, or null.
    static AdsSdk* of(Runtime& rt);

    virtual void setRaiseAdEventsOnMainThread(bool on) = 0;
    virtual void initialize(std::function<void(const InitializationStatus&)> done) = 0;
    virtual ConsentInformation& consentInformation() = 0;

    // A banner at a preset position, or with its top-left corner at x, y
    // screen pixels.
    virtual std::shared_ptr<BannerView> createBanner(std::string_view adUnitId, AdSize size, AdPosition position) = 0;
    virtual std::shared_ptr<BannerView> createBanner(std::string_view adUnitId, AdSize size, int xPx, int yPx) = 0;

    virtual void loadInterstitial(std::string_view adUnitId, const AdRequest& request,
                                  LoadCallback<InterstitialAd> done) = 0;
    virtual void loadRewarded(std::string_view adUnitId, const AdRequest& request, LoadCallback<RewardedAd> done) = 0;
    virtual void loadAppOpen(std::string_view adUnitId, const AdRequest& request, LoadCallback<AppOpenAd> done) = 0;
};

}  // namespace vr::ads
