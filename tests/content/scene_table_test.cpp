// The scene table and what the game scenes hold: names and indices, the
// objects named after their classes, the level controller's scene values,
// the held starts, the bonus roads, the last level, and a course file that
// does not load sending the game back to the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/course.hpp"
#include "content/data_root.hpp"
#include "content/game_scenes.hpp"
#include "content/scene_table.hpp"
#include "game/ads/admob_manager.hpp"
#include "game/analytics/analytics_tracker.hpp"
#include "game/core/keys.hpp"
#include "game/endless/game_play_handler.hpp"
#include "game/levels/finish_point.hpp"
#include "game/levels/game_manager.hpp"
#include "game/levels/timer.hpp"
#include "game/offers/reward_offer_manager.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/runtime/log.hpp"
#include "platform/services.hpp"
#include "platform/store/progress_store.hpp"

namespace vr::content {
namespace {

// Loads the game's scenes into a real Runtime, steps frames by hand and checks which objects
// exist, which are active and what the controllers were given. A test writes the player's choice
// to the store, loads a scene by index, runs a frame and only then looks objects up by name;
// openLevel does this for levels. The runtime belongs to a single test, but the progress store,
// the log and the data root outlive it, so SetUp and TearDown reset them. Expected values are read
// from the course and road files where possible, so the tests follow edits to that data.
class GameScenesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ProgressStore::instance().resetForTests();
        log::clear();
        installServices(rt);
        registerScenes(rt);
    }
    // Runs even when an ASSERT ends a test early, so a data root pointed at a temporary folder
    // does not carry over into the next test.
    void TearDown() override { setDataRoot({}); }

    ProgressStore& store() { return ProgressStore::instance(); }
    // One step is 0.02 s, so 50 calls make one second of game time at time scale 1.
    void frame() { rt.frame(1.0 / 50); }
    // Opens level n the way the menu does.
    game::GameManager& openLevel(int n) {
        // The stored mode is the name of the button pressed; containing "Levels" is what makes it
        // count as the levels family.
        store().setString(keys::Mode, "LevelsButton");
        store().setInt(keys::Levels, n);
        store().setInt(keys::Initial1, 1);
        rt.loadScene(levelSceneIndex(n));
        frame();
        game::GameManager* gm = game::GameManager::Instance();
        EXPECT_NE(gm, nullptr);
        return *gm;
    }
    // A name that is not found fails the test as well as returning false. Without that,
    // EXPECT_FALSE(active(...)) would keep passing after an object was renamed. The result also
    // depends on the parents: an object switched on under an inactive one counts as inactive.
    bool active(const char* name) {
        SceneObject* o = rt.findIncludingInactive(name);
        EXPECT_NE(o, nullptr) << name;
        return o && o->activeInHierarchy();
    }

    Runtime rt;
};

TEST_F(GameScenesTest, TableListsSplashEndlessMenuAndTwentyLevelScenes) {
    EXPECT_EQ(rt.sceneInfo(0)->name, "Splash");
    EXPECT_EQ(rt.sceneInfo(1)->name, "Endless OneWay");
    EXPECT_EQ(rt.sceneInfo(2)->name, "Endless TwoWay");
    EXPECT_EQ(rt.sceneInfo(3)->name, "Endless TimeAttack");
    EXPECT_EQ(rt.sceneInfo(4)->name, "Endless Bomb");
    EXPECT_EQ(rt.sceneInfo(5)->name, "MainMenu");
    // Level n is scene 5 + n, directly after the menu at 5, so level 1 is scene 6 and level 4 is
    // scene 9. Inserting a scene earlier in the table shifts them all.
    for (int n = 1; n <= kLevelCount; ++n) EXPECT_EQ(rt.sceneIndexOf("LevelScene " + std::to_string(n)), 5 + n);
    EXPECT_EQ(levelOfScene(rt.sceneIndexOf("LevelScene 4")), 4);
    // Zero means that the scene is not a level, which works because levels are numbered from 1.
    EXPECT_EQ(levelOfScene(kMenuScene), 0);
}

