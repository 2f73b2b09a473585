/*
 * Offers a rewarded video in a dialog built in code, at level start and at level completion, and
 * pays coins when the video succeeds. ShowOffer fills the dialog, pauses if asked and waits for a
 * button; either button closes the dialog, and accepting then asks the ad manager for the video.
 * The reward arrives through a callback, while a failed video takes the decline path. One instance
 * is kept across scene loads, and panelOpen limits it to one offer at a time.
 */
#include "game/offers/reward_offer_manager.hpp"

#include "game/core/coins.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/ads/admob_manager.hpp"
#include "game/analytics/analytics_tracker.hpp"
#include "game/core/keys.hpp"
#include "platform/device/device.hpp"
#include "platform/runtime/random.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/store/progress_store.hpp"
#include "platform/ui/rect_transform.hpp"

namespace vr::game {

Ref<RewardOfferManager> RewardOfferManager::_instance;

VR_OPERATIONS(RewardOfferManager) {
    ops.add("ShowLevelStartOffer", &RewardOfferManager::ShowLevelStartOffer);
    ops.add("ShowLevelCompletionOffer", &RewardOfferManager::ShowLevelCompletionOffer);
}

namespace {

// The dialog's look, in canvas units of the scaler's reference resolution.
constexpr int kSortingOrder = 500;  // above every scene canvas
constexpr Vec2 kMinReference{720, 1280};
constexpr Color kBackdropColor{0, 0, 0, 0.45f};
constexpr Color kDialogColor{0.13f, 0.13f, 0.13f, 0.95f};
// A canvas unit is half a dp, so the dialog is 320 dp wide on every phone and
// its buttons 50 dp tall, the size of a thumb.
constexpr float kUnitsPerInch = 320;
constexpr Vec2 kDialogSize{640, 460};
constexpr Vec2 kTextSize{600, 60};
constexpr Vec2 kMessageSize{580, 220};
constexpr Vec2 kButtonSize{240, 100};
constexpr Color kButtonColor{0, 0.45f, 0.9f, 1};
constexpr Color kButtonHighlighted{0.12f, 0.6f, 0.95f, 1};
constexpr Color kButtonPressed{0, 0.35f, 0.7f, 1};
constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr const char* kAcceptCaption = "Watch Video";
constexpr const char* kDeclineCaption = "No Thanks";
constexpr const char* kDeclinedSuffix = " Declined";

AnalyticsTracker* tracker() { return AnalyticsTracker::instance; }


}  // namespace

// ------------------------------------------------------------ single instance

RewardOfferManager* RewardOfferManager::Instance() {
    // Created on first use. The result is null when no runtime is current, so callers test it.
    if (!_instance) EnsureInstance();
    return _instance.get();
}

void RewardOfferManager::EnsureInstance() {
    if (_instance) return;
    Runtime* rt = Runtime::currentOrNull();
    if (!rt) return;
    // An instance already in a scene is taken before a new one is made.
    RewardOfferManager* found = rt->findBehaviour<RewardOfferManager>();
    if (!found) {
        SceneObject* obj = rt->create("RewardOfferManager");
        // Outside a frame its creation step waits for the next one; a scene
        // load asked for meanwhile must not take it.
        rt->keepAcrossLoads(obj);
        found = obj->add<RewardOfferManager>();
    }
    _instance = found;
}

void RewardOfferManager::onCreate() {
    // A second manager removes its whole object and builds no dialog; the registered one stays.
    if (_instance && _instance.get() != this) {
        runtime().destroy(object());
        return;
    }
    _instance = this;
    runtime().keepAcrossLoads(object());
    // The canvas comes first: BuildPanel returns at once without one.
    SetupCanvas();
    BuildPanel();
}

// ------------------------------------------------------------------ the dialog

void RewardOfferManager::SetupCanvas() {
    // A canvas already under this object is used as it stands, without the sorting order and
    // scaling set below.
    if (ui::Canvas* existing = object()->getInChildren<ui::Canvas>(true)) {
        uiCanvas = existing;
        return;
    }
    Runtime& rt = runtime();
    SceneObject* obj = rt.create("RewardOfferCanvas", object());
    auto* canvas = obj->add<ui::Canvas>();
    canvas->renderMode = ui::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = kSortingOrder;
    auto* scaler = obj->add<ui::CanvasScaler>();
    scaler->uiScaleMode = ui::ScaleMode::ConstantPhysicalSize;
    // At 320 units to the inch, the 640-unit dialog is two inches wide whatever the pixel density.
    scaler->defaultSpriteDpi = kUnitsPerInch;
    const device::Device& screen = device::Device::of(rt);
    scaler->referenceResolution = {std::max(static_cast<float>(screen.screenWidth()), kMinReference.x),
                                   std::max(static_cast<float>(screen.screenHeight()), kMinReference.y)};
    scaler->screenMatchMode = ui::ScreenMatchMode::MatchWidthOrHeight;
    scaler->matchWidthOrHeight = 0.5f;
    obj->add<ui::GraphicRaycaster>();
    uiCanvas = canvas;
}

void RewardOfferManager::BuildPanel() {
    if (panelRoot || !uiCanvas) return;
    Runtime& rt = runtime();

    SceneObject* panel = rt.create("RewardOfferPanel", uiCanvas->object());
    ui::rectOf(*panel).stretch();
    auto* group = panel->add<ui::CanvasGroup>();
    group->interactable = true;
    // The stretched panel takes the touches, so what lies under it can't be pressed while an offer
    // is open.
    group->blocksRaycasts = true;
    panel->add<ui::Image>()->color = kBackdropColor;
    panel->setActive(false);
    panelRoot = panel;

    SceneObject* dialog = rt.create("Dialog", panel);
    ui::rectOf(*dialog).place(kCentre, kDialogSize, {0, 0});
    dialog->add<ui::Image>()->color = kDialogColor;

    titleText = CreateText("Title", dialog, {0, 170}, 36, ui::FontStyle::Bold);
    messageText = CreateText("Message", dialog, {0, 30}, 28, ui::FontStyle::Normal);
    // Replaces the 60-unit height from CreateText. Centred at 30 and 220 tall, the message spans
    // -80 to 140: it meets the title's lower edge at 140 and stays 30 above the buttons, whose top
    // is at -110.
    ui::rectOf(*messageText->object()).sizeDelta = kMessageSize;
    // At -135 and 135 and 240 wide, the buttons leave a gap of 30 between them and 65 to each side
    // of the dialog.
    acceptButton = CreateButton(kAcceptCaption, dialog, {-135, -160});
    declineButton = CreateButton(kDeclineCaption, dialog, {135, -160});
    // Enter watches, back (Escape) declines, as the two buttons do.
    auto* keys = panel->add<ui::KeyShortcuts>();
    // Set last, as the shortcuts need both buttons.
    keys->onEnter = acceptButton;
    keys->onBack = declineButton;
}

ui::Text* RewardOfferManager::CreateText(const std::string& name, SceneObject* parent, Vec2 anchoredPosition,
                                         int fontSize, ui::FontStyle style) {
    SceneObject* obj = runtime().create(name, parent);
    ui::rectOf(*obj).place(kCentre, kTextSize, anchoredPosition);
    auto* text = obj->add<ui::Text>();
    text->font = FontPath;
    text->fontSize = fontSize;
    text->fontStyle = style;
    text->color = Color::white();
    text->alignment = ui::TextAnchor::MiddleCenter;
    // Long text wraps, and lines that don't fit the box are cut off, so a longer message needs a
    // larger kMessageSize.
    text->horizontalOverflow = ui::HorizontalWrapMode::Wrap;
    text->verticalOverflow = ui::VerticalWrapMode::Truncate;
    return text;
}

// The caption is the object's name.
ui::Button* RewardOfferManager::CreateButton(const std::string& name, SceneObject* parent, Vec2 anchoredPosition) {
    SceneObject* obj = runtime().create(name, parent);
    ui::rectOf(*obj).place(kCentre, kButtonSize, anchoredPosition);
    auto* image = obj->add<ui::Image>();
    image->color = kButtonColor;
    auto* button = obj->add<ui::Button>();
    button->targetGraphic = image;
    button->colors.normalColor = image->color;
    button->colors.highlightedColor = kButtonHighlighted;
    button->colors.pressedColor = kButtonPressed;

    ui::Text* label = CreateText("Label", obj, {0, 0}, 30, ui::FontStyle::Bold);
    ui::rectOf(*label->object()).stretch();
    label->text = name;
    return button;
}

// ------------------------------------------------------------------- offers

void RewardOfferManager::ShowLevelStartOffer() {
    // The decline function is empty: the last argument, true, makes an interstitial the only
    // result of declining.
    ShowOffer(kStartTitle, kStartMessage, whileAlive(&RewardOfferManager::ApplyStartReward), [] {}, kStartLocation,
              true);
}

void RewardOfferManager::ShowLevelCompletionOffer() {
    ShowOffer(kCompletionTitle, kCompletionMessage, whileAlive(&RewardOfferManager::ApplyCompletionReward), [] {},
              kCompletionLocation, true);
}

// The video's callbacks may come after this manager has gone.
std::function<void()> RewardOfferManager::whileAlive(void (RewardOfferManager::*fn)()) {
    // The Ref is captured, not this: get gives null once the manager is gone, and the reward is
    // then skipped.
    return [self = Ref<RewardOfferManager>(this), fn] {
        if (RewardOfferManager* m = self.get()) (m->*fn)();
    };
}

void RewardOfferManager::ShowOffer(const std::string& title, const std::string& message,
                                   std::function<void()> acceptFn, std::function<void()> declineFn,
                                   const std::string& location, bool interstitialOnDecline) {
    if (panelOpen) return;  // one offer at a time; this one is dropped
    // Built here if onCreate has not done so yet. The message text alone may be missing; without
    // the other parts the offer is dropped before its state is stored.
    if (!uiCanvas) SetupCanvas();
    if (!panelRoot) BuildPanel();
    if (!panelRoot || !titleText || !acceptButton || !declineButton) return;

    panelOpen = true;
    // Stored before TrackEvent, which builds the event name from it.
    telemetryLocation = location;
    showInterstitialOnDecline = interstitialOnDecline;
    onAccept = std::move(acceptFn);
    onDecline = std::move(declineFn);
    titleText->text = title;
    if (messageText) messageText->text = message;

    TrackEvent("Shown");

    // The buttons are reused, so old listeners go first; otherwise a tap in the second offer would
    // run the handler twice.
    acceptButton->onClick.removeAllListeners();
    acceptButton->onClick.addListener([this] { AcceptButtonSetup(); });
    declineButton->onClick.removeAllListeners();
    declineButton->onClick.addListener([this] { DeclineButtonSetup(); });

    panelRoot->setActive(true);
    if (pauseDuringOffer) {
        // The scale in force is kept, not assumed to be 1: an offer opened while the game is at 0
        // leaves it at 0 on closing.
        previousTimeScale = runtime().timeScale();
        runtime().setTimeScale(0);
    }
}

// "Watch Video": the video's outcome arrives after the dialog has closed, so
// it pays and falls back for the offer that was accepted, whatever opens next.
void RewardOfferManager::AcceptButtonSetup() {
    TrackEvent("Accepted");
    // Closed first, so the time scale is back before the video is requested and a new offer can
    // open.
    ClosePanel();
    Ref<RewardOfferManager> self(this);
    std::function<void()> decline = onDecline;
    const std::string location = telemetryLocation;
    const bool interstitial = showInterstitialOnDecline;
    ShowRewardedAd(location, onAccept, [self, decline, location, interstitial] {
        // The decline function runs even if the manager is gone; the interstitial needs it alive.
        if (decline) decline();
        if (RewardOfferManager* m = self.get(); m && interstitial) m->ShowInterstitial(location + kDeclinedSuffix);
    });
}

// "No Thanks".
void RewardOfferManager::DeclineButtonSetup() {
    TrackEvent("Declined");
    // Runs while panelOpen is still true, so an offer requested from it is dropped.
    if (onDecline) onDecline();
    ClosePanel();
    if (showInterstitialOnDecline) ShowInterstitial(telemetryLocation + kDeclinedSuffix);
}

void RewardOfferManager::ClosePanel() {
    panelOpen = false;
    if (panelRoot) panelRoot->setActive(false);
    // The flag must not change while an offer is open, or the pause and its undoing no longer pair
    // up.
    if (pauseDuringOffer) runtime().setTimeScale(previousTimeScale);
}

void RewardOfferManager::TrackEvent(const std::string& action) {
    // The action "Shown" at a location L gives "RewardOffer_Shown_L".
    if (AnalyticsTracker* t = tracker()) t->ExtraCustomEvent("RewardOffer_" + action + "_" + telemetryLocation);
}

// ----------------------------------------------------------------------- ads

void RewardOfferManager::ShowRewardedAd(const std::string& location, std::function<void()> onSuccess,
                                        std::function<void()> onFail) {
    AdMobManager* ads = AdMobManager::Instance();
    if (!ads) {
        // No manager counts as a failed video, reported before this call returns.
        if (onFail) onFail();
        return;
    }
    ads->ShowRewardedAd(
        [location, onSuccess] {
            if (AnalyticsTracker* t = tracker()) t->RewardedAdmobShown(location);
            if (onSuccess) onSuccess();
        },
        [location, onFail] {
            // Looked up again, as the callback may come much later. The new load is for a later
            // offer; this one goes on to its fallback.
            if (AdMobManager* m = AdMobManager::Instance()) m->LoadRewarded();
            if (AnalyticsTracker* t = tracker()) t->ExtraCustomEvent("RewardedAdFailed_" + location);
            if (onFail) onFail();
        });
}

void RewardOfferManager::ShowInterstitial(const std::string& location) {
    AdMobManager* ads = AdMobManager::Instance();
    if (!ads) return;
    // When none could be shown, one is requested for next time and no shown event is sent.
    if (!ads->TryShowInterstitial()) {
        ads->LoadInterstitial(false);
        return;
    }
    if (AnalyticsTracker* t = tracker()) t->IntersititalAdmobShown(location);
}

// ------------------------------------------------------------------- rewards

void RewardOfferManager::ApplyStartReward() {
    // The bicycle is only recorded here, as a random number under LastRewardedBike.
    ProgressStore::instance().setInt(keys::LastRewardedBike, random::range(0, kRewardBikeCount));
    addToBalance(kStartRewardCoins);
    device::Device::of(runtime()).showNotice("Bonus bicycle and " + std::to_string(kStartRewardCoins) + " coins!");
    if (AnalyticsTracker* t = tracker()) t->ExtraCustomEvent("LevelStartRewardGranted");
}

void RewardOfferManager::ApplyCompletionReward() {
    addToBalance(kCompletionRewardCoins);
    device::Device::of(runtime()).showNotice("+" + std::to_string(kCompletionRewardCoins) + " coins!");
    if (AnalyticsTracker* t = tracker()) t->ExtraCustomEvent("LevelCompleteRewardGranted");
}

}  // namespace vr::game
