#include <gtest/gtest.h>

#include "game/core/keys.hpp"
#include "game/core/level_api.hpp"
#include "game/core/play_session.hpp"
#include "platform/runtime/error.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::game {
namespace {

// The stored "Mode" is the name of the family button pressed: "Levels"
// anywhere wins, then "Endless", both case-sensitive.
TEST(PlaySession, FamilyFromTheStoredButtonName) {
    struct Case {
        const char* mode;
        PlayFamily family;
    } cases[] = {
        {"LevelsButton", PlayFamily::Levels},
        {"EndlessOneWay", PlayFamily::Endless},
        {"EndlessLevels", PlayFamily::Levels},
        {"levelsbutton", PlayFamily::Other},
        {"ENDLESS", PlayFamily::Other},
        {"", PlayFamily::Other},
    };
    for (const Case& c : cases) EXPECT_EQ(familyOf(c.mode), c.family) << c.mode;
}

TEST(PlaySession, ReadsFamilyAndLevelWithTheLevelDefault) {
    ProgressStore& store = ProgressStore::instance();
    store.resetForTests();
    EXPECT_EQ(PlaySession::read().level, 0);
    EXPECT_EQ(PlaySession::read(1).level, 1);
    store.setString(keys::Mode, "LevelsButton");
    store.setInt(keys::Levels, 7);
    const PlaySession s = PlaySession::read(1);
    EXPECT_TRUE(s.levels());
    EXPECT_FALSE(s.endless());
    EXPECT_EQ(s.level, 7);
    EXPECT_EQ(s.modeName, "LevelsButton");
    EXPECT_EQ(storedFamily(), PlayFamily::Levels);
    EXPECT_EQ(storedLevel(), 7);
}

// A scene without a level controller gives an empty handle; using it raises
// the runtime's error (the guard ends that call), it never dereferences null.
TEST(LevelApi, EmptyWithoutALevelController) {
    Runtime rt;
    LevelApi level = runningLevel();
    EXPECT_FALSE(level);
    EXPECT_FALSE(level.panelShown(facts::kFailurePanel));
    EXPECT_THROW(level.fail(), RuntimeError);
    EXPECT_THROW(level.collectCoin(10), RuntimeError);
    EXPECT_THROW(level.countCrash(), RuntimeError);
}

}  // namespace
}  // namespace vr::game
