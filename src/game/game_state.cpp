/*
 * Puts static state back by plain assignment in two groups: first values that carry over between
 * scenes, such as counters and flags, then the references to single instances. Emptying a
 * reference does not destroy the object it pointed to. The owners fill their references again as
 * they start or are next looked up.
 */
#include "game/game_state.hpp"

#include "game/ads/time_count.hpp"
#include "game/cameras/follow_cameras.hpp"
#include "game/cameras/orbit_cameras.hpp"
#include "game/core/pending_reward.hpp"
#include "game/endless/check_road.hpp"
#include "game/endless/road_pooling.hpp"
#include "game/endless/traffic_controller.hpp"
#include "game/endless/traffic_pooling.hpp"
#include "game/frontend/main_menu.hpp"
#include "game/frontend/rate_us_handler.hpp"
#include "game/frontend/sound.hpp"
#include "game/levels/check_point.hpp"
#include "game/levels/finish_point.hpp"
#include "game/levels/game_manager.hpp"
#include "game/levels/timer.hpp"
#include "game/levels/tutorial_manager.hpp"
#include "game/pickups/bomb_behaviour.hpp"
#include "game/pickups/coins_movement.hpp"
#include "game/riding/fail.hpp"
#include "game/riding/pedal_controls.hpp"
#include "game/shop/store_handler.hpp"

namespace vr::game {

void resetGameState() {
    // State that outlives a scene.
    pendingReward.reset();
    GameManager::checkInapp = 0;
    GameManager::checkInapp1 = 0;
    GameManager::count = 0;
    // With this false, UI_Manager::onStart does not jump to the selection panel.
    MainMenu::ShowBikeSelection = false;
    StoreHandler::CurrentCharacter = 0;
    TimeCount::TimerAdNO = 0;
    // The one flag here that goes back to true, so clearing everything to zero would not restore
    // the launch state.
    fail::ishit = true;
    fail::count = 0;
    BombBehaviour::count = 0;
    CheckTrigger::check = 0;
    CameraOrbit::isDrag = false;
    CameraOrbit::isMousePressed = false;
    lerp_cam_main::isLerp = false;
    lerp_cam_main::i = 0;
    camFollow::reverse = false;
    camFollow::Switch = 0;
    camFollow::gangster = false;
    SmoothFollow::target = {};

    // Single-instance caches. Each checks its object on use, so this only
    // drops what a finished case left behind; the private ones do the same.
    GameManager::GlobalRefrence = {};
    Timer::GlobalRefrence = {};
    FinishPoint::GlobalRefrence = {};
    // CheckPoint and Sound register themselves in onStart, so a reset in the middle of a scene
    // leaves their references empty until one starts again. Call this before the next scene's
    // objects start.
    CheckPoint::ins = {};
    TutorialManager::ins = {};
    MainMenu::GlobalRefrence = {};
    RateUsHandler::ins = {};
    Sound::instance = {};
    StoreHandler::GlobalRefrence = {};
    RoadPooling::ins = {};
    TrafficController::ins = {};
    TrafficPooling::GlobalRefrence = {};
    CheckRoad::ins = {};
    CoinsMovement::ins = {};
    pedalControls::ins = {};
    SmoothFollow::instance = {};
    SmoothFollowBB::instance = {};
    TimeCount::instance = {};
}

}  // namespace vr::game
