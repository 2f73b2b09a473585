/*
 * Forwards front-end events to the analytics tracker. The tracker reference is read afresh for
 * each event, so one that appears later receives the events from then on, while earlier ones are
 * dropped, not queued.
 */
#include "game/frontend/reports.hpp"

#include "game/analytics/analytics_tracker.hpp"

namespace vr::game::reports {
namespace {

AnalyticsTracker* tracker() { return AnalyticsTracker::instance.get(); }

}  // namespace

void openAppAdShown() {
    if (AnalyticsTracker* t = tracker()) t->OpenAppAdmobShown();
}
void playPressed() {
    if (AnalyticsTracker* t = tracker()) t->PlayBtnPress();
}
void customEvent(const std::string& eventName) {
    if (AnalyticsTracker* t = tracker()) t->ExtraCustomEvent(eventName);
}
void rewardedShown(const std::string& location) {
    if (AnalyticsTracker* t = tracker()) t->RewardedAdmobShown(location);
}
void rated() {
    if (AnalyticsTracker* t = tracker()) t->Rateus();
}

}  // namespace vr::game::reports
