#include "game/frontend/reports.hpp"

namespace vr::game::reports {

void openAppAdShown() {}
void playPressed() {}
void customEvent(const std::string&) {}
void rewardedShown(const std::string&) {}
void rated() {}

}  // namespace vr::game::reports
