/*
 * Builds two scenes in code: the splash screen, and the main menu with its panels, its shop and
 * the bicycle preview behind them. A short-lived Menu object carries the pointers that the
 * building steps share: it first creates the objects that answer button presses, then fills one
 * panel after another. Buttons are wired by passing a target object, an operation's name as a
 * string and perhaps an argument, so the compiler does not check those names. The steps also hand
 * objects to UI_Manager and StoreHandler through lists, where an entry's position is its meaning,
 * so the order of the building calls matters.
 */
#include "content/menu_builder.hpp"

#include <array>
#include <string>
#include <tuple>

#include "content/prefabs/mesh_helpers.hpp"
#include "content/scene_sound.hpp"
#include "content/shop_materials.hpp"
#include "content/ui_builder.hpp"
#include "game/core/keys.hpp"
#include "game/frontend/ghost_switch.hpp"
#include "game/frontend/main_menu.hpp"
#include "game/frontend/privacy_policy.hpp"
#include "game/frontend/share_game_link.hpp"
#include "game/frontend/sound.hpp"
#include "game/frontend/splash_screen.hpp"
#include "game/pickups/spinners.hpp"
#include "game/shop/store_handler.hpp"
#include "platform/audio/audio.hpp"
#include "platform/settings/settings.hpp"
#include "platform/visual/camera.hpp"

namespace vr::content {
namespace {

using game::MainMenu;
using game::StoreHandler;
using game::UI_Manager;

constexpr Color kPanelColor{0.07f, 0.09f, 0.14f, 1};
// Translucent, so that the page a notice belongs to stays visible behind it.
constexpr Color kNoticeColor{0.0f, 0.0f, 0.0f, 0.75f};
constexpr Color kLockColor{0.1f, 0.1f, 0.1f, 0.85f};
constexpr Color kGood{0.2f, 0.65f, 0.3f, 1};
constexpr Color kBad{0.75f, 0.25f, 0.2f, 1};
using uib::kBottom;
using uib::kCenter;
using uib::kTop;
using uib::kTopLeft;
using uib::kTopRight;
// Touch targets stay above 44 dp on the smallest phone (150 units is 50 dp
// there); the top 250 units stay clear of controls for the banner.
constexpr Vec2 kBig{420, 150};
constexpr Vec2 kSmall{280, 150};
constexpr Vec2 kCorner{240, 150};
constexpr Vec2 kTopLeftCorner{150, -250};
constexpr float kTextWidth = 1000;  // fits a portrait screen

// The shop's choices are shown as pictures, each in its own colour: a rider
// (head and body) or a bicycle (two wheels, a frame, saddle and bar).
constexpr Color kChoiceFace{0.16f, 0.2f, 0.3f, 1};
// shopPage() indexes this with the same i as the price tables, without a bounds check, so a price
// table with more than five entries needs more colours here first.
constexpr std::array<Color, 5> kChoiceColors = {Color{0.25f, 0.55f, 0.95f, 1}, Color{0.95f, 0.3f, 0.25f, 1},
                                                Color{0.3f, 0.8f, 0.35f, 1}, Color{0.98f, 0.78f, 0.2f, 1},
                                                Color{0.7f, 0.4f, 0.9f, 1}};

// Draws a shop choice from flat images on its button's face. Later parts lie over earlier ones, so
// the order of the calls is part of the picture: the helmet covers the top of the head, and the
// hubs cover the middle of the wheels.
void choicePicture(SceneObject& face, bool rider, Color c) {
    // The parts ignore presses, so a tap on the picture still lands on the button underneath.
    auto part = [&](const char* name, Vec2 size, Vec2 at, Color col, const char* sprite) {
        uib::image(face, name, kCenter, size, at, col, sprite).raycastTarget = false;
    };
    if (rider) {
        part("Body", {70, 74}, {0, -26}, c, "round_body");
        part("Head", {46, 46}, {0, 36}, {0.96f, 0.8f, 0.66f, 1}, "circle");
        part("Helmet", {50, 20}, {0, 56}, c, "round_helmet");
        return;
    }
    for (float x : {-36.0f, 36.0f}) {
        part(x < 0 ? "RearWheel" : "FrontWheel", {60, 60}, {x, -20}, c, "circle");
        // The hub has the colour of the button's face, which turns the wheel's disc into a ring: a
        // 60-unit disc under a 40-unit one leaves a rim 10 units wide. A button face of another
        // colour would show the hubs as spots.
        part(x < 0 ? "RearHub" : "FrontHub", {40, 40}, {x, -20}, kChoiceFace, "circle");
    }
    part("Frame", {72, 10}, {0, -8}, c, "");
    part("Seat", {10, 30}, {-20, 6}, c, "");
    part("Saddle", {28, 8}, {-22, 24}, {0.15f, 0.15f, 0.15f, 1}, "");
    part("Bar", {10, 38}, {32, 8}, c, "");
    part("Grips", {24, 8}, {38, 26}, {0.15f, 0.15f, 0.15f, 1}, "");
}

// A click that only shows or hides an object (a notice's OK button).
void onClickSetActive(ui::Button& b, SceneObject& target, bool on) {
    // The listener runs long after this function has returned, so it holds a Ref and looks the
    // object up at each click. If get() gives null, the click does nothing.
    Ref<SceneObject> t(&target);
    b.onClick.addListener([t, on] {
        if (SceneObject* o = t.get()) o->setActive(on);
    });
}

// Puts a "Back" button at the same corner of whichever panel asks for one; `menu` has to be the
// object that answers "EnablePanel". The names given here appear again in the key table of
// buildMainMenu(), so a renamed button has to be renamed there too.
ui::Button& backButton(SceneObject& panel, SceneObject& menu, std::string name, int toPanel) {
    ui::Button& b = uib::button(panel, std::move(name), "Back", kTopLeft, kCorner, kTopLeftCorner);
    uib::onClick(b, menu, "EnablePanel", toPanel);
    return b;
}

// Scratch state for one run of buildMainMenu(). The pointers refer to objects created in the
// runtime and own nothing. They start null: behaviours() sets the managers, buildMainMenu() the
// canvas and settings() the privacy button. Since the struct is gone once the menu is built, no
// listener may capture it.
struct Menu {
    Runtime& rt;
    SceneObject* canvas = nullptr;
    SceneObject* mainMenu = nullptr;
    SceneObject* manager = nullptr;
    SceneObject* shopObj = nullptr;
    SceneObject* links = nullptr;
    UI_Manager* ui = nullptr;
    StoreHandler* shop = nullptr;
    ui::Button* privacyButton = nullptr;

