#pragma once
// Remote switches for the ad placements, read from the analytics service's
// remote configuration, and the start-up of the analytics SDK once the
// network is reachable.
//
// Until remote values have arrived, or with isUsingRemoteConfig off, every
// placement is allowed. A placement is on only when its value is exactly
// "true" (letter case included). Rewarded ads have no switch. The ad manager
// asks RemoteAdSwitches::instance and allows everything when it is empty.
#include <cstdint>
#include <string>

#include "platform/runtime/object.hpp"

namespace vr::game {

class RemoteAdSwitches : public Behaviour {
    VR_CLASS(RemoteAdSwitches)

    // The first instance created; later ones destroy their own object.
    static Ref<RemoteAdSwitches> instance;

    // Remote values; reset to "true" before the first frame, so scene values never count.
    std::string BannerHandlerRight = "true";   // "bannerRightDisplay"
    std::string BannerHandlerLeft = "true";    // "bannerLeftDisplay"
    std::string CustomBannerHandler = "true";  // "customBannerDisplay"
    std::string InterstitialHandler = "true";  // "interstitialDisplay"
    std::string OpenAppHandler = "true";       // "openAppDisplay"
    bool connectionBuild = false;     // remote values have arrived at least once
    bool isUsingRemoteConfig = true;  // set in the scene: obey the remote values

    // Remote configuration keys and the one value that keeps a placement on.
    static constexpr const char* kBannerRightKey = "bannerRightDisplay";
    static constexpr const char* kBannerLeftKey = "bannerLeftDisplay";
    static constexpr const char* kCustomBannerKey = "customBannerDisplay";
    static constexpr const char* kInterstitialKey = "interstitialDisplay";
    static constexpr const char* kOpenAppKey = "openAppDisplay";
    static constexpr const char* kOn = "true";

    // Seconds of game time of one retry pass while no values have arrived.
    static constexpr float kFirstWait = 2;
    static constexpr float kRetryWait = 15;

    // What the ad manager asks.
    bool returnBannerRightState() const;
    bool returnBannerLeftState() const;
    bool returnCustomBannerState() const;
    bool returnInterstitial() const;
    bool returnOpenApp() const;
    // The same answers; the standard banner is on when either switch is.
    bool ReturnBannerState() const;
    bool ReturnCustomBannerState() const;
    bool ReturnInterstitialState() const;
    bool ReturnAppOpenState() const;

    // ---- runtime callbacks
    void onCreate() override;
    void onStart() override;
    void onFrame() override;

private:
    Sequence EstablishRemoteConnection();
    void OnRemoteConfigUpdated();
    bool allows(const std::string& value) const;

    uint64_t listener_ = 0;  // the SDK's id of our update callback; 0 when none
};

}  // namespace vr::game