TEST_F(GameScenesTest, SplashCreatesTheLaunchManagersOnce) {
    rt.loadScene(kSplashScene);
    frame();
    for (const char* name : {"SplashScreen", "AdMobManager", "AppOpenAdHandler", "AnalyticsTracker",
                             "RemoteAdSwitches", "RewardOfferManager"})
        EXPECT_NE(rt.find(name), nullptr) << name;
    EXPECT_EQ(game::AnalyticsTracker::instance->myType, game::GameType::Game3D);
    // The number after the first visit is the reference for the second. The two managers checked
    // last are held to exactly one.
    size_t managers = rt.findBehaviours<game::AdMobManager>().size();
    rt.loadScene(kSplashScene);  // a second visit keeps the survivors and adds none
    frame();
    EXPECT_EQ(rt.findBehaviours<game::AdMobManager>().size(), managers);
    EXPECT_EQ(rt.findBehaviours<game::AnalyticsTracker>().size(), 1u);
    EXPECT_EQ(rt.findBehaviours<game::RewardOfferManager>().size(), 1u);
}

TEST_F(GameScenesTest, ControllersSitOnObjectsNamedAfterTheirClass) {
    rt.loadScene(kMenuScene);
    frame();
    // Inactive objects are included, because a controller may sit on a panel that is hidden when
    // the scene opens.
    for (const char* name : {"MainMenu", "UI_Manager", "StoreHandler", "Sound", "PrivacyPolicy", "ShareGameLink"})
        EXPECT_NE(rt.findIncludingInactive(name), nullptr) << name;
    openLevel(8);
    for (const char* name : {"GameManager", "FinishPoint", "CheckPoint", "TutorialManager", "TimeCount",
                             "RateUsHandler", "RewardOfferManager"})
        EXPECT_NE(rt.findIncludingInactive(name), nullptr) << name;
}

TEST_F(GameScenesTest, LevelSceneHoldsItsCourseAndLeadsToTheNextLevel) {
    std::string error;
    // Reads the same course file independently of the scene, to give the values the built level is
    // compared with.
    auto course = loadCourse(7, error);
    ASSERT_TRUE(course) << error;
    game::GameManager& gm = openLevel(7);
    for (const char* name : {"GameManager", "FinishPoint", "CheckPoint", "TutorialManager", "TimeCount",
                             "rigid_bike", "gameScenario", "Camera", "VPD-Panel"})
        EXPECT_NE(rt.findIncludingInactive(name), nullptr) << name;
    EXPECT_EQ(gm.CurrentLevel, 7);
    // One slot more than there are levels, because the array is indexed by level number: level 7
    // is Levels[7].
    ASSERT_EQ(gm.Levels.count(), kLevelCount + 1);
    EXPECT_TRUE(gm.Levels[7]->activeInHierarchy());
    EXPECT_FLOAT_EQ(gm.Levels[7]->position().z, course->length);
    EXPECT_FLOAT_EQ(gm.slider->maxValue, course->length);
    EXPECT_EQ(gm.NextToLoad[7], rt.sceneIndexOf("LevelScene 8"));
    // TotalTime counts from zero, so level 7 is at index 6, while Levels and NextToLoad use the
    // level number itself. Mixing the two up gives the neighbouring level's time.
    EXPECT_EQ(game::Timer::Instance()->TotalTime[6], course->timeLimit);
    EXPECT_EQ(gm.TotalCollisionChances, course->collisionChances);
    EXPECT_EQ(gm.Refrence.count(), 7);
    // The tips shown from level 4 on are the failure panel's fifth and the complete panel's sixth child.
    EXPECT_EQ(gm.Refrence[1]->child(4)->name, "FailLateTip");
    EXPECT_EQ(gm.Refrence[2]->child(5)->name, "CompleteLateTip");
    // Every course object is under the level's root.
    EXPECT_EQ(gm.Levels[7]->childCount(),
              static_cast<int>(course->objects.size()) - course->count(CourseKind::Checkpoint) -
                  course->count(CourseKind::Finish));
    // The checkpoint and finish are subtracted from the child count above because they are not
    // built under the level's root; the finish's place is checked here on its own object.
    EXPECT_FLOAT_EQ(rt.find("FinishPoint")->position().z, course->finish().z);
}

