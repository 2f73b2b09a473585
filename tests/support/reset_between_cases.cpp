// Every case starts from the game's launch state, whatever ran before it in
// this process (ctest runs one case a process; a plain run of the binary
// runs them all in one).
#include <gtest/gtest.h>

#include "game/core/pending_reward.hpp"
#include "game/frontend/main_menu.hpp"
#include "game/game_state.hpp"
#include "game/levels/game_manager.hpp"
#include "game/riding/fail.hpp"

namespace vr::game {
namespace {

class ResetGameState : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { resetGameState(); }
};

[[maybe_unused]] const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetGameState);
    return true;
}();

TEST(GameState, ResetBringsBackTheLaunchValues) {
    pendingReward.menuCash = 1;
    GameManager::ReviveCount = 1;
    GameManager::skipCount = 1;
    GameManager::checkInapp = 1;
    GameManager::count = 3;
    MainMenu::ShowBikeSelection = true;
    fail::ishit = false;
    resetGameState();
    EXPECT_EQ(pendingReward.menuCash, 0);
    EXPECT_EQ(GameManager::ReviveCount, 0);
    EXPECT_EQ(GameManager::skipCount, 0);
    EXPECT_EQ(GameManager::checkInapp, 0);
    EXPECT_EQ(GameManager::count, 0);
    EXPECT_FALSE(MainMenu::ShowBikeSelection);
    EXPECT_TRUE(fail::ishit);
}

}  // namespace
}  // namespace vr::game
