/*
 * Decides which ad placements are allowed and drives the analytics SDK far enough to learn it.
 * onFrame initializes the SDK once the network is reachable; meanwhile EstablishRemoteConnection
 * waits in passes and registers a callback when the SDK is ready. OnRemoteConfigUpdated then
 * copies the values and sets connectionBuild, from which point allows() obeys them. Only the
 * object held in instance does this work.
 */
#include "game/analytics/remote_ad_switches.hpp"

#include "platform/analytics/analytics_sdk.hpp"
#include "platform/device/device.hpp"
#include "platform/runtime/runtime.hpp"

namespace vr::game {

using analytics::AnalyticsSdk;

Ref<RemoteAdSwitches> RemoteAdSwitches::instance;

VR_OPERATIONS(RemoteAdSwitches) {}

// ------------------------------------------------------------------- queries

bool RemoteAdSwitches::allows(const std::string& value) const {
    // Once values have arrived and are in use, "false" and "True" both fail the comparison and
    // switch the placement off; before that the left side is true and the value is not looked at.
    return !(isUsingRemoteConfig && connectionBuild) || value == kOn;
}

bool RemoteAdSwitches::returnBannerRightState() const { return allows(BannerHandlerRight); }
bool RemoteAdSwitches::returnBannerLeftState() const { return allows(BannerHandlerLeft); }
bool RemoteAdSwitches::returnCustomBannerState() const { return allows(CustomBannerHandler); }
bool RemoteAdSwitches::returnInterstitial() const { return allows(InterstitialHandler); }
bool RemoteAdSwitches::returnOpenApp() const { return allows(OpenAppHandler); }

bool RemoteAdSwitches::ReturnBannerState() const { return returnBannerRightState() || returnBannerLeftState(); }
bool RemoteAdSwitches::ReturnCustomBannerState() const { return returnCustomBannerState(); }
bool RemoteAdSwitches::ReturnInterstitialState() const { return returnInterstitial(); }
bool RemoteAdSwitches::ReturnAppOpenState() const { return returnOpenApp(); }

// ---------------------------------------------------------- runtime callbacks

void RemoteAdSwitches::onCreate() {
    runtime().keepAcrossLoads(object());
    if (instance) {
        // The guards in onStart and onFrame keep this duplicate idle should they still run on it.
        runtime().destroy(object());
        return;
    }
    instance = this;
}

void RemoteAdSwitches::onStart() {
    if (instance.get() != this) return;  // a duplicate on its way out
    BannerHandlerRight = BannerHandlerLeft = CustomBannerHandler = InterstitialHandler = OpenAppHandler = kOn;
    startSequence(EstablishRemoteConnection(), "EstablishRemoteConnection");
}

// The SDK starts only while the network is reachable, so keep asking until it has.
void RemoteAdSwitches::onFrame() {
    if (instance.get() != this) return;
    AnalyticsSdk* sdk = AnalyticsSdk::of(runtime());
    // After initialization this returns early, so the reachability query is no longer made.
    if (!sdk || sdk->isInitialized()) return;
    if (device::Device::of(runtime()).reachability() != device::NetworkReachability::NotReachable) sdk->initialize();
}

// --------------------------------------------------------- remote configuration

// Passes of 2 s + 15 s until the first values arrive; the update callback
// stops this sequence when they do.
Sequence RemoteAdSwitches::EstablishRemoteConnection() {
    // Registration is tried about 2 s, 19 s and 36 s after the start, and so on, because each
    // further pass adds 15 s and then 2 s.
    for (;;) {
        co_await WaitSeconds{kFirstWait};
        if (!connectionBuild) {
            AnalyticsSdk* sdk = AnalyticsSdk::of(runtime());
            if (sdk && sdk->isInitialized()) {
                // One callback at a time: a pass replaces the last pass's registration.
                if (listener_) sdk->removeRemoteConfigListener(listener_);
                // The callback may run inside this call, which is why connectionBuild is tested
                // again right after it.
                listener_ = sdk->onRemoteConfigUpdated(this, [this] { OnRemoteConfigUpdated(); });
            }
            if (connectionBuild) co_return;  // the values were already there
        }
        co_await WaitSeconds{kRetryWait};
    }
}

void RemoteAdSwitches::OnRemoteConfigUpdated() {
    AnalyticsSdk* sdk = AnalyticsSdk::of(runtime());
    if (!sdk) return;
    // Stays true from here on; later updates overwrite the five values but never return to
    // allowing everything.
    connectionBuild = true;
    BannerHandlerRight = sdk->remoteValue(kBannerRightKey, kOn);
    BannerHandlerLeft = sdk->remoteValue(kBannerLeftKey, kOn);
    CustomBannerHandler = sdk->remoteValue(kCustomBannerKey, kOn);
    InterstitialHandler = sdk->remoteValue(kInterstitialKey, kOn);
    OpenAppHandler = sdk->remoteValue(kOpenAppKey, kOn);
    // Ends the retry passes but leaves the callback registered, so later configuration changes can
    // still come in.
    stopSequences();
}

}  // namespace vr::game
