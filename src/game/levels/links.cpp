/*
 * Forwards a level run's ad, offer, analytics and menu requests to whichever manager is present.
 * The managers are looked up again on each call and no pointer is kept, so one that appears or
 * goes between calls is handled. Only showRewarded tells its caller that nothing was done.
 */
#include "game/levels/links.hpp"

#include "game/core/coins.hpp"

#include <climits>

#include "game/ads/admob_manager.hpp"
#include "game/analytics/analytics_tracker.hpp"
#include "game/core/keys.hpp"
#include "game/frontend/main_menu.hpp"
#include "game/frontend/ui_manager.hpp"
#include "game/offers/reward_offer_manager.hpp"
#include "platform/store/progress_store.hpp"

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
    // With no manager neither callback will run, so the caller must act on false itself.
    if (!ads) return false;
    ads->ShowRewardedAd(std::move(onRewardEarned), std::move(onShowFailed));
    return true;
}
void loadRewarded() {
    if (AdMobManager* ads = AdMobManager::Instance()) ads->LoadRewarded();
}

void levelStartOffer() {
    if (RewardOfferManager* offers = RewardOfferManager::Instance()) offers->ShowLevelStartOffer();
}
void levelCompletionOffer() {
    if (RewardOfferManager* offers = RewardOfferManager::Instance()) offers->ShowLevelCompletionOffer();
}

void levelStarted(const std::string& mode, const std::string& level) {
    if (AnalyticsTracker* t = AnalyticsTracker::instance.get()) t->LevelStarted(mode, level);
}
void levelCompleted(const std::string& mode, const std::string& level) {
    if (AnalyticsTracker* t = AnalyticsTracker::instance.get()) t->LevelCompleted(mode, level);
}
void levelFailed(const std::string& mode, const std::string& level) {
    if (AnalyticsTracker* t = AnalyticsTracker::instance.get()) t->LevelFailed(mode, level);
}
void rewardedAdShown(const std::string& location) {
    if (AnalyticsTracker* t = AnalyticsTracker::instance.get()) t->RewardedAdmobShown(location);
}

// A static flag, so it can be set before any menu exists.
void openMenuOnBikeSelection() { MainMenu::ShowBikeSelection = true; }

void payPendingMenuCashReward() {
    // Pending means exactly 1; any other value pays nothing.
    if (UI_Manager::reward != 1) return;
    UI_Manager* menu = UI_Manager::instance();
    if (!menu) return;  // the reward stays pending
    menu->cashEarned->setActive(true);
    addToBalance(UI_Manager::kCashReward);
    menu->RewardCashShow();
    // Cleared last, after the coins are added: a second call then stops at the first test and the
    // reward is paid once.
    UI_Manager::reward = 0;
}

}  // namespace vr::game::links