// Crossing the finish hands the view from the chase rig to the outer view's
// rig and then to the orbit.
TEST_F(GameScenesTest, FinishShowsTheThreeFinishRigsInTurn) {
    openLevel(2);
    rt.setTimeScale(1);  // past the level-start offer
    auto* finish = rt.find("FinishPoint")->get<game::FinishPoint>();
    SceneObject* bumper = rt.findIncludingInactive("front_guard");
    ASSERT_TRUE(finish && bumper);
    // Calls the trigger directly with the bicycle's front collider, so the test does not have to
    // ride the course to reach the finish.
    finish->onTriggerEnter(*bumper->get<BoxCollider>());
    frame();
    EXPECT_TRUE(active("FinishCam0"));
    EXPECT_TRUE(active("FinishCam1"));
    EXPECT_FALSE(active("FinishCam2"));
    // The first rig must hand over within these 50 frames, which end 1.02 s after the crossing.
    // The 45 frames further down end at 1.92 s, by which time the third rig must be alone.
    // Changing either delay in the game can move a handover out of its window.
    for (int i = 0; i < 50; ++i) frame();
    EXPECT_FALSE(active("FinishCam0"));
    EXPECT_TRUE(active("FinishCam1"));
    for (int i = 0; i < 45; ++i) frame();
    EXPECT_FALSE(active("FinishCam0"));
    EXPECT_FALSE(active("FinishCam1"));
    EXPECT_TRUE(active("FinishCam2"));
}

TEST_F(GameScenesTest, LevelsThreeAndNineWaitBehindTheirStartPanel) {
    // Level 4 is the counterexample: it must open without the panel and with the body free to
    // move.
    for (int n : {3, 9, 4}) {
        game::GameManager& gm = openLevel(n);
        auto* body = gm.player->get<RigidBody>();
        bool held = n == 3 || n == 9;
        EXPECT_EQ(active("StartPanel"), held) << n;
        EXPECT_EQ(body->constraints() == RigidbodyConstraints::FreezeAll, held) << n;
        if (!held) continue;
        // One click has to release the body, hide the panel and leave time running at normal
        // speed.
        rt.find("StartRideButton")->get<ui::Button>()->click();
        EXPECT_EQ(body->constraints(), RigidbodyConstraints::None);
        EXPECT_FALSE(active("StartPanel"));
        EXPECT_EQ(rt.timeScale(), 1);
    }
}

TEST_F(GameScenesTest, BonusLevelsRideTheRoadPoolWithTheBonusKinds) {
    std::string error;
    auto roads = loadRoadKinds(error);
    ASSERT_TRUE(roads) << error;
    // Levels 5 and 13 are the pooled ones, and level 6 confirms that an ordinary level has no
    // pool.
    for (int n : {5, 13, 6}) {
        openLevel(n);
        bool bonus = n != 6;
        EXPECT_EQ(rt.find("RoadPooling") != nullptr, bonus) << n;
        if (!bonus) continue;
        // The pool's clones are the road; the templates wait out of sight.
        EXPECT_NE(rt.find("Road " + roads->bonusRoadKinds[0].name + "(Clone)"), nullptr) << n;
        // A bonus level must draw on the bonus list alone, so no clone of the first ordinary kind
        // may appear.
        EXPECT_EQ(rt.find("Road " + roads->roadKinds[0].name + "(Clone)"), nullptr) << n;
    }
}

