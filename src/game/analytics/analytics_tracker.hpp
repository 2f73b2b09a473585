#pragma once
// The one place the game sends analytics from: level progress, menu presses,
// full-screen ad impressions, reward offers and the app quitting, each turned
// into custom, progression or ad events of the analytics SDK.
//
// Callers reach it through the static `instance` and skip their call when it
// is empty:  if (AnalyticsTracker* t = AnalyticsTracker::instance) t->Rateus();
// The tracker does not wait for the SDK to finish starting up (RemoteAdSwitches
// starts it); events are handed over as they happen.
#include <string>

#include "platform/runtime/object.hpp"

namespace vr::game {

// Which name level progress is reported under: "Scene" or "Level".
enum class GameType : int { Game2D = 0, Game3D = 1 };

class AnalyticsTracker : public Behaviour {
    VR_CLASS(AnalyticsTracker)

    // The most recently created tracker; a later one takes over.
    static Ref<AnalyticsTracker> instance;

    GameType myType = GameType::Game2D;  // set in the scene
    // "Level" for Game3D, "Scene" for Game2D, fixed before the first frame:
    // the progression environment and the name of the level custom events.
    std::string eventName;

    // Provider labels of the ad events.
    static constexpr const char* kAdmobProvider = "Admob";
    static constexpr const char* kApplovinProvider = "Applovin";
    static constexpr const char* kThirdNetworkProvider = "ThirdNetwork";
    // Every ad event carries this ad id.
    static constexpr const char* kAdId = "0";

    void PlayBtnPress();
    void Rateus();
    void ExtraCustomEvent(const std::string& eventName);

    void LevelStarted(const std::string& levelNumber);
    void LevelStarted(const std::string& modeName, const std::string& levelNumber);
    void LevelCompleted(const std::string& levelNumber);
    void LevelCompleted(const std::string& modeName, const std::string& levelNumber);
    void LevelFailed(const std::string& levelNumber);
    void LevelFailed(const std::string& modeName, const std::string& levelNumber);
    void LevelRestarted(const std::string& levelNumber);
    void LevelRestarted(const std::string& modeName, const std::string& levelNumber);

    void OpenAppAdmobShown();
    void OpenAppApplovinShown();
    void IntersititalAdmobShown(const std::string& adLocation);
    void IntersititalThirdNetworkShown(const std::string& adLocation);
    void IntersititalApplovinShown(const std::string& adLocation);
    void RewardedAdmobShown(const std::string& adLocation);
    void RewardedThirdNetworkShown(const std::string& adLocation);
    void RewardedApplovinShown(const std::string& adLocation);

    // ---- runtime callbacks
    void onCreate() override;
    void onStart() override;
    void onAppQuit() override;
};

}  // namespace vr::game
