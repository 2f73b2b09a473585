// The splash scene: the front end's title card and its move on to the menu,
// and the managers that live for the whole launch. They keep themselves
// across scene loads, so a second visit to the splash creates none again.
#include "content/game_scenes.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/ads/app_open_ad_handler.hpp"
#include "game/analytics/analytics_tracker.hpp"
#include "game/analytics/remote_ad_switches.hpp"
#include "game/offers/reward_offer_manager.hpp"
#include "platform/settings/settings.hpp"

namespace vr::content {

void buildSplashScene(Runtime& rt) {
    buildSplash(rt);
    if (!rt.findBehaviour<game::AdMobManager>(true)) {
        auto* ads = rt.create("AdMobManager")->add<game::AdMobManager>();
        game::applyAdManagerSettings(*ads, Settings::current().adManager);
    }
    if (!rt.findBehaviour<game::AppOpenAdHandler>(true))
        rt.create("AppOpenAdHandler")->add<game::AppOpenAdHandler>();
    if (!rt.findBehaviour<game::AnalyticsTracker>(true))
        rt.create("AnalyticsTracker")->add<game::AnalyticsTracker>()->myType = game::GameType::Game3D;
    if (!rt.findBehaviour<game::RemoteAdSwitches>(true))
        rt.create("RemoteAdSwitches")->add<game::RemoteAdSwitches>();
    if (!rt.findBehaviour<game::RewardOfferManager>(true))
        rt.create("RewardOfferManager")->add<game::RewardOfferManager>();
}

}  // namespace vr::content
