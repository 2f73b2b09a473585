#pragma once
// What the front end reports to the analytics tracker. Each call is skipped
// when the scene has no tracker.
#include <string>

namespace vr::game::reports {

void openAppAdShown();
void playPressed();
void customEvent(const std::string& eventName);
void rewardedShown(const std::string& location);
void rated();

}  // namespace vr::game::reports
