#include "game/ads/time_count.hpp"

namespace vr::game {

Ref<TimeCount> TimeCount::instance;
int TimeCount::TimerAdNO = 0;

VR_OPERATIONS(TimeCount) {
    ops.add("ResetTimer", &TimeCount::ResetTimer);
    ops.add("OnTimedInterstitialClosed", &TimeCount::OnTimedInterstitialClosed);
}

void TimeCount::ResetTimer() {}
bool TimeCount::ShowInterstitialWithTelemetry(const std::string&) { return false; }
void TimeCount::OnTimedInterstitialClosed() {}
void TimeCount::onStart() {}
void TimeCount::onFrame() {}
void TimeCount::onDestroy() {}

}  // namespace vr::game
