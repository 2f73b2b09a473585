#pragma once
// Our local house-ad network: the advertising SDK the game runs on. It
// serves its own house ads, so it needs no network; how it behaves (fill,
// latency, show failures, consent answers) comes from settings.json and can
// be changed while the game runs (the scenario runner's ads, consent and
// privacy commands).
//
// Timing: the network counts frames in the input phase. A load asked for
// during frame N completes during frame N + latency (latency 0 means the next
// frame); consent, initialisation and show callbacks come in the next frame.
// Callbacks are delivered in the order they were asked for.
//
// On screen: banners and the one full-screen card are plain state the window
// renderer draws (banners(), fullScreen()). A card stays until finish() (the
// runner), closeFullScreen() (its close button) or, when the settings say so,
// by itself after a number of frames. While it is up it covers the app
// (System::coversApp): the runtime pauses the game behind it, the card's
// frames still count, and every callback of the network waits for the first
// game frame after it has gone, in the order it happened: opened, the
// reward, closed.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ads_sdk.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/settings/settings.hpp"

namespace vr::ads {

class HouseAdNetwork final : public AdsSdk, public ConsentInformation, public System {
public:
    explicit HouseAdNetwork(const Settings& settings = Settings::current());
    ~HouseAdNetwork() override;
    HouseAdNetwork(const HouseAdNetwork&) = delete;
    HouseAdNetwork& operator=(const HouseAdNetwork&) = delete;

    // Installs the network on the runtime as its AdsSdk (once; later calls
    // return the installed one) and as a System that delivers callbacks.
    static HouseAdNetwork& install(Runtime& rt, const Settings& settings = Settings::current());
    static HouseAdNetwork* of(Runtime& rt);

    // ---- behaviour, changeable at any time (takes effect for what completes next)
    AdNetworkSettings& behaviour();
    ConsentSettings& consentBehaviour();

    // ---- the full-screen card
    struct CardState {
        AdFormat format;
        std::string unitTail;  // masked ad unit id
        uint64_t framesOnScreen = 0;
        bool rewardEarnedOnClose = false;  // closing now would earn the reward
        Reward reward;
    };
    std::optional<CardState> fullScreen() const;
    // Ends the card on screen, with the reward (rewarded ads only) or
    // without; false when no card is on screen.
    bool finish(bool withReward);
    // The card's close button: a rewarded ad earns its reward once it has
    // been on screen for the settings' rewardAfterFrames.
    bool closeFullScreen();

    // ---- banners on screen
    struct BannerState {
        std::string unitTail;
        AdSize sizeDp;
        bool anchored = true;  // at `position`; otherwise at xPx, yPx
        AdPosition position = AdPosition::Top;
        int xPx = 0, yPx = 0;
        bool loaded = false;
        bool visible = false;  // asked to show (drawn once loaded)
    };
    std::vector<BannerState> banners() const;  // live banners, in creation order
    // Where a banner sits, in pixels from the lower-left corner, on a screen of
    // height h at `dpi` (dp are pixels at 160 dpi): a preset position lies inside
    // the safe area `safe`; a custom one is its top-left corner from the
    // screen's top-left, as the game asked.
    static Rect bannerRect(const BannerState& b, float dpi, int h, const Rect& safe);
    // The same on the runtime's device screen.
    static Rect bannerRectOnScreen(Runtime& rt, const BannerState& b);

    // ---- what the game asked lately (for tests, platform/runtime/history.hpp): one line per SDK call, ids masked
    const std::vector<std::string>& calls() const;
    void clearCalls();
    const std::optional<ConsentRequestParameters>& lastConsentRequest() const;
    bool initialized() const;
    bool eventsOnMainThread() const;
    size_t pendingCallbacks() const;
    uint64_t frame() const;  // frames counted so far

    // ---- AdsSdk
    void setRaiseAdEventsOnMainThread(bool on) override;
    void initialize(std::function<void(const InitializationStatus&)> done) override;
    ConsentInformation& consentInformation() override { return *this; }
    std::shared_ptr<BannerView> createBanner(std::string_view adUnitId, AdSize size, AdPosition position) override;
    std::shared_ptr<BannerView> createBanner(std::string_view adUnitId, AdSize size, int xPx, int yPx) override;
    void loadInterstitial(std::string_view adUnitId, const AdRequest& request,
                          LoadCallback<InterstitialAd> done) override;
    void loadRewarded(std::string_view adUnitId, const AdRequest& request, LoadCallback<RewardedAd> done) override;
    void loadAppOpen(std::string_view adUnitId, const AdRequest& request, LoadCallback<AppOpenAd> done) override;

    // ---- ConsentInformation
    void update(const ConsentRequestParameters& parameters, ErrorCallback done) override;
    ConsentStatus consentStatus() const override;
    bool canRequestAds() const override;
    PrivacyOptionsRequirement privacyOptionsRequirementStatus() const override;
    void loadConsentForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<AdError>)> done) override;
    void showPrivacyOptionsForm(ErrorCallback onDismissed) override;
    void reset() override;

    // ---- System
    void inputPhase() override;
    bool coversApp() const override;  // a card is on screen
    void coveredFrame(double realFrameTime) override;

    struct Core;  // shared with the ad objects, which may outlive the network

private:
    void advanceFrame();  // the frame count, and the card's frames on screen

    std::shared_ptr<Core> core_;
    Runtime* runtime_ = nullptr;
};

}  // namespace vr::ads
