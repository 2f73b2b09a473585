/*
 * Runs the splash, menu and rate-us scenes in a simulated runtime and checks what a player's
 * actions leave behind: visible panels, stored keys, the current scene, opened addresses and log
 * lines. Keys are written before openMenu(), because the menu reads them when it starts; a later
 * change shows only after a refresh call or another opening. Time passes only through the frames a
 * test runs, so a wait of seven seconds costs none. Static members such as UI_Manager::reward
 * outlive a scene, and some tests rely on that.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <set>

#include "content/menu_builder.hpp"
#include "frontend_test_support.hpp"
#include "game/core/keys.hpp"
#include "game/frontend/privacy_policy.hpp"
#include "game/frontend/rate_us_handler.hpp"
#include "game/frontend/share_game_link.hpp"
#include "game/frontend/sound.hpp"
#include "platform/audio/audio.hpp"
#include "platform/device/device.hpp"
#include "platform/settings/settings.hpp"

namespace vr::test {
namespace {

using game::MainMenu;
using game::UI_Manager;

// Expects an object with a button on it; the component is dereferenced without a check.
bool interactable(SceneObject& o) { return o.get<ui::Button>()->interactable; }
// A running total since the runtime was created, so a test has to compare the counts before and
// after an action.
size_t clicks(Runtime& rt) { return audio::AudioSystem::of(rt).countPlayed("click"); }

// ---------------------------------------------------------------- splash and scene loading

TEST_F(MenuTest, SplashWithoutAdManagerWaitsSevenSecondsThenOpensTheMenu) {
    load(0);
    ASSERT_EQ(rt.sceneName(), "Splash");
    // The two waits bracket the change: at 6.9 s the splash is still up, at 7.1 s the menu has
    // replaced it.
    rt.runSeconds(6.9);
    EXPECT_EQ(rt.sceneIndex(), 0);
    rt.runSeconds(0.2);
    EXPECT_EQ(rt.sceneIndex(), MainMenu::kMainMenuScene);
    EXPECT_EQ(rt.sceneName(), "MainMenu");
}

TEST_F(MenuTest, SplashStandsStillWhileTimeIsStopped) {
    load(0);
    // The splash counts scaled time, so ten seconds, more than the seven it needs, bring it no
    // closer to the menu.
    rt.setTimeScale(0);
    rt.runSeconds(10);
    EXPECT_EQ(rt.sceneIndex(), 0);
}

TEST_F(MenuTest, RandomEndlessSceneWithBoundTwoIsAlwaysSceneOne) {
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        // Seeding makes each draw repeatable, and the seed in the message tells which one to
        // replay after a failure.
        random::seed(seed);
        openMenu();
        // The bound itself is never drawn: from 1 up to but not including 2 leaves only scene 1,
        // whatever the seed.
        MainMenu::instance()->SceneToLoad = 2;
        MainMenu::instance()->LoadEndlessScene();
        rt.frame(kFrame);
        EXPECT_EQ(rt.sceneIndex(), 1) << "seed " << seed;
    }
}

TEST_F(MenuTest, RandomEndlessScenesCoverOneToFour) {
    std::set<int> seen;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        random::seed(seed);
        // The menu is opened again for each seed, because the load in the previous pass has left
        // it.
        openMenu();
        MainMenu::instance()->LoadEndlessScene();  // the menu's own bound: scenes 1..4
        rt.frame(kFrame);
        seen.insert(rt.sceneIndex());
    }
    // Equality checks both directions: each of the four scenes turns up within forty seeds, and
    // neither the splash at 0 nor anything above 4 does.
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
}

TEST_F(MenuTest, LevelButtonStoresFamilyAndLevelAndLoadsItsScene) {
    // 20 is more than the 19 covers, so all of them are hidden. A cover left over Level7 could
    // take the pointer press in its place.
    store().setInt(keys::Unlocklevels, 20);
    openMenu();
    // A real press through the pointer: the family comes from the button's own name.
    auto press = [&](const char* name) {
        // The press goes to a point on the screen, so it reaches whatever is there and the panel
        // must really be visible. A failed ASSERT leaves only this lambda; the test itself goes
        // on.
        ASSERT_TRUE(ui::UiSystem::of(rt).clickAt(obj(name).get<ui::RectTransform>()->screenRect().center()));
    };
    // The panels are switched by hand, so that the home panel does not lie in the way of the
    // press.
    obj("HomePanel").setActive(false);
    obj("ModePanel").setActive(true);
    press("LevelsButton");
    EXPECT_EQ(store().getString(keys::Mode), "LevelsButton");
    EXPECT_TRUE(active("LevelSelectPanel"));

    press("Level7");
    EXPECT_EQ(store().getInt(keys::Levels), 7);
    EXPECT_TRUE(log::contains("<b><color=green> Levels </color></b>7"));
    EXPECT_TRUE(active("LoadingPanel"));
    // Asynchronous: completes in a later frame. Level scenes are not in this table yet.
    EXPECT_EQ(rt.sceneIndex(), MainMenu::kMainMenuScene);
}

TEST_F(MenuTest, EndlessModeButtonStoresAnEndlessFamilyAndLoadsItsScene) {
    // Four unlocked levels are the fewest that make the endless button usable.
    store().setInt(keys::Unlocklevels, 4);
    openMenu();
    menu().EnablePanel(content::kEndlessPanel);
    click("EndlessTwoWay");
    EXPECT_EQ(store().getString(keys::Mode), "EndlessTwoWay");
    // The load finishes in a later frame, so the loop gives it up to three and stops as soon as
    // scene 2 is there. The checks below fail if it never arrives.
    for (int i = 0; i < 3 && rt.sceneIndex() != 2; ++i) rt.frame(kFrame);
    EXPECT_EQ(rt.sceneIndex(), 2);
    EXPECT_EQ(rt.sceneName(), "Endless TwoWay");
}

TEST_F(MenuTest, SelectModeWithNothingSelectedKeepsTheStoredFamily) {
    store().setString(keys::Mode, "LevelsButton");
    openMenu();
    // The family is taken from the selected button's name. With no button selected there is no
    // name to store, so the old value must survive and the log says why.
    MainMenu::instance()->SelectMode();
    EXPECT_EQ(store().getString(keys::Mode), "LevelsButton");
    EXPECT_TRUE(log::contains("no button is selected"));
}

TEST_F(MenuTest, ExitSilencesTheMenuAndQuits) {
    openMenu();
    click("ExitButton");
    click("ExitYes");
    EXPECT_EQ(menu().audio->volume, 0);
    EXPECT_TRUE(rt.quitRequested());
    EXPECT_TRUE(log::contains("<b><color=green>Application.Quit</color></b>"));
}

TEST_F(MenuTest, MenuStartReleasesTheCursorNeverSleepsAndRunsTime) {
    // Time and cursor are first put into the state a paused ride could leave, the opposite of what
    // is expected, so the checks prove that the menu's start changes them.
    rt.setTimeScale(0);
    device::Device::of(rt).setCursorLocked(true);
    openMenu();
    EXPECT_FALSE(device::Device::of(rt).cursorLocked());
    EXPECT_EQ(device::Device::of(rt).sleepTimeout(), device::kNeverSleep);
    EXPECT_EQ(rt.timeScale(), 1);
}

// ---------------------------------------------------------------- unlocking

TEST_F(MenuTest, UnlockedLevelsDropTheirCoversAndTheEndlessButtonOpensFromFour) {
    struct Case {
        // The stored number of unlocked levels and how many of the 19 covers it should hide.
        int unlocked, coversHidden;
        bool endless;
    };
    // 19 covers (levels 2..20); more unlocked levels than covers hide them all.
    for (Case c : {Case{0, 0, false}, Case{1, 1, false}, Case{2, 2, false}, Case{3, 3, false}, Case{4, 4, true},
                   Case{19, 19, true}, Case{30, 19, true}, Case{-2, 0, false}}) {
        // Covers are set when the menu starts, so each case stores its number first and then opens
        // the menu anew. A negative number counts as none.
        store().setInt(keys::Unlocklevels, c.unlocked);
        openMenu();
        int hidden = 0;
        for (auto& cover : menu().Levels) hidden += cover->activeSelf() ? 0 : 1;
        EXPECT_EQ(hidden, c.coversHidden) << "Unlocklevels " << c.unlocked;
        // The covers go from the front of the list: with 3 unlocked, Levels[3] must still be up.
        // The condition keeps the index inside the list when all 19 are hidden.
        if (c.coversHidden < 19) {
            EXPECT_TRUE(menu().Levels[c.coversHidden]->activeSelf());
        }
        EXPECT_EQ(interactable(obj("EndlessButton")), c.endless) << "Unlocklevels " << c.unlocked;
        EXPECT_EQ(obj("EndlessLock").activeSelf(), !c.endless) << "Unlocklevels " << c.unlocked;
        EXPECT_TRUE(obj("EndlessButton").activeSelf());  // shown even while locked
    }
}

// ---------------------------------------------------------------- panels and sounds

TEST_F(MenuTest, PanelsShowOneAtATimeAndSomePlayTheClick) {
    openMenu();
    for (int index = 0; index < content::kMenuPanelCount; ++index) {
        // Taken afresh for each panel, so the difference below is the sound of this one opening
        // and not of the earlier ones.
        size_t before = clicks(rt);
        menu().EnablePanel(index);
        for (int other = 0; other < content::kMenuPanelCount; ++other)
            EXPECT_EQ(menu().Refrence[other]->activeSelf(), other == index) << index << " / " << other;
        // These five panels play the click when they open; the others must add nothing to the
        // count.
        bool click = index == 0 || index == 1 || index == 2 || index == 7 || index == 11;
        EXPECT_EQ(clicks(rt) - before, click ? 1u : 0u) << "panel " << index;
    }
}

TEST_F(MenuTest, PanelOutsideTheListChangesNothing) {
    openMenu();
    // An index beyond the list is logged and ignored before the current panel is hidden, so the
    // player is not left with an empty screen.
    menu().EnablePanel(40);
    EXPECT_TRUE(active("HomePanel"));
    EXPECT_TRUE(log::contains("there is no panel 40"));
}

TEST_F(MenuTest, ReturnFromLevelWithBikeSelectionOpensTheSelectionPanelEveryTime) {
    // Set once but checked over two openings: the menu's start reads the flag without clearing it.
    MainMenu::ShowBikeSelection = true;
    for (int visit = 0; visit < 2; ++visit) {
        openMenu();
        EXPECT_TRUE(active("SelectionPanel"));
        EXPECT_FALSE(active("HomePanel"));
    }
}

TEST_F(MenuTest, ShopPageOpenedFromAPanelClosesWithTheNotEnoughNotice) {
    openMenu();
    // The notice is put up by hand, as if a purchase had just been refused; opening the
    // cash-reward panel has to take it down.
    obj("NotEnoughCharacter").setActive(true);
    menu().EnablePanel(content::kCashRewardPanel);
    EXPECT_FALSE(obj("NotEnoughCharacter").activeSelf());
}

TEST_F(MenuTest, CoinLabelsShowTheBalance) {
    store().setInt(keys::Score, 1234);
    openMenu();
    for (auto& label : menu().RewardCoins) EXPECT_EQ(label->text, "1234");
    // Writing the key does not touch the labels, so RewardCashShow() is what brings the new
    // balance to the screen.
    store().setInt(keys::Score, 7);
    menu().RewardCashShow();
    EXPECT_EQ(obj("SelectionCoinsText").get<ui::Text>()->text, "7");
}

// ---------------------------------------------------------------- cash reward

TEST_F(MenuTest, CashRewardWithoutAVideoOpensTheFailedNoticeAndKeepsTheFlag) {
    store().setInt(keys::Score, 50);
    openMenu();
    click("CashRewardButton");
    click("WatchVideoButton");
    EXPECT_TRUE(log::contains("click"));
    EXPECT_TRUE(active("RewardFailedPanel"));
    // There is no ad manager in this fixture, so no video can run. The flag stays at 1, which
    // means that the payment is still owed.
    EXPECT_EQ(UI_Manager::reward, 1);
    EXPECT_EQ(store().getInt(keys::Score), 50);
    EXPECT_FALSE(active("CashEarned"));

    // A later success (here: straight away) still pays once.
    menu().GiveReward();
    // 50 plus the reward of 100. Paying clears the flag, so the second GiveReward() below finds
    // nothing owed and the balance stays at 150.
    EXPECT_EQ(store().getInt(keys::Score), 150);
    EXPECT_EQ(UI_Manager::reward, 0);
    EXPECT_EQ(obj("CoinsText").get<ui::Text>()->text, "150");
    EXPECT_TRUE(obj("CashEarned").activeSelf());
    menu().GiveReward();
    EXPECT_EQ(store().getInt(keys::Score), 150);

    // The next menu start clears a flag left pending.
    UI_Manager::reward = 1;
    openMenu();
    EXPECT_EQ(UI_Manager::reward, 0);
}

TEST_F(MenuTest, CashRewardNearTheIntegerLimitSaturates) {
    // Adding 100 would give 2147483700, which is 53 over the largest 32-bit integer. The sum has
    // to stop at that limit, as wrapping round would leave the player with a negative balance.
    store().setInt(keys::Score, 2147483600);
    openMenu();
    UI_Manager::reward = 1;
    menu().GiveReward();
    EXPECT_EQ(store().getInt(keys::Score), 2147483647);
}

// ---------------------------------------------------------------- rating and links

TEST_F(MenuTest, RatingAndLinksOpenTheConfiguredAddresses) {
    openMenu();
    const StorePageSettings& page = Settings::current().storePage;
    click("RateButton");
    click("RateNow");
    // The menu's CustomLink opens its argument unchanged, while the rating button builds its
    // address from the store page settings. The list below is in order of opening.
    menu().CustomLink("https://example.org/news");
    EXPECT_EQ(device::Device::of(rt).openedUrls(),
              (std::vector<std::string>{page.deepLinkPage(), "https://example.org/news"}));
}

// ---------------------------------------------------------------- steering choice

TEST_F(MenuTest, StoredSteeringDisablesTheChosenButtonAtStart) {
    struct Case {
        int tilt, handle;
        bool tiltUsable, handleUsable;
    };
    // Neither stored as 1: the scene's state (both usable) stays.
    for (Case c : {Case{1, 0, false, true}, Case{0, 1, true, false}, Case{1, 1, false, true}, Case{0, 0, true, true}}) {
        store().setInt(keys::Tilt, c.tilt);
        store().setInt(keys::Handle, c.handle);
        openMenu();
        EXPECT_EQ(interactable(obj("tiltBtn")), c.tiltUsable) << c.tilt << c.handle;
        EXPECT_EQ(interactable(obj("HandleBtn")), c.handleUsable) << c.tilt << c.handle;
    }
}

TEST_F(MenuTest, SteeringChoicesStoreTheirKeysAndTheBackgroundClearsThem) {
    openMenu();
    menu().Select_Handle();
    EXPECT_TRUE(interactable(obj("tiltBtn")));
    EXPECT_FALSE(interactable(obj("HandleBtn")));
    // Choosing the handle also sets Check and clears Tilt, so at most one steering key is 1 after
    // a choice.
    EXPECT_EQ(store().getInt(keys::Check), 1);
    EXPECT_EQ(store().getInt(keys::Handle), 1);
    EXPECT_EQ(store().getInt(keys::Tilt), 0);

    menu().Select_tilt();
    EXPECT_FALSE(interactable(obj("tiltBtn")));
    EXPECT_TRUE(interactable(obj("HandleBtn")));
    EXPECT_EQ(store().getInt(keys::Tilt), 1);
    EXPECT_EQ(store().getInt(keys::Handle), 0);
    EXPECT_EQ(store().getInt(keys::Check), 1);  // only the button choice sets it

    // This pair of toggles behaves the other way round from the buttons above: the toggle of the
    // chosen control stays usable and the other one is disabled. Only Tilt is checked here, and it
    // follows the choice.
    menu().buttonsControl();
    EXPECT_FALSE(interactable(obj("tilt_toggle")));
    EXPECT_TRUE(interactable(obj("buttons_toggle")));
    EXPECT_EQ(store().getInt(keys::Tilt), 0);
    menu().tilt();
    EXPECT_TRUE(interactable(obj("tilt_toggle")));
    EXPECT_FALSE(interactable(obj("buttons_toggle")));
    EXPECT_EQ(store().getInt(keys::Tilt), 1);

    rt.appPause(false);  // resuming stores nothing
    EXPECT_EQ(store().getInt(keys::Tilt), 1);
    // Going to the background sets all three steering keys to 0. Tilt was 1 just before, so its
    // check shows a real change.
    rt.appPause(true);
    EXPECT_EQ(store().getInt(keys::Check), 0);
    EXPECT_EQ(store().getInt(keys::Tilt), 0);
    EXPECT_EQ(store().getInt(keys::Handle), 0);
}

TEST_F(MenuTest, ArrowsSwitchTheSelectionHalves) {
    openMenu();
    // Reads the animator's own switch. In both directions the arrow that can be pressed is the
    // animated one, and the other stands still.
    auto animated = [&](const char* n) { return obj(n).get<ui::Animator>()->enabled(); };
    menu().right();
    EXPECT_FALSE(active("ShopHalf"));
    EXPECT_TRUE(obj("SteeringHalf").activeSelf());
    EXPECT_FALSE(interactable(obj("RightBtn")));
    EXPECT_TRUE(interactable(obj("leftBtn")));
    EXPECT_TRUE(animated("leftBtn"));
    EXPECT_FALSE(animated("RightBtn"));
    menu().left();
    // After going right and back, the state must be the exact mirror of the checks above: the shop
    // half is up again and the right arrow is usable.
    EXPECT_TRUE(obj("ShopHalf").activeSelf());
    EXPECT_FALSE(obj("SteeringHalf").activeSelf());
    EXPECT_TRUE(interactable(obj("RightBtn")));
    EXPECT_FALSE(interactable(obj("leftBtn")));
    EXPECT_FALSE(animated("leftBtn"));
    EXPECT_TRUE(animated("RightBtn"));
}

// ---------------------------------------------------------------- sound switch and privacy

TEST_F(MenuTest, SoundIsOnWhenNothingIsStored) {
    openMenu();
    // A missing key counts as sound on, so a first launch is not silent.
    EXPECT_FALSE(audio::AudioSystem::of(rt).listenerPaused());
    EXPECT_TRUE(active("SoundOn"));
    EXPECT_FALSE(active("SoundOff"));
}

TEST_F(MenuTest, SoundSwitchPausesTheListenerAndIsRememberedAcrossLaunches) {
    openMenu();
    // The button shown names the current state, so pressing SoundOn switches the sound off and
    // brings up SoundOff.
    click("SoundOn");  // turns sound off
    EXPECT_TRUE(audio::AudioSystem::of(rt).listenerPaused());
    // The default of 1 matters: a missing key would read as 1, so a 0 proves that the choice was
    // stored.
    EXPECT_EQ(store().getInt(keys::Audio, 1), 0);
    EXPECT_FALSE(active("SoundOn"));
    EXPECT_TRUE(active("SoundOff"));

    // A second runtime shares nothing with the first but the store and static members. Services
    // and scenes must be registered before its menu can load, and one frame lets the menu start.
    Runtime next;  // a new launch reads the stored choice
    installServices(next);
    content::registerScenes(next);
    next.loadScene(MainMenu::kMainMenuScene);
    next.frame(kFrame);
    EXPECT_TRUE(audio::AudioSystem::of(next).listenerPaused());
    EXPECT_TRUE(next.findIncludingInactive("SoundOff")->activeInHierarchy());

    // The argument says whether to silence: false turns the sound on. The static instance now
    // belongs to the second runtime's menu, which is why its listener is the one checked.
    game::Sound::instance->AudioController(false);
    EXPECT_FALSE(audio::AudioSystem::of(next).listenerPaused());
    EXPECT_EQ(store().getInt(keys::Audio, 1), 1);
}

TEST_F(MenuTest, PrivacyPanelOpensAndCloses) {
    openMenu();
    EXPECT_FALSE(active("PrivacyPolicy"));
    // The privacy button sits on the settings panel, so that panel is opened before the press.
    menu().EnablePanel(content::kSettingsPanel);
    click("PrivacyButton");
    EXPECT_TRUE(active("PrivacyPolicy"));
    click("PrivacyClose");
    EXPECT_FALSE(active("PrivacyPolicy"));
}

// ---------------------------------------------------------------- share and links

TEST_F(MenuTest, ShareOffersThisAppsStorePage) {
    openMenu();
    click("ShareButton");
    const auto& shares = device::Device::of(rt).shares();
    // The size is asserted first because shares[0] is read below; one press must give one share.
    ASSERT_EQ(shares.size(), 1u);
    std::string page = Settings::current().storePage.webPage();
    EXPECT_EQ(shares[0].mimeType, "text/plain");
    // Subject, title and text all carry the web page address, so the link is there whichever of
    // them the receiving app uses.
    EXPECT_EQ(shares[0].subject, page);
    EXPECT_EQ(shares[0].title, page);
    EXPECT_EQ(shares[0].text, page);
}

TEST_F(MenuTest, ShareLinksOpenStorePagesAndConfiguredAddresses) {
    openMenu();
    auto& links = *obj("ShareGameLink").get<game::ShareGameLink>();
    const StorePageSettings& page = Settings::current().storePage;
    // An empty MoreLink makes More() do nothing; otherwise the device would be asked to open an
    // empty address.
    links.MoreLink.clear();
    links.More();  // no address: nothing opens
    EXPECT_TRUE(device::Device::of(rt).openedUrls().empty());
    links.MoreLink = "https://example.org/more";
    links.InhouseLink = "https://example.org/one";
    links.InhouseLink2 = "https://example.org/two";
    links.RateUs();
    links.OpenStoreReview();
    // Unlike the menu's CustomLink, this one takes an app's identifier and appends it to the
    // store's web address.
    links.CustomLink("org.example.other");
    links.More();
    links.InHouseLink();
    links.InHouseLink2();
    // The list has six entries in calling order. The first two are equal because RateUs() and
    // OpenStoreReview() both open this app's own store page.
    EXPECT_EQ(device::Device::of(rt).openedUrls(),
              (std::vector<std::string>{page.deepLinkPage(), page.deepLinkPage(), page.webAddress + "org.example.other",
                                        "https://example.org/more", "https://example.org/one",
                                        "https://example.org/two"}));
}

// ---------------------------------------------------------------- rate-us panel

class RateUsTest : public MenuTest {
protected:
    // The panel has a scene of its own, loaded by name. The frame after the load lets its handler
    // start before the tests use it.
    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_TRUE(rt.loadScene("Frontend Rate Us"));
        rt.frame(kFrame);
        rate = obj("RatePanel").get<game::RateUsHandler>();
    }
    // Counts the filled stars by their own switches; it says how many are shown but not which, so
    // the test below also checks them one by one.
    int starsShown() {
        int n = 0;
        for (auto& s : rate->fillStars) n += s->activeSelf() ? 1 : 0;
        return n;
    }
    game::RateUsHandler* rate = nullptr;
};

TEST_F(RateUsTest, ChoosingStarsShowsThatManyAndTheButtons) {
    EXPECT_EQ(game::RateUsHandler::ins.get(), rate);
    // The order goes up and down, so stars left from a higher choice must be switched off again: 5
    // is followed by 1. Values outside the range are held to it: 9 shows five stars and -1 shows
    // none.
    for (int index : {3, 5, 1, 0, 9, -1}) {
        rate->fill_start(index);
        EXPECT_EQ(starsShown(), std::clamp(index, 0, 5)) << index;
        // The filled stars are the first ones in the list: for index 3 stars 0, 1 and 2 are on,
        // and 3 and 4 are off.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(rate->fillStars[i]->activeSelf(), i < index) << index << "/" << i;
        EXPECT_FALSE(active("starsPack"));
        EXPECT_TRUE(active("RateBack"));
        EXPECT_TRUE(active("RateDone"));
    }
}

TEST_F(RateUsTest, RatingStoresRateAtOnceAndClosesAfterADelay) {
    click("Star4");
    click("RateDone");
    // Stored before any time has passed, so the rating is kept even if the app goes away before
    // the panel closes.
    EXPECT_EQ(store().getInt(keys::Rate), 1);
    EXPECT_EQ(device::Device::of(rt).openedUrls(),
              std::vector<std::string>{Settings::current().storePage.deepLinkPage()});
    // At 1.4 s the panel is still open and at 1.6 s it is closed, so the closing delay lies
    // between the two.
    rt.runSeconds(1.4);
    EXPECT_TRUE(active("RatePanel"));
    rt.runSeconds(0.2);
    EXPECT_FALSE(active("RatePanel"));
}

TEST_F(RateUsTest, ClosingStoresRateZeroSoThePanelComesBack) {
    // A 1 is stored beforehand, so the 0 checked below must come from the closing button.
    store().setInt(keys::Rate, 1);
    rate->fill_start(2);
    click("RateBack");
    EXPECT_EQ(store().getInt(keys::Rate), 0);
    // Reading a missing key also gives 0; this check shows that the 0 was written and the key not
    // just removed.
    EXPECT_TRUE(store().hasKey(keys::Rate));
    EXPECT_FALSE(active("RatePanel"));
}

}  // namespace
}  // namespace vr::test
