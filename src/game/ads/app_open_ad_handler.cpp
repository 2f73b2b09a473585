#include "game/ads/app_open_ad_handler.hpp"

namespace vr::game {

VR_OPERATIONS(AppOpenAdHandler) { ops.add("CancelPendingResumeShow", &AppOpenAdHandler::CancelPendingResumeShow); }

void AppOpenAdHandler::CancelPendingResumeShow() {}
void AppOpenAdHandler::onCreate() {}
void AppOpenAdHandler::onDisable() {}
void AppOpenAdHandler::onDestroy() {}
void AppOpenAdHandler::onAppFocus(bool) {}
void AppOpenAdHandler::onAppPause(bool) {}
void AppOpenAdHandler::LoadAppOpenIfNeeded() {}
bool AppOpenAdHandler::TryShowAppOpen() { return false; }
void AppOpenAdHandler::HandleResume() {}
void AppOpenAdHandler::StartResumeShowRoutine() {}
Sequence AppOpenAdHandler::ShowAppOpenWhenReady() { co_return; }
void AppOpenAdHandler::StopResumeShowRoutine() {}

}  // namespace vr::game
