#pragma once
// A small modal dialog that offers a reward for watching a rewarded video:
// one offer at the start of a level, one when a level is completed. The
// manager builds its own canvas and dialog at run time on an object that
// survives scene loads and reuses them for every offer.
//
// Accepting plays a rewarded video through the ad manager and pays into the
// Progress store; declining, or a video that cannot be shown, tries an
// interstitial. Every step is reported to the analytics tracker.
//
// Callers:  if (RewardOfferManager* m = RewardOfferManager::Instance()) m->ShowLevelStartOffer();
#include <functional>
#include <string>

#include "platform/runtime/object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/controls.hpp"
#include "platform/ui/graphics.hpp"

namespace vr::game {

class RewardOfferManager : public Behaviour {
    VR_CLASS(RewardOfferManager)

    // The manager, created on first use (with its canvas) when the loaded
    // scenes hold none.
    static RewardOfferManager* Instance();

    // Font of every text of the dialog: the UI's built-in font.
    static constexpr const char* FontPath = ui::Text::kDefaultFont;

    Ref<ui::Canvas> uiCanvas;
    Ref<SceneObject> panelRoot;  // full-screen backdrop; active while an offer shows
    Ref<ui::Text> titleText;
    Ref<ui::Text> messageText;
    Ref<ui::Button> acceptButton;   // "Watch Video"
    Ref<ui::Button> declineButton;  // "No Thanks"
    std::string telemetryLocation;  // names the offer in analytics and ad locations
    bool showInterstitialOnDecline = false;
    std::function<void()> onAccept;   // pays the reward when the video's reward is earned
    std::function<void()> onDecline;  // on decline and when the video cannot be shown
    bool panelOpen = false;           // an offer is on screen; further offers are ignored
    bool pauseDuringOffer = true;     // game time stands still while the dialog is open
    float previousTimeScale = 1;      // restored when the dialog closes

    // The offers' texts and locations.
    static constexpr const char* kStartTitle = "Bonus Bicycle";
    static constexpr const char* kStartMessage =
        "Watch a short video to collect a bonus bicycle skin and a small coin boost before you hit the road.";
    static constexpr const char* kStartLocation = "Level Start Reward";
    static constexpr const char* kCompletionTitle = "Finish Line Coins";
    static constexpr const char* kCompletionMessage =
        "Collect 200 coins by watching a short video before the level complete summary appears.";
    static constexpr const char* kCompletionLocation = "Level Complete Reward";
    static constexpr int kStartRewardCoins = 50;
    static constexpr int kCompletionRewardCoins = 200;
    static constexpr int kRewardBikeCount = 5;  // "LastRewardedBike" is 0..4

    void ShowLevelStartOffer();
    void ShowLevelCompletionOffer();

    // ---- runtime callbacks
    void onCreate() override;

private:
    static void EnsureInstance();
    void SetupCanvas();
    void BuildPanel();
    ui::Text* CreateText(const std::string& name, SceneObject* parent, Vec2 anchoredPosition, int fontSize,
                         ui::FontStyle style);
    ui::Button* CreateButton(const std::string& name, SceneObject* parent, Vec2 anchoredPosition);
    void ShowOffer(const std::string& title, const std::string& message, std::function<void()> onAccept,
                   std::function<void()> onDecline, const std::string& location, bool interstitialOnDecline);
    void AcceptButtonSetup();
    void DeclineButtonSetup();
    void ClosePanel();
    void TrackEvent(const std::string& action);
    void ShowRewardedAd(const std::string& location, std::function<void()> onSuccess, std::function<void()> onFail);
    void ShowInterstitial(const std::string& location);
    void ApplyStartReward();
    void ApplyCompletionReward();
    std::function<void()> whileAlive(void (RewardOfferManager::*fn)());

    static Ref<RewardOfferManager> _instance;
};

}  // namespace vr::game
