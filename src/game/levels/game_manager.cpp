#include "game/levels/game_manager.hpp"

#include "platform/runtime/runtime.hpp"

namespace vr::game {

Ref<GameManager> GameManager::GlobalRefrence;
int GameManager::checkInapp = 0;
int GameManager::checkInapp1 = 0;
int GameManager::count = 0;
int GameManager::ReviveCount = 0;
int GameManager::skipCount = 0;

GameManager* GameManager::Instance() { return singleInstance(GlobalRefrence); }

void GameManager::onCreate() {}
void GameManager::onStart() {}
void GameManager::onFrame() {}
void GameManager::onAppPause(bool) {}
void GameManager::Buttons(std::string) {}
void GameManager::Onclick() {}
void GameManager::GameFailed() {}
void GameManager::GameComplete() {}
void GameManager::SetPlayerPrefForUnlock() {}
void GameManager::PanelEnable(int) {}
void GameManager::AllPanelDisbale() {}
void GameManager::Revive() {}
void GameManager::SkipReward() {}
void GameManager::Skip_level() {}
void GameManager::GiveReward() {}
void GameManager::RewardFail() {}
void GameManager::ResetPlayer() {}
void GameManager::change1() {}
void GameManager::change2() {}
void GameManager::change3() {}
void GameManager::off_controller_panal() {}
void GameManager::Active_Trail() {}
void GameManager::closeRemoveads() {}
void GameManager::Removeads_panal() {}
void GameManager::Removeads_panal1() {}
void GameManager::home() {}
void GameManager::ScoreShowOnText() {}
void GameManager::MarkTutorialRewardComplete() {}
void GameManager::ShowRewardPostTutorial() {}
void GameManager::sliderUpdate() {}
void GameManager::Reward() {}
void GameManager::ScoreBarUpdate() {}
void GameManager::ShowButton() {}
void GameManager::One() {}
void GameManager::Two() {}
void GameManager::Three() {}
void GameManager::four() {}
void GameManager::five() {}
void GameManager::clear() {}
void GameManager::InnerView() {}
void GameManager::OuterChange() {}
void GameManager::OnBellSound() {}
void GameManager::EffectParticalOn() {}
void GameManager::Camera1EffectsPos() {}
void GameManager::Camera2EffectsPos() {}
void GameManager::coinCollectSound() {}
void GameManager::ClockSound() {}
void GameManager::CustomLink(std::string) {}
void GameManager::CoinEffectImg() {}
void GameManager::SetCam() {}
void GameManager::Fade_off() {}
void GameManager::changeController() {}
void GameManager::Select_Handle() {}
void GameManager::Select_tilt() {}
void GameManager::ChangeController() {}
void GameManager::ChangeController1() {}
void GameManager::tilt_Control() {}
void GameManager::controller() {}
void GameManager::tilt() {}
void GameManager::buttons() {}
void GameManager::Check() {}
void GameManager::Off_ButtonTutorial() {}
void GameManager::Off_TiltTutorial1() {}
void GameManager::ShowRewardedWithTelemetry(std::string, std::function<void()>, std::function<void()> onFail) {
    if (onFail) onFail();
}
Sequence GameManager::bodyCounter(int) { co_return; }
Sequence GameManager::UpdateScore(int) { co_return; }
void GameManager::setTrailEmitting(bool) {}
void GameManager::clickSound() {}
void GameManager::playSound(int, float) {}
void GameManager::setBicycleKinematic(bool) {}
void GameManager::releasePlayer() {}
void GameManager::loadNextForCurrentLevel() {}

VR_OPERATIONS(GameManager) {
    ops.add("Buttons", &GameManager::Buttons);
    ops.add("Onclick", &GameManager::Onclick);
    ops.add("GameFailed", &GameManager::GameFailed);
    ops.add("GameComplete", &GameManager::GameComplete);
    ops.add("SetPlayerPrefForUnlock", &GameManager::SetPlayerPrefForUnlock);
    ops.add("PanelEnable", &GameManager::PanelEnable);
    ops.add("AllPanelDisbale", &GameManager::AllPanelDisbale);
    ops.add("Revive", &GameManager::Revive);
    ops.add("SkipReward", &GameManager::SkipReward);
    ops.add("Skip_level", &GameManager::Skip_level);
    ops.add("GiveReward", &GameManager::GiveReward);
    ops.add("RewardFail", &GameManager::RewardFail);
    ops.add("ResetPlayer", &GameManager::ResetPlayer);
    ops.add("change1", &GameManager::change1);
    ops.add("change2", &GameManager::change2);
    ops.add("change3", &GameManager::change3);
    ops.add("off_controller_panal", &GameManager::off_controller_panal);
    ops.add("Active_Trail", &GameManager::Active_Trail);
    ops.add("closeRemoveads", &GameManager::closeRemoveads);
    ops.add("Removeads_panal", &GameManager::Removeads_panal);
    ops.add("Removeads_panal1", &GameManager::Removeads_panal1);
    ops.add("home", &GameManager::home);
    ops.add("ScoreShowOnText", &GameManager::ScoreShowOnText);
    ops.add("MarkTutorialRewardComplete", &GameManager::MarkTutorialRewardComplete);
    ops.add("ShowRewardPostTutorial", &GameManager::ShowRewardPostTutorial);
    ops.add("sliderUpdate", &GameManager::sliderUpdate);
    ops.add("Reward", &GameManager::Reward);
    ops.add("ScoreBarUpdate", &GameManager::ScoreBarUpdate);
    ops.add("ShowButton", &GameManager::ShowButton);
    ops.add("One", &GameManager::One);
    ops.add("Two", &GameManager::Two);
    ops.add("Three", &GameManager::Three);
    ops.add("four", &GameManager::four);
    ops.add("five", &GameManager::five);
    ops.add("clear", &GameManager::clear);
    ops.add("InnerView", &GameManager::InnerView);
    ops.add("OuterChange", &GameManager::OuterChange);
    ops.add("OnBellSound", &GameManager::OnBellSound);
    ops.add("EffectParticalOn", &GameManager::EffectParticalOn);
    ops.add("Camera1EffectsPos", &GameManager::Camera1EffectsPos);
    ops.add("Camera2EffectsPos", &GameManager::Camera2EffectsPos);
    ops.add("coinCollectSound", &GameManager::coinCollectSound);
    ops.add("ClockSound", &GameManager::ClockSound);
    ops.add("CustomLink", &GameManager::CustomLink);
    ops.add("CoinEffectImg", &GameManager::CoinEffectImg);
    ops.add("SetCam", &GameManager::SetCam);
    ops.add("Fade_off", &GameManager::Fade_off);
    ops.add("changeController", &GameManager::changeController);
    ops.add("Select_Handle", &GameManager::Select_Handle);
    ops.add("Select_tilt", &GameManager::Select_tilt);
    ops.add("ChangeController", &GameManager::ChangeController);
    ops.add("ChangeController1", &GameManager::ChangeController1);
    ops.add("tilt_Control", &GameManager::tilt_Control);
    ops.add("controller", &GameManager::controller);
    ops.add("tilt", &GameManager::tilt);
    ops.add("buttons", &GameManager::buttons);
    ops.add("Check", &GameManager::Check);
    ops.add("Off_ButtonTutorial", &GameManager::Off_ButtonTutorial);
    ops.add("Off_TiltTutorial1", &GameManager::Off_TiltTutorial1);
}

}  // namespace vr::game
