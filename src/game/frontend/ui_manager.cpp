#include "game/frontend/ui_manager.hpp"

namespace vr::game {

Ref<UI_Manager> UI_Manager::GlobalRefrence;
int UI_Manager::reward = 0;

UI_Manager* UI_Manager::instance() { return singleInstance(GlobalRefrence); }

void UI_Manager::EnablePanel(int) {}
void UI_Manager::ClickSound() {}
void UI_Manager::UnlockLevels() {}
void UI_Manager::RewardCashShow() {}
void UI_Manager::Reward() {}
void UI_Manager::GiveReward() {}
void UI_Manager::RewardFail() {}
void UI_Manager::RateUs() {}
void UI_Manager::CustomLink(std::string) {}
void UI_Manager::tilt() {}
void UI_Manager::buttonsControl() {}
void UI_Manager::Select_tilt() {}
void UI_Manager::Select_Handle() {}
void UI_Manager::left() {}
void UI_Manager::right() {}
void UI_Manager::onCreate() {}
void UI_Manager::onStart() {}
void UI_Manager::onAppPause(bool) {}

VR_OPERATIONS(UI_Manager) {
    ops.add("EnablePanel", &UI_Manager::EnablePanel);
    ops.add("ClickSound", &UI_Manager::ClickSound);
    ops.add("UnlockLevels", &UI_Manager::UnlockLevels);
    ops.add("RewardCashShow", &UI_Manager::RewardCashShow);
    ops.add("Reward", &UI_Manager::Reward);
    ops.add("GiveReward", &UI_Manager::GiveReward);
    ops.add("RewardFail", &UI_Manager::RewardFail);
    ops.add("RateUs", &UI_Manager::RateUs);
    ops.add("CustomLink", &UI_Manager::CustomLink);
    ops.add("tilt", &UI_Manager::tilt);
    ops.add("buttonsControl", &UI_Manager::buttonsControl);
    ops.add("Select_tilt", &UI_Manager::Select_tilt);
    ops.add("Select_Handle", &UI_Manager::Select_Handle);
    ops.add("left", &UI_Manager::left);
    ops.add("right", &UI_Manager::right);
}

}  // namespace vr::game
