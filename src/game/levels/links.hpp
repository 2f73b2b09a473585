#pragma once
// The level run's calls into the ad, offer, analytics and menu classes, in
// one place. Each is skipped when that class has no instance in the loaded
// scenes, so a level plays the same without them.
#include <functional>
#include <string>

namespace vr::game::links {

// Ads (skipped without an ad manager).
void showBanner();
void showCustomBanner();
void hideCustomBanner();
// False, and nothing asked, when there is no ad manager.
bool showRewarded(std::function<void()> onRewardEarned, std::function<void()> onShowFailed);
void loadRewarded();

// Reward offers.
void levelStartOffer();
void levelCompletionOffer();

// Analytics.
void levelStarted(const std::string& mode, const std::string& level);
void levelCompleted(const std::string& mode, const std::string& level);
void levelFailed(const std::string& mode, const std::string& level);
void rewardedAdShown(const std::string& location);

// Main menu.
void openMenuOnBikeSelection();
// The menu's cash reward, when one is pending and a menu controller exists:
// shows it, pays it and clears it.
void payPendingMenuCashReward();

}  // namespace vr::game::links