    // Creates a hidden panel and appends it to UI_Manager's list. The position in that list is the
    // number that "EnablePanel" is given, so calls must come in the order of the panel constants.
    // Needs both `canvas` and `ui` to be set.
    SceneObject& addPanel(const char* name) {
        SceneObject& p = uib::panel(*canvas, name, kPanelColor, false);
        ui->Refrence.push_back(&p);
        return p;
    }
    // Makes a coin counter and registers it in RewardCoins, so one list reaches the counters of
    // the home, selection and free-coins panels. The "0" is only a starting text. The label is 220
    // wide and centred 40 to the right in a 300-wide box, which leaves the first 80 units for the
    // icon.
    ui::Text& coinLabel(SceneObject& parent, const char* name) {
        SceneObject& box = uib::group(parent, std::string(name) + "Box", kTopRight, {300, 80}, {-190, -250});
        uib::image(box, "CoinIcon", {0, 0.5f}, {72, 72}, {36, 0}, Color::white(), "icon_coin");
        ui::Text& t = uib::label(box, name, "0", kCenter, {220, 80}, {40, 0}, 48);
        t.alignment = ui::TextAnchor::MiddleLeft;
        ui->RewardCoins.push_back(&t);
        return t;
    }

    // One steering choice button: its name, the operation it runs and the field that holds it.
    struct Choice {
        const char* name;
        const char* operation;
        Ref<SceneObject>* field;
    };
    // Tilt on the left, buttons on the right.
    void steeringPair(SceneObject& p, Choice tilt, Choice buttons, float y) {
        // Besides placing a button, the sign of x tells the two apart on a portrait screen, where
        // the tilt button goes up by 100 and the other down by 100. With y = 40 they stand at 140
        // and -60; at 150 units high, that leaves 50 between them.
        for (auto [choice, text, x] : {std::tuple{tilt, "Tilt", -260.0f}, std::tuple{buttons, "Buttons", 260.0f}}) {
            ui::Button& b = uib::button(p, choice.name, text, kCenter, kBig, {x, y});
            // Stacked on a portrait screen, clear of the side arrows.
            uib::portrait(*b.object(), kCenter, kBig, {0, y + (x < 0 ? 100.0f : -100.0f)});
            // The button is also stored through `field`, which points at a member of UI_Manager.
            // That lets the same code serve the selection panel and the settings, each with its
            // own pair of members.
            uib::onClick(b, *manager, choice.operation);
            *choice.field = b.object();
        }
    }

