#include "game/levels/links.hpp"

#include "game/ads/admob_manager.hpp"

namespace vr::game::links {

void showBanner() {
    if (AdMobManager* ads = AdMobManager::Instance()) ads->ShowBanner();
}
void showCustomBanner() {
    if (AdMobManager* ads = AdMobManager::Instance()) ads->ShowCustomBanner();
}
void hideCustomBanner() {
    if (AdMobManager* ads = AdMobManager::Instance()) ads->HideCustomBanner(true);
}
bool showRewarded(std::function<void()> onRewardEarned, std::function<void()> onShowFailed) {
    AdMobManager* ads = AdMobManager::Instance();
    if (!ads) return false;
    ads->ShowRewardedAd(std::move(onRewardEarned), std::move(onShowFailed));
    return true;
}
void loadRewarded() {
    if (AdMobManager* ads = AdMobManager::Instance()) ads->LoadRewarded();
}

void levelStartOffer() {}
void levelCompletionOffer() {}

void levelStarted(const std::string&, const std::string&) {}
void levelCompleted(const std::string&, const std::string&) {}
void levelFailed(const std::string&, const std::string&) {}
void rewardedAdShown(const std::string&) {}

void openMenuOnBikeSelection() {}
void payPendingMenuCashReward() {}

}  // namespace vr::game::links