TEST_F(GameScenesTest, LastLevelHasNoNext) {
    game::GameManager& gm = openLevel(20);
    EXPECT_FALSE(gm.nextbutton->activeSelf());
    // With no level 21 to go to, the entry points at the menu instead.
    EXPECT_EQ(gm.NextToLoad[20], kMenuScene);
}

TEST_F(GameScenesTest, EndlessScenesRunTheLevelControllerWithATimerCountingUp) {
    std::string error;
    auto roads = loadRoadKinds(error);
    ASSERT_TRUE(roads) << error;
    for (int mode = 0; mode < kEndlessModeCount; ++mode) {
        // The stored mode stays "EndlessBomb" for all four scenes, yet each must report its own
        // mode below, so the mode has to come from the scene and not from the store.
        store().setString(keys::Mode, "EndlessBomb");
        store().setInt(keys::Levels, 1);
        rt.loadScene(kFirstEndlessScene + mode);
        frame();
        EXPECT_EQ(rt.sceneName(), kEndlessSceneNames[static_cast<size_t>(mode)]);
        for (const char* name : {"GameManager", "GamePlayHandler", "TrafficPooling", "RoadPooling", "rigid_bike"})
            EXPECT_NE(rt.find(name), nullptr) << name;
        // The cast relies on the Mode enum having the same order as the endless scenes: one way 0,
        // two way 1, time attack 2, bomb 3. Reordering one without the other fails here.
        EXPECT_EQ(game::GamePlayHandler::Instance()->mode, static_cast<game::GamePlayHandler::Mode>(mode));
        EXPECT_NE(rt.find("Road " + roads->roadKinds[0].name + "(Clone)"), nullptr);
        EXPECT_EQ(rt.find("Opponent") != nullptr, mode == 2) << "the time attack has an opponent";
        EXPECT_FALSE(active("ProgressBar")) << "the progress bar is hidden in endless runs";
    }
    // The Bomb mode carries more bombs than the others.
    rt.loadScene(kFirstEndlessScene);
    frame();
    size_t oneWay = rt.findAllWithTag("bomb").size();
    rt.loadScene(kFirstEndlessScene + 3);
    frame();
    EXPECT_GT(rt.findAllWithTag("bomb").size(), oneWay);
}

TEST_F(GameScenesTest, ACourseThatDoesNotLoadSendsTheGameBackToTheMenu) {
    namespace fs = std::filesystem;
    // The process id in the folder name keeps test runs going on at the same time from sharing a
    // folder.
    fs::path root = fs::temp_directory_path() / ("veloroad-bad-course-" + std::to_string(::getpid()));
    fs::create_directories(root / "levels");
    // The stream is a temporary, so it is closed and its text written out at the end of this
    // statement, before the scene reads the file. The JSON is well formed but ends after
    // "environment", which makes "road" the missing field in the logged message.
    std::ofstream(root / "levels" / "level01.json") << R"({ "level": 1, "environment": "meadow" })";
    setDataRoot(root.string());
    // The level is opened by hand because openLevel expects a GameManager, and here there must be
    // none.
    store().setString(keys::Mode, "LevelsButton");
    store().setInt(keys::Levels, 1);
    rt.loadScene(levelSceneIndex(1));
    frame();
    EXPECT_EQ(game::GameManager::Instance(), nullptr) << "nothing of the level is built";
    bool logged = false;
    // SetUp emptied the log, so a matching line comes from this load. The search is for a
    // substring, which allows a prefix before the message.
    for (const auto& l : log::lines())
        logged = logged || l.find("LevelScene 1: level 1 cannot be built: " + (root / "levels" / "level01.json").string() +
                                  ": field \"road\": missing; back to the menu") != std::string::npos;
    EXPECT_TRUE(logged);
    // The return takes a second frame: the first one reports the failure, and the menu is the
    // current scene after this one.
    frame();
    EXPECT_EQ(rt.sceneIndex(), kMenuScene);
    fs::remove_all(root);
}

}  // namespace
}  // namespace vr::content