    void behaviours();
    void home(SceneObject& p);
    void selection(SceneObject& p);
    void backdrop();
    void shopPage(SceneObject& half, int page);
    void steering(SceneObject& half);
    void family(SceneObject& p);
    void levelSelect(SceneObject& p);
    void endless(SceneObject& p);
    void exit(SceneObject& p);
    void settings(SceneObject& p);
    void linksPanel(SceneObject& p);
    void rate(SceneObject& p);
    void cashReward(SceneObject& p);
    void help(SceneObject& p);
    void rewardFailed(SceneObject& p);
    void privacy();
    void previews();
};

// Creates the objects that the buttons call. It has to run before any panel is built, because
// addPanel() and coinLabel() write through `ui`, the shop pages write through `shop`, and the
// wiring dereferences the other objects.
void Menu::behaviours() {
    mainMenu = rt.create("MainMenu");
    // The endless scenes are numbered in a row from kFirstEndlessScene, so this is the number just
    // past the last of them. With four names it is kFirstEndlessScene + 4, and it follows the list
    // when a scene is added.
    mainMenu->add<MainMenu>()->SceneToLoad = kFirstEndlessScene + static_cast<int>(kEndlessSceneNames.size());

    manager = rt.create("UI_Manager");
    auto* src = manager->add<audio::AudioSource>();
    src->playOnAwake = false;
    ui = manager->add<UI_Manager>();
    ui->audioClip.push_back(audio::clip("click"));

    shopObj = rt.create("StoreHandler");
    shop = shopObj->add<StoreHandler>();

    links = rt.create("ShareGameLink");
    auto* share = links->add<game::ShareGameLink>();
    const LinkSettings& l = Settings::current().links;
    share->MoreLink = l.more;
    share->InhouseLink = l.inhouse;
    share->InhouseLink2 = l.inhouse2;
}

void Menu::home(SceneObject& p) {
    uib::portrait(*uib::label(p, "Title", "VELOROAD", kTop, {900, 160}, {0, -250}, 96).object(), kTop, {900, 160},
                  {0, -420});
    coinLabel(p, "CoinsText");
    ui::Button& play = uib::button(p, "PlayButton", "Play", kCenter, {560, 170}, {0, 90}, kGood);
    uib::portrait(*play.object(), kCenter, {600, 190}, {0, 160});
    uib::onClick(play, *manager, "EnablePanel", kSelectionPanel);
    std::vector<SceneObject*> cells;
    // Collects the button for the grid below and passes it on for wiring. A lambda with a deduced
    // return type would return a copy of the button; std::ref keeps it the same object and
    // converts back to a reference at the call.
    auto cell = [&](ui::Button& b) {
        cells.push_back(b.object());
        return std::ref(b);
    };
    uib::onClick(cell(uib::button(p, "SettingsButton", "Settings", kCenter, kBig)), *manager, "EnablePanel",
                 kSettingsPanel);
    uib::onClick(cell(uib::button(p, "CashRewardButton", "Free coins", kCenter, kBig)), *manager, "EnablePanel",
                 kCashRewardPanel);
    uib::onClick(cell(uib::button(p, "RateButton", "Rate us", kCenter, kBig)), *manager, "EnablePanel", kRatePanel);
    uib::onClick(cell(uib::button(p, "LinksButton", "More games", kCenter, kBig)), *manager, "EnablePanel",
                 kLinksPanel);
    uib::onClick(cell(uib::button(p, "ShareButton", "Share", kCenter, kBig)), *links, "Share");
    uib::onClick(cell(uib::button(p, "ExitButton", "Exit", kCenter, kBig, {}, kBad)), *manager, "EnablePanel",
                 kExitPanel);
    // The six buttons were made without a position and get it here, in the order in which they
    // were collected: three columns, or two on a portrait screen. Steps of 470 by 180 around cells
    // of 420 by 150 leave gaps of 50 and 30.
    uib::grid(cells, 3, 2, kBig, {470, 180}, {0, -230});

    // The sound switch: two faces, one shown at a time.
    SceneObject& sw = uib::group(p, "Sound", kTopLeft, kCorner, kTopLeftCorner);
    auto* sound = sw.add<game::Sound>();
    ui::Button& on = uib::button(sw, "SoundOn", "Sound on", kCenter, kCorner, {}, kGood);
    ui::Button& off = uib::button(sw, "SoundOff", "Sound off", kCenter, kCorner, {}, kBad);
    uib::onClick(on, sw, "AudioController", true);  // true: sound off
    uib::onClick(off, sw, "AudioController", false);
    sound->SoundOn = on.object();
    sound->SoundOff = off.object();
    // Both faces fill the same spot, so one has to start hidden. The Sound component holds
    // references to both.
    off.object()->setActive(false);
}

// Builds either shop page from the same code; `riders` picks the price table, the texts and the
// operations. Everything made here is also handed to the StoreHandler, which gets the choices in
// one pair of lists per kind and the page's own controls in lists shared by both pages.
void Menu::shopPage(SceneObject& half, int page) {
    bool riders = page == StoreHandler::kCharacterPage;
    const auto& prices = riders ? kRiderPrices : kBicyclePrices;
    // This word becomes part of object names such as "NotEnoughCharacterOk" and "NotEnoughCycle",
    // which the key table in buildMainMenu() spells out in full. Changing it here breaks those
    // entries without a compile error.
    std::string item = riders ? "Character" : "Cycle";
    // See-through, so the preview models show behind the page.
    SceneObject& pg = uib::panel(half, riders ? "RiderPage" : "BicyclePage", Color::clear(), false);
    uib::label(pg, "Title", riders ? "Riders" : "Bicycles", kTop, {600, 100}, {0, -250}, 56);
    // The row is centred for five choices: i - 2 runs from -2 to 2, giving x = -380, -190, 0, 190
    // and 380. Buttons 160 wide then stand 30 apart, and the row spans 920 units, inside a
    // portrait screen's text width.
    for (int i = 0; i < static_cast<int>(prices.size()); ++i) {
        ui::Button& b = uib::button(pg, item + std::to_string(i), "", kBottom, {160, 160},
                                    {static_cast<float>(i - 2) * 190, 130}, kChoiceFace);
        choicePicture(*b.object(), riders, kChoiceColors[static_cast<size_t>(i)]);
        // The click sends i, and the two pushes below put the item's name and price at that same
        // index. For the third bicycle the argument is 2, the name "bicycle_2" and the price
        // prices[2].
        uib::onClick(b, *shopObj, riders ? "CustomSelectedCharacter" : "CustomSelectedCycle", i);
        (riders ? shop->Character : shop->Cycle).push_back((riders ? "rider_" : "bicycle_") + std::to_string(i));
        (riders ? shop->CharacterPrice : shop->CyclePrice).push_back(prices[static_cast<size_t>(i)]);
    }
    ui::Button& buy = uib::button(pg, "Buy" + item + "Button", "Buy", kCenter, kSmall, {560, -60}, kGood);
    uib::portrait(*buy.object(), kBottom, kSmall, {0, 340});
    uib::onClick(buy, *shopObj, riders ? "BuyCharacter" : "BuyCycle");
    // Select takes exactly the place of Buy in both orientations, so the two cannot be used side
    // by side, and moving one means moving the other. The price box sits just above that place and
    // has to move along with them.
    ui::Button& sel = uib::button(pg, "Select" + item + "Button", "Select", kCenter, kSmall, {560, -60}, kGood);
    uib::portrait(*sel.object(), kBottom, kSmall, {0, 340});
    uib::onClick(sel, *shopObj, riders ? "SaveSelectedCharacter" : "SaveSelectedCycle");
    SceneObject& priceBox = uib::group(pg, item + "Price", kCenter, {300, 80}, {560, 60});
    uib::portrait(priceBox, kBottom, {300, 80}, {0, 470});
    uib::image(priceBox, "CoinIcon", {0, 0.5f}, {64, 64}, {32, 0}, Color::white(), "icon_coin");
    ui::Text& price = uib::label(priceBox, item + "PriceText", "", kCenter, {220, 80}, {40, 0}, 44);
    price.alignment = ui::TextAnchor::MiddleLeft;
    ui::Button& back = uib::button(pg, riders ? "RiderPageBack" : "BicyclePageBack", "Done", kTopLeft, kCorner,
                                   kTopLeftCorner);
    uib::onClick(back, *shopObj, riders ? "SelectedCharacters" : "SelectedCycles");
    // "Done" makes two calls on the StoreHandler. The strings have to match the names it answers
    // to, including the unusual spelling of the rider one, so they cannot be tidied here alone.
    uib::onClick(back, *shopObj, riders ? "DisabelCharacterParent" : "DisableCycleParent");

    // Made last and as a child of the page, so it draws over the page's controls and disappears
    // together with the page.
    SceneObject& poor = uib::panel(pg, "NotEnough" + item, kNoticeColor, false);
    uib::label(poor, "Message", "Not enough coins", kCenter, {900, 120}, {0, 140}, 56);
    onClickSetActive(uib::button(poor, "NotEnough" + item + "Ok", "OK", kCenter, kSmall, {-170, -80}), poor, false);
    uib::onClick(uib::button(poor, "NotEnough" + item + "GetCoins", "Free coins", kCenter, kSmall, {170, -80}),
                 *manager, "EnablePanel", kCashRewardPanel);

    // Each page adds one entry to each of these five lists, so the index is the page. selection()
    // builds the riders first and the bicycles second, which makes them entries 0 and 1; swapping
    // those two calls would swap their controls.
    shop->Parent.push_back(&pg);
    shop->BuyButton.push_back(&buy);
    shop->SelectButton.push_back(&sel);
    shop->DisplayPrice.push_back(&price);
    shop->NotEnough.push_back(&poor);
}

void Menu::steering(SceneObject& half) {
    uib::label(half, "Title", "Steering", kTop, {600, 100}, {0, -250}, 56);
    // These buttons run other operations and fill other members than the pair in settings(),
    // although both pairs offer tilt and buttons.
    steeringPair(half, {"tiltBtn", "Select_tilt", &ui->tiltBtn}, {"HandleBtn", "Select_Handle", &ui->HandleBtn}, 40);
    uib::onClick(uib::button(half, "ConfirmButton", "Ride", kBottom, kBig, {0, 120}, kGood), *manager, "EnablePanel",
                 kModePanel);
}

void Menu::selection(SceneObject& p) {
    coinLabel(p, "SelectionCoinsText");
    backButton(p, *manager, "SelectionBack", kHomePanel);

    // The arrows start on the first half: only the right arrow is usable and
    // animated. Built first, so the shop's pages and notices draw over them.
    ui::Button& rightBtn = uib::button(p, "RightBtn", ">", {1, 0.5f}, {150, 200}, {-95, 0});
    ui::Button& leftBtn = uib::button(p, "leftBtn", "<", {0, 0.5f}, {150, 200}, {95, 0});
    rightBtn.object()->add<ui::Animator>()->controller = "ArrowPulse";
    leftBtn.object()->add<ui::Animator>()->controller = "ArrowPulse";
    leftBtn.object()->get<ui::Animator>()->setEnabled(false);
    leftBtn.interactable = false;
    uib::onClick(rightBtn, *manager, "right");
    uib::onClick(leftBtn, *manager, "left");
    ui->RightBtn = rightBtn.object();
    ui->leftBtn = leftBtn.object();

    SceneObject& shopHalf = uib::group(p, "ShopHalf", kCenter, uib::kReferenceScreen);
    ui::rectOf(shopHalf).stretch();
    // The two entry buttons have a parent of their own, and the shop pages are its siblings. The
    // StoreHandler can therefore hide the entry buttons as one object without hiding the page that
    // opens in their place.
    SceneObject& combined = uib::group(shopHalf, "CombinedObject", kCenter, uib::kReferenceScreen);
    ui::rectOf(combined).stretch();
    uib::onClick(uib::button(combined, "CustomizeRiderButton", "Riders", kBottom, kBig, {-260, 120}), *shopObj,
                 "CharacterParent");
    uib::onClick(uib::button(combined, "CustomizeBicycleButton", "Bicycles", kBottom, kBig, {260, 120}), *shopObj,
                 "CycleParent");
    shop->CombinedObject = &combined;
    shopPage(shopHalf, StoreHandler::kCharacterPage);
    shopPage(shopHalf, StoreHandler::kCyclePage);

    SceneObject& steerHalf = uib::group(p, "SteeringHalf", kCenter, uib::kReferenceScreen);
    ui::rectOf(steerHalf).stretch();
    steering(steerHalf);
    // Has to agree with the arrows above, which start with the left one disabled. Starting on the
    // steering half would mean changing the arrows and this line together.
    steerHalf.setActive(false);
    ui->selection = {&shopHalf, &steerHalf};

}

void Menu::family(SceneObject& p) {
    backButton(p, *manager, "ModeBack", kSelectionPanel);
    uib::label(p, "Title", "Choose a game", kTop, {900, 120}, {0, -250}, 64);
    // The family buttons' names carry the family the level scene reads back.
    ui::Button& lv = uib::button(p, "LevelsButton", "Levels", kCenter, {520, 300}, {-320, -40});
    uib::portrait(*lv.object(), kCenter, {600, 300}, {0, 200});
    uib::onClick(lv, *mainMenu, "SelectMode");
    uib::onClick(lv, *manager, "EnablePanel", kLevelSelectPanel);
    ui::Button& en = uib::button(p, "EndlessButton", "Endless", kCenter, {520, 300}, {320, -40});
    uib::portrait(*en.object(), kCenter, {600, 300}, {0, -180});
    uib::image(*en.object(), "EndlessIcon", kTop, {120, 120}, {0, -80}, Color::white(), "icon_endless");
    uib::label(*en.object(), "EndlessLock", "Locked: finish level 4", kBottom, {480, 60}, {0, 40}, 30);
    uib::onClick(en, *mainMenu, "SelectMode");
    uib::onClick(en, *manager, "EnablePanel", kEndlessPanel);
    ui->EndlessBtn = en.object();
}

void Menu::levelSelect(SceneObject& p) {
    backButton(p, *manager, "LevelSelectBack", kModePanel);
    uib::label(p, "Title", "Levels", kTop, {600, 100}, {0, -250}, 64);
    // Five columns, four rows (four by five on a portrait screen). Each cover is
    // a sibling drawn over its button, so it takes the press.
    std::vector<SceneObject*> buttons, covers;
    constexpr Vec2 kCell{200, 150};
    // A press makes three calls: the level number, the loading panel, then the scene. The panel is
    // requested before the scene load so that the message can stand on screen during it. For level
    // 3 the scene is kFirstLevelScene + 2.
    for (int n = 1; n <= kMenuLevelCount; ++n) {
        Vec2 at{};
        std::string name = "Level" + std::to_string(n);
        ui::Button& b = uib::button(p, name, std::to_string(n), kCenter, kCell, at);
        buttons.push_back(b.object());
        uib::onClick(b, *mainMenu, "levels", n);
        uib::onClick(b, *manager, "EnablePanel", kLoadingPanel);
        uib::onClick(b, *mainMenu, "SceneLoad_", kFirstLevelScene + n - 1);
        // Level 1 has no lock, so UI_Manager's list starts with level 2 and the cover of level n
        // is entry n - 2. The local `covers` list does take a null for level 1, which keeps it in
        // step with `buttons`.
        if (n >= 2) {
            SceneObject* cover = uib::image(p, name + "Lock", kCenter, kCell, at, kLockColor).object();
            uib::image(*cover, "LockIcon", kCenter, {80, 80}, {}, Color::white(), "icon_lock").raycastTarget = false;
            ui->Levels.push_back(cover);
            covers.push_back(cover);
        } else {
            covers.push_back(nullptr);
        }
    }
    constexpr Vec2 kStep{240, 175};
    // Both grids get the same shape, step and offset, so cover i lands exactly on button i. A
    // change to one call has to be made in the other.
    uib::grid(buttons, 5, 4, kCell, kStep, {0, -90});
    uib::grid(covers, 5, 4, kCell, kStep, {0, -90});  // level 1 has no cover
}

void Menu::endless(SceneObject& p) {
    backButton(p, *manager, "EndlessBack", kModePanel);
    uib::label(p, "Title", "Endless", kTop, {600, 100}, {0, -250}, 64);
    // The order is that of the endless scenes, since the index i is also added to
    // kFirstEndlessScene below. It gives the place too: 0 and 1 at x = -230 and 230 with y = 100,
    // 2 and 3 under them at y = -80.
    constexpr std::array<const char*, 4> names = {"EndlessOneWay", "EndlessTwoWay", "EndlessTimeAttack", "EndlessBomb"};
    constexpr std::array<const char*, 4> texts = {"One way", "Two way", "Time attack", "Bomb"};
    for (int i = 0; i < 4; ++i) {
        ui::Button& b = uib::button(p, names[static_cast<size_t>(i)], texts[static_cast<size_t>(i)], kCenter, kBig,
                                    {static_cast<float>(i % 2) * 460 - 230, 100 - static_cast<float>(i / 2) * 180});
        uib::onClick(b, *mainMenu, "SelectMode");
        uib::onClick(b, *manager, "EnablePanel", kLoadingPanel);
        uib::onClick(b, *mainMenu, "SceneLoad_", kFirstEndlessScene + i);
    }
    ui::Button& any = uib::button(p, "EndlessRandom", "Surprise me", kCenter, kBig, {0, -290}, kGood);
    uib::onClick(any, *mainMenu, "SelectMode");
    uib::onClick(any, *manager, "EnablePanel", kLoadingPanel);
    // No scene number is passed here, unlike the four buttons above; the choice of scene is left
    // to MainMenu.
    uib::onClick(any, *mainMenu, "LoadEndlessScene");
}

void Menu::exit(SceneObject& p) {
    uib::label(p, "Message", "Leave the game?", kCenter, {900, 120}, {0, 140}, 64);
    uib::onClick(uib::button(p, "ExitYes", "Yes", kCenter, kSmall, {-180, -40}, kBad), *mainMenu, "OnExit");
    uib::onClick(uib::button(p, "ExitNo", "No", kCenter, kSmall, {180, -40}), *manager, "EnablePanel", kHomePanel);
}

void Menu::settings(SceneObject& p) {
    backButton(p, *manager, "SettingsBack", kHomePanel);
    uib::label(p, "Title", "Steering in levels", kTop, {900, 100}, {0, -250}, 56);
    steeringPair(p, {"tilt_toggle", "tilt", &ui->tilt_toggle}, {"buttons_toggle", "buttonsControl", &ui->buttons_toggle},
                 140);
    // Side by side on a landscape screen, stacked on a portrait one.
    ui::Button& help = uib::button(p, "HelpButton", "How to ride", kCenter, kBig, {-260, -130});
    uib::portrait(*help.object(), kCenter, kBig, {0, -380});
    uib::onClick(help, *manager, "EnablePanel", kHelpPanel);
    // Left without a click for now, because the panel it opens does not exist yet. The pointer is
    // kept so that privacy() can wire it.
    privacyButton = &uib::button(p, "PrivacyButton", "Privacy", kCenter, kBig, {0, -300});
    uib::portrait(*privacyButton->object(), kCenter, kBig, {0, -560});

    // The ghost switch: two faces, one shown at a time.
    SceneObject& sw = uib::group(p, "GhostSwitch", kCenter, kBig, {260, -130});
    // On a portrait screen the buttons form one column: steering at 240 and 40, this switch at
    // -200, then help at -380 and privacy at -560. The last three are 180 apart, which leaves 30
    // between buttons 150 high.
    uib::portrait(sw, kCenter, kBig, {0, -200});
    auto* ghost = sw.add<game::GhostSwitch>();
    ui::Button& on = uib::button(sw, "GhostOn", "Ghost: on", kCenter, kBig, {}, kGood);
    ui::Button& off = uib::button(sw, "GhostOff", "Ghost: off", kCenter, kBig, {}, kBad);
    // The argument is the state to change to, so the face that reads "on" sends false. The sound
    // switch on the home panel counts the other way, where true means silence.
    uib::onClick(on, sw, "SwitchGhost", false);
    uib::onClick(off, sw, "SwitchGhost", true);
    ghost->GhostOn = on.object();
    ghost->GhostOff = off.object();
    off.object()->setActive(false);
}

void Menu::linksPanel(SceneObject& p) {
    backButton(p, *manager, "LinksBack", kHomePanel);
    uib::onClick(uib::button(p, "MoreButton", "More games", kCenter, kBig, {0, 180}), *links, "More");
    // The operation is spelled "InHouseLink" while the member filled in behaviours() is
    // InhouseLink; the string has to follow the operation.
    uib::onClick(uib::button(p, "InhouseButton", "Our new game", kCenter, kBig, {0, 0}), *links, "InHouseLink");
    uib::onClick(uib::button(p, "Inhouse2Button", "Another one", kCenter, kBig, {0, -180}), *links, "InHouseLink2");
}

void Menu::rate(SceneObject& p) {
    uib::label(p, "Message", "Enjoying the ride?", kCenter, {900, 120}, {0, 140}, 64);
    uib::onClick(uib::button(p, "RateNow", "Rate us", kCenter, kSmall, {-180, -40}, kGood), *manager, "RateUs");
    uib::onClick(uib::button(p, "RateLater", "Later", kCenter, kSmall, {180, -40}), *manager, "EnablePanel",
                 kHomePanel);
}

void Menu::cashReward(SceneObject& p) {
    backButton(p, *manager, "CashBack", kHomePanel);
    coinLabel(p, "CashCoinsText");
    // The offer and the notice below both take the amount from kCashReward, so the two texts
    // cannot disagree when it changes.
    uib::label(p, "Message", "Watch a video for " + std::to_string(UI_Manager::kCashReward) + " coins", kCenter,
               {kTextWidth, 120}, {0, 140}, 56);
    uib::onClick(uib::button(p, "WatchVideoButton", "Watch", kCenter, kBig, {0, -40}, kGood), *manager, "Reward");
    SceneObject& earned = uib::panel(p, "CashEarned", kNoticeColor, false);
    uib::label(earned, "Message", "+" + std::to_string(UI_Manager::kCashReward) + " coins!", kCenter, {900, 120},
               {0, 100}, 72);
    onClickSetActive(uib::button(earned, "CashEarnedOk", "OK", kCenter, kSmall, {0, -80}), earned, false);
    ui->cashEarned = &earned;
}

void Menu::help(SceneObject& p) {
    backButton(p, *manager, "HelpBack", kSettingsPanel);
    uib::label(p, "Message",
               "Hold the pedal to ride. Steer with the arrow buttons, or tilt the phone if you chose tilt.",
               kCenter, {kTextWidth, 400}, {}, 48);
}

void Menu::rewardFailed(SceneObject& p) {
    uib::label(p, "Message", "No video right now. Try again later.", kCenter, {kTextWidth, 200}, {0, 120}, 56);
    uib::onClick(uib::button(p, "RewardFailedOk", "OK", kCenter, kSmall, {0, -80}), *manager, "EnablePanel",
                 kHomePanel);
}

// This panel does not go through addPanel(), so it has no number and "EnablePanel" cannot address
// it. It opens on top of the settings and closes back to them. It has to be built after the other
// panels to be drawn over them.
void Menu::privacy() {
    // Drawn over every panel, shown by the settings' privacy button.
    SceneObject& p = uib::panel(*canvas, "PrivacyPolicy", kPanelColor, false);
    p.add<game::PrivacyPolicy>();
    uib::label(p, "Message",
               "Veloroad keeps your progress on this device. Ads and analytics services may collect device "
               "identifiers; the consent form lets you choose.",
               kCenter, {kTextWidth, 500}, {0, 80}, 40);
    uib::onClick(uib::button(p, "PrivacyClose", "Close", kBottom, kSmall, {0, 140}), p, "OnDisablePolicy");
    // Dereferences the pointer set by settings(), which therefore has to run first.
    uib::onClick(*privacyButton, p, "OnEnablePolicy");
}

// What the menu stands on: a country road into the distance, the stand the
// chosen bicycle turns on, a few trees.
void Menu::backdrop() {
    using visual::PrimitiveShape;
    SceneObject* sun = rt.create("MenuLight");
    sun->setEulerAngles({45, -40, 0});
    sun->add<visual::Light>()->intensity = 1.1f;
    SceneObject* world = rt.create("MenuBackdrop");
    // The ground is 1 thick and centred at -0.5, so its top is at height 0. The road lies on it up
    // to 0.02, and the edge lines reach 0.03; without that small step the surfaces would coincide
    // and flicker.
    mesh(rt.create("Ground", world), PrimitiveShape::Box, {200, 1, 400}, Color{0.36f, 0.62f, 0.3f, 1}, {0, -0.5f, 150});
    mesh(rt.create("Road", world), PrimitiveShape::Box, {4, 0.02f, 400}, Color{0.3f, 0.3f, 0.32f, 1}, {0, 0.01f, 150});
    for (float x : {-1.85f, 1.85f})
        mesh(rt.create("EdgeLine", world), PrimitiveShape::Box, {0.12f, 0.02f, 400}, Color{0.95f, 0.95f, 0.9f, 1}, {x, 0.02f, 150});
    SceneObject* stand = rt.create("PreviewStand", world);
    stand->setPosition({0, 0, 0.6f});
    mesh(stand, PrimitiveShape::Cylinder, {2.6f, 0.035f, 2.6f}, Color{0.2f, 0.23f, 0.3f, 1}, {0, 0.035f, 0});
    mesh(stand, PrimitiveShape::Cylinder, {2.75f, 0.02f, 2.75f}, Color{0.95f, 0.8f, 0.2f, 1}, {0, 0.02f, 0});
    for (int i = 0; i < 14; ++i) {
        float side = i % 2 ? 1.0f : -1.0f;
        // i / 2 is a whole-number division, so trees come in pairs, one on each side, from z = 6
        // to z = 60. The remainder varies the distance: the left side alternates between 5.5 and
        // 7.5, the right between 8.5 and 6.5, all well off a road that ends at 2.
        float z = 6.0f + static_cast<float>(i / 2) * 9.0f, x = side * (5.5f + static_cast<float>((i * 3) % 4));
        SceneObject* tree = rt.create("Tree", world);
        tree->setPosition({x, 0, z});
        mesh(tree, PrimitiveShape::Cylinder, {0.35f, 1.1f, 0.35f}, Color{0.42f, 0.28f, 0.15f, 1}, {0, 1.1f, 0});
        mesh(tree, PrimitiveShape::Sphere, {2.6f, 2.4f, 2.6f}, Color{0.22f, 0.5f, 0.22f, 1}, {0, 3.1f, 0});
    }
}

void Menu::previews() {
    // The camera circles the stand slowly, the bicycle turning on it the other way.
    SceneObject* orbit = rt.create("MenuCameraOrbit");
    orbit->setPosition({0, 0, 0.6f});
    orbit->add<game::RotateG>()->RotationAmount = {0, -5, 0};
    SceneObject* cam = rt.create("MenuCamera", orbit);
    cam->add<visual::Camera>();
    // Placed in world coordinates although it is a child of the orbit, whose axis is at z = 0.6.
    // The camera is thus 5.1 from the axis, and that is the radius of its circle. It moves only
    // because its parent turns.
    cam->setPosition({0, 1.4f, -4.5f});
    cam->lookAt(Vec3{0, 0.9f, 0});

    // The chosen bicycle at three-quarter view with the rider on its saddle
    // (the renderer seats a figure by the "bicycle_pedals" of its hierarchy).
    backdrop();
    SceneObject* bike = rt.create("PreviewBicycle");
    bike->setPosition({0, 1.17f, 0.6f});  // wheels on the stand
    bike->setLocalEulerAngles({0, 125, 0});
    bike->add<game::RotateG>()->RotationAmount = {0, 18, 0};  // turning slowly on its stand
    auto* frame = rt.create("PreviewFrame", bike)->add<visual::MeshRenderer>();
    frame->model = "bicycle";
    // The frame and both tyres are collected here so that the shop can change their material
    // together.
    shop->CycleRend.push_back(frame);
    struct Wheel {
        const char* name;
        Vec3 at;
    };
    for (Wheel w : {Wheel{"PreviewRearWheel", {0, -0.65f, -0.55f}}, Wheel{"PreviewFrontWheel", {0, -0.75f, 0.54f}}}) {
        SceneObject* hub = rt.create(w.name, bike);
        hub->setLocalPosition(w.at);
        auto* wheel = rt.create("tyre", hub)->add<visual::MeshRenderer>();
        wheel->model = "bicycle_wheel";
        shop->CycleRend.push_back(wheel);
    }
    SceneObject* crank = rt.create("bicycle_pedals", bike);
    crank->setLocalPosition({0, -0.55f, 0});
    crank->setLocalEulerAngles({30, 0, 0});
    // The crank is not added to CycleRend, so neither the loop below nor the shop's list reaches
    // its material.
    crank->add<visual::MeshRenderer>()->model = "bicycle_crank";

    SceneObject* rider = rt.create("PreviewRider", bike);
    rider->setLocalPosition({0, 0.45f, -0.15f});
    auto* skin = rider->add<visual::SkinnedMeshRenderer>();
    skin->sharedMaterial = riderMaterial();
    skin->localSize = {0.45f, 0.55f, 0.45f};
    shop->CharacterRend = skin;
    // Comes after the frame and the wheels have been added, since it dresses only what the list
    // holds by then.
    for (auto& r : shop->CycleRend) r->sharedMaterial = bicycleMaterial();
}

}  // namespace

void buildSplash(Runtime& rt) {
    SceneObject& c = uib::canvas(rt, "SplashCanvas");
    SceneObject& p = uib::panel(c, "SplashPanel", kPanelColor);
    uib::label(p, "Title", "VELOROAD", kCenter, {1200, 220}, {0, 40}, 120);
    uib::label(p, "Loading", "Loading...", kBottom, {600, 80}, {0, 120}, 44);
    rt.create("SplashScreen")->add<game::SplashScreen>();
    addSceneSound(rt, "menu", {});  // the menu's loop starts here and plays on into the menu
}

// The order of the steps is fixed by what they share: the managers first, then the canvas, then
// the panels, with the privacy panel after the settings. The preview comes late but needs only the
// StoreHandler, to which it hands its renderers.
void buildMainMenu(Runtime& rt) {
    Menu m{rt};
    m.behaviours();
    m.canvas = &uib::canvas(rt, "MenuCanvas");
    // From here on, the order of the addPanel() calls numbers the panels: home is 0, selection 1,
    // and the loading panel, sixth in line, is 5. A new panel in the middle shifts those after it,
    // so the constants have to change with it.
    SceneObject& homePanel = m.addPanel("HomePanel");
    homePanel.get<ui::Image>()->color.a = 0.35f;  // the menu's road and bicycle show behind it
    m.home(homePanel);
    SceneObject& selectionPanel = m.addPanel("SelectionPanel");
    selectionPanel.get<ui::Image>()->color = Color::clear();  // the preview models show through
    m.selection(selectionPanel);
    m.family(m.addPanel("ModePanel"));
    m.levelSelect(m.addPanel("LevelSelectPanel"));
    m.endless(m.addPanel("EndlessPanel"));
    uib::label(m.addPanel("LoadingPanel"), "Message", "Loading...", kCenter, {600, 120}, {}, 64);
    m.exit(m.addPanel("ExitPanel"));
    m.settings(m.addPanel("SettingsPanel"));
    m.linksPanel(m.addPanel("LinksPanel"));
    m.rate(m.addPanel("RatePanel"));
    m.cashReward(m.addPanel("CashRewardPanel"));
    m.help(m.addPanel("HelpPanel"));
    m.rewardFailed(m.addPanel("RewardFailedPanel"));
    // The panels are all created hidden, so the first one has to be shown explicitly.
    m.ui->Refrence[kHomePanel]->setActive(true);
    m.privacy();
    m.previews();
    // Enter takes a panel's main button; back (Escape, P, a controller's
    // Start) its way out; on the home panel back asks to leave the game.
    uib::keys(rt, {{"HomePanel", "PlayButton", "ExitButton"},
                   {"SelectionPanel", nullptr, "SelectionBack"},
                   {"RiderPage", nullptr, "RiderPageBack"},
                   {"BicyclePage", nullptr, "BicyclePageBack"},
                   {"NotEnoughCharacter", "NotEnoughCharacterOk", "NotEnoughCharacterOk"},
                   {"NotEnoughCycle", "NotEnoughCycleOk", "NotEnoughCycleOk"},
                   {"ModePanel", "LevelsButton", "ModeBack"},
                   {"LevelSelectPanel", nullptr, "LevelSelectBack"},
                   {"EndlessPanel", "EndlessRandom", "EndlessBack"},
                   {"ExitPanel", "ExitYes", "ExitNo"},
                   {"SettingsPanel", nullptr, "SettingsBack"},
                   {"LinksPanel", nullptr, "LinksBack"},
                   {"RatePanel", "RateNow", "RateLater"},
                   {"CashRewardPanel", "WatchVideoButton", "CashBack"},
                   {"CashEarned", "CashEarnedOk", "CashEarnedOk"},
                   {"HelpPanel", nullptr, "HelpBack"},
                   {"RewardFailedPanel", "RewardFailedOk", "RewardFailedOk"},
                   {"PrivacyPolicy", "PrivacyClose", "PrivacyClose"}});
    // Requested here as well as in buildSplash(), because the menu can also be entered from a
    // level scene, with no splash just before it.
    addSceneSound(rt, "menu", {});
}

}  // namespace vr::content
