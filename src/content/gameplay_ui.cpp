/*
 * Builds the riding screen on one canvas and ties it to the level controller. Widgets are stored
 * in the GameManager's fields for it to use, while presses travel the other way: buttons call
 * operations by name on the controller's object. The building steps run in a fixed order, because
 * later ones use what earlier ones stored, such as gm.HUD and gm.CameraButtons. Several vectors
 * are filled by position, so the order of creation matters too. The ad countdown and the tutorial
 * hints are added when their components are passed in.
 */
#include "content/gameplay_ui.hpp"

#include <string>
#include <string_view>

#include "content/scene_glue.hpp"
#include "content/ui_builder.hpp"
#include "game/ads/time_count.hpp"
#include "game/frontend/rate_us_handler.hpp"
#include "game/levels/game_manager.hpp"
#include "game/levels/timer.hpp"
#include "game/levels/tutorial_manager.hpp"
#include "game/levels/update_score_bar.hpp"
#include "platform/input/controls.hpp"
#include "platform/ui/ui.hpp"

namespace vr::content {
namespace {

using game::GameManager;

constexpr Color kPanel{0.05f, 0.07f, 0.12f, 0.88f};
constexpr Color kDim{0, 0, 0, 0.6f};
constexpr Color kGood{0.2f, 0.65f, 0.3f, 1};
constexpr Color kControl{1, 1, 1, 0.35f};
constexpr Color kGold{1.0f, 0.8f, 0.15f, 1};
using uib::kBottom;
using uib::kBottomLeft;
using uib::kBottomRight;
using uib::kCenter;
using uib::kTop;
using uib::kTopLeft;
using uib::kTopRight;
// Touch targets stay above 44 dp on the smallest phone; the top 250 units
// are the banner's, and the panels the custom banner shows over keep its
// band across the middle free.
constexpr Vec2 kBig{420, 150};
constexpr Vec2 kIcon{150, 150};
constexpr Vec2 kToggle{210, 150};
constexpr float kTextWidth = 1000;  // fits a portrait screen
constexpr float kRowAbove = 170, kRowBelow = -170;  // rows clear of the middle band
// Offsets from the top edge, so lower rows are more negative. The two read-out rows are 80 apart,
// which leaves 8 units between boxes 72 high.
constexpr float kHudRow = -190, kHudRow2 = -270, kButtonRow = -400;

// An icon with a read-out beside it: the text left-aligned after the icon.
ui::Text& readout(SceneObject& parent, const char* box, const char* name, const char* icon, std::string text,
                  Vec2 anchor, Vec2 offset) {
    SceneObject& g = uib::group(parent, box, anchor, {300, 72}, offset);
    uib::image(g, std::string(name) + "Icon", {0, 0.5f}, {64, 64}, {32, 0}, Color::white(), icon).raycastTarget = false;
    // The text must stay a direct child of the box: hud() reaches the timer's box through the
    // text's parent, to hide icon and number together.
    ui::Text& t = uib::label(g, name, std::move(text), kCenter, {220, 72}, {40, 0}, 44);
    t.alignment = ui::TextAnchor::MiddleLeft;
    t.fontStyle = ui::FontStyle::Bold;
    return t;
}

// A round-cornered button that shows an icon instead of a word.
ui::Button& iconButton(ui::Button& b, const char* icon) {
    SceneObject& o = *b.object();
    // The label is found by name and emptied, not removed; a button without one is left as it is.
    if (SceneObject* label = o.findChild("Label")) label->get<ui::Text>()->text.clear();
    // With raycasts off, the icon does not come between the pointer and the button's own graphic.
    uib::image(o, "Icon", kCenter, {96, 96}, {}, Color::white(), icon).raycastTarget = false;
    return b;
}

SceneObject& obj(ui::Graphic& g) { return *g.object(); }

// The references shared by the building steps. It lives on the stack of buildGameplayScreen, so a
// listener that outlasts the call must not capture it; the camera listener at the end captures a
// Ref of its own instead.
struct Screen {
    Runtime& rt;
    GameplayScreen& out;
    GameManager& gm;
    SceneObject& gmObj;

    // A command button of the level controller ("Buttons" with the command),
    // locked with the others while a command runs.
    ui::Button& command(SceneObject& parent, const char* name, const char* text, const char* cmd, Vec2 anchor,
                        Vec2 size, Vec2 offset, Color color = {0.18f, 0.45f, 0.85f, 1}) {
        ui::Button& b = uib::button(parent, name, text, anchor, size, offset, color);
        uib::onClick(b, gmObj, "Buttons", std::string(cmd));
        // Membership of this list comes from command(). Buttons wired directly with uib::onClick,
        // such as the camera, steering and skip buttons, are not added to it.
        gm.Button.push_back(&b);
        return b;
    }
    // Hands the same object back, so that a widget can be built, hidden and stored in one
    // expression.
    SceneObject& hidden(SceneObject& o) {
        o.setActive(false);
        return o;
    }

    void hud(SceneObject& canvas);
    void controls(SceneObject& canvas);
    void overlays(SceneObject& canvas);
    void steeringChoice(SceneObject& countPanel);
    void panels(SceneObject& canvas);
    SceneObject& rewardPanel(SceneObject& canvas);
    SceneObject& rateUsPanel(SceneObject& canvas);
    void revive(SceneObject& canvas);
};

void Screen::hud(SceneObject& canvas) {
    SceneObject& gameplay = uib::group(canvas, "Gameplay", kCenter, uib::kReferenceScreen);
    ui::rectOf(gameplay).stretch();
    // The safe area sits on the outer group, so the HUD stretched inside it keeps within the same
    // bounds. The reference size given to both groups is replaced by the stretch.
    gameplay.add<ui::SafeArea>();
    SceneObject& hud = uib::group(gameplay, "HUD", kCenter, uib::kReferenceScreen);
    ui::rectOf(hud).stretch();
    hud.setActive(false);  // shown when the start fade ends
    gm.gameplay = &gameplay;
    gm.HUD = &hud;

    // Top left: score, time left, then the pause button; top right: coins,
    // chances, then the camera, bell and steering buttons; the level's name,
    // its progress and the rider's health across the top, under the banner.
    gm.levelno = &uib::label(hud, "LevelNo", out.title, kTop, {600, 70}, {0, kHudRow}, 44);
    gm.levelno->fontStyle = ui::FontStyle::Bold;
    gm.Gameplay_Score = &readout(hud, "ScoreBox", "GameplayScore", "icon_star", ":0", kTopLeft, {180, kHudRow});
    gm.ScoreUpdate = &uib::label(hud, "ScoreUpdate", "", kCenter, {300, 90}, {0, 220}, 60);
    hidden(*gm.ScoreUpdate->object());
    // Chances left of those the course allows, as the riding code writes it on a hit.
    const std::string chances = std::to_string(gm.TotalCollisionChances);
    // With 3 chances this reads ":3 / 3". The string is made here once, so TotalCollisionChances
    // must be set before the screen is built.
    gm.CoillisionText = &readout(hud, "ChancesBox", "CollisionText", "icon_life", ":" + chances + " / " + chances,
                                 kTopRight, {-180, kHudRow2});
    gm.Texts.push_back(&readout(hud, "CoinsBox", "CoinsText", "icon_coin", ":0", kTopRight, {-180, kHudRow}));

    SceneObject& hideText = uib::group(hud, "HideText", kTop, {160, 40}, {-320, kHudRow - 55});
    // The label ends where the bar begins in both layouts: -320 + 80 = -240 is the left edge of
    // the 480 wide bar, and -200 + 80 = -120 that of the 240 wide portrait one.
    uib::portrait(hideText, kTop, {160, 40}, {-200, kHudRow - 55});
    uib::label(hideText, "Label", "Progress", kCenter, {160, 40}, {}, 28).alignment = ui::TextAnchor::MiddleRight;
    gm.hideText = &hideText;
    ui::Image& track = uib::image(hud, "ProgressBar", kTop, {480, 18}, {0, kHudRow - 55}, {1, 1, 1, 0.3f});
    uib::portrait(*track.object(), kTop, {240, 18}, {0, kHudRow - 55});
    // The size given here does not last: the fill is stretched over the track further down, before
    // the slider takes it, so it also fits the narrower portrait track.
    SceneObject& fill = obj(uib::image(*track.object(), "Fill", {0, 0.5f}, {480, 18}, {}, {0.95f, 0.75f, 0.2f, 1}));
    uib::image(*track.object(), "FinishIcon", {1, 0.5f}, {48, 48}, {34, 0}, Color::white(), "icon_trophy")
        .raycastTarget = false;

    SceneObject& healthBox = uib::group(hud, "HealthBox", kTop, {480, 40}, {0, kHudRow - 100});
    uib::portrait(healthBox, kTop, {240, 40}, {0, kHudRow - 100});
    uib::label(healthBox, "Label", "Health", {0, 0.5f}, {160, 40}, {-90, 0}, 28).alignment =
        ui::TextAnchor::MiddleRight;
    ui::Image& health = uib::image(healthBox, "HealthBar", kCenter, {480, 22}, {}, kGood);
    // Anchors at 0 and 1 with a width delta of 0 make the bar as wide as its box, so it follows
    // the change from 480 to 240 on a portrait screen. The height stays 22.
    ui::rectOf(*health.object()).anchorMin = {0, 0.5f};
    ui::rectOf(*health.object()).anchorMax = {1, 0.5f};
    ui::rectOf(*health.object()).sizeDelta = {0, 22};
    // A Filled image is cut off at its fill amount, so health can fall without resizing the
    // rectangle; 1 is a full bar.
    health.type = ui::ImageType::Filled;
    health.setFillAmount(1);
    gm.playerHealth = &health;
    ui::rectOf(fill).stretch();
    auto* slider = track.object()->add<ui::Slider>();
    slider->interactable = false;  // a read-out, never dragged
    slider->fillRect = &fill;
    // The controller keeps both the slider component, for its value, and in slider_ the object
    // that carries it.
    gm.slider = slider;
    gm.slider_ = track.object();

    out.timer->TimerText = &readout(hud, "TimerBtn", "TimerText", "icon_clock", ":0", kTopLeft, {180, kHudRow2});
    // TimerBtn is the whole box rather than a button, so activating it brings up the clock icon
    // and the number together.
    out.timer->TimerBtn = &hidden(*out.timer->TimerText->object()->parent());

    ui::Button& inner = iconButton(uib::button(hud, "InnerViewButton", "", kTopRight, kIcon, {-95, kButtonRow}),
                                   "icon_camera");
    uib::onClick(inner, gmObj, "InnerView");
    ui::Button& outer = iconButton(uib::button(hud, "OuterViewButton", "", kTopRight, kIcon, {-95, kButtonRow}),
                                   "icon_camera");
    uib::onClick(outer, gmObj, "OuterChange");
    // The two camera buttons share one place, so one has to be hidden; the inner view button is
    // the one offered first. CameraButtons keeps them in the order inner, outer.
    hidden(*outer.object());
    gm.CameraButtons = {inner.object(), outer.object()};
    // The key table in buildGameplayScreen finds buttons and panels by these object names, so
    // renaming one here means changing it there too.
    iconButton(command(hud, "PauseButton", "", "Pause", kTopLeft, kIcon, {95, kButtonRow}), "icon_pause");
    iconButton(command(hud, "BellButton", "", "BellPress", kTopRight, kIcon, {-265, kButtonRow}), "icon_bell");
}

void Screen::controls(SceneObject& canvas) {
    // The on-screen controls: the rig's tilt binding stays off until tilt steering is applied.
    SceneObject& vpd = uib::group(canvas, "VPD-Panel", kCenter, uib::kReferenceScreen);
    ui::rectOf(vpd).stretch();
    vpd.add<ui::SafeArea>();
    vpd.add<input::TiltRig>()->setRollBindingEnabled(false);
    // Despite its name, this field holds the panel of riding controls, not a menu.
    gm.MainMeunu = &vpd;

    ui::Image& accel = uib::image(vpd, "Accelerator", kBottomRight, {240, 280}, {-170, 190}, kControl, "pedal");
    // A click is a single event, but the pedal has to know when it is held. It therefore uses
    // separate pointer down and up events, sent to the rider as OnPress and OnRelease.
    auto* pedal = accel.object()->add<ui::EventTrigger>();
    pedal->pointerDown.addOperation(out.rider, "OnPress");
    pedal->pointerUp.addOperation(out.rider, "OnRelease");
    accel.object()->add<input::DesktopKeys>()->keys = {input::Key::UpArrow, input::Key::W};
    uib::label(*accel.object(), "Label", "GO", kCenter, {240, 280}, {}, 72);

    struct Steer {
        const char* name;
        const char* arrow;
        float axis, x;
    };
    // Both buttons drive the same "Horizontal" axis, left with -1 and right with 1. Left comes
    // first, which fixes their order in gm.left_right.
    for (Steer s : {Steer{"LeftButton", "icon_arrow_left", -1, 140}, Steer{"RightButton", "icon_arrow_right", 1, 370}}) {
        ui::Image& img = uib::image(vpd, s.name, kBottomLeft, {210, 210}, {s.x, 160}, kControl, "round");
        uib::image(*img.object(), "Arrow", kCenter, {120, 120}, {}, Color::white(), s.arrow).raycastTarget = false;
        auto* emu = img.object()->add<input::ButtonEmulator>();
        emu->axis = "Horizontal";
        emu->axisValue = s.axis;
        gm.left_right.push_back(&hidden(*img.object()));
    }
    // The list goes on with the tilt label and then the buttons label, so its order is left,
    // right, tilt, buttons. The labels share one spot centred over the steering buttons: (140 +
    // 370) / 2 = 255.
    gm.left_right.push_back(&hidden(obj(uib::label(vpd, "SteerSetTilt", "TILT", kBottomLeft, {200, 60}, {255, 310}, 32)
                                        )));
    gm.left_right.push_back(
        &hidden(obj(uib::label(vpd, "SteerSetButtons", "BUTTONS", kBottomLeft, {200, 60}, {255, 310}, 32))));

    // The steering switch sits under the pause button, its two faces beside it;
    // the mark of the steering in use shows at its left.
    gm.Control1 = &hidden(obj(uib::image(vpd, "Control1", kTopLeft, {64, 64}, {50, kButtonRow - 170}, kGood,
                                         "icon_hand")));
    gm.control2 = &hidden(obj(uib::image(vpd, "Control2", kTopLeft, {64, 64}, {50, kButtonRow - 170}, kGold,
                                         "icon_tilt")));
    ui::Button& handle = uib::button(vpd, "HandleBtn", "Buttons", kTopLeft, kToggle, {410, kButtonRow - 170});
    // ChangeController1 selects the buttons and ChangeController the tilt; the steering choice
    // uses the same pair, so the two places must agree.
    uib::onClick(handle, gmObj, "ChangeController1");
    ui::Button& tilt = uib::button(vpd, "TiltBtn", "Tilt", kTopLeft, kToggle, {190, kButtonRow - 170});
    uib::onClick(tilt, gmObj, "ChangeController");
    gm.HandleBtn = &handle;
    gm.tiltBtn = &tilt;
}

void Screen::overlays(SceneObject& canvas) {
    SceneObject& count = uib::panel(canvas, "ControllerPanel", kDim, false);
    gm.Controller_Count = &uib::label(count, "ControllerCount", "3", kCenter, {300, 300}, {}, 200);
    gm.controllerPanal = &count;
    // Needs gm.HUD, which hud() has stored by now, because the button that opens the choice is
    // placed there. The choice comes after the countdown number so that it is drawn over it.
    steeringChoice(count);

    gm.fade = &uib::panel(canvas, "Fade", Color::black(), false);
    // The fade covers the whole screen, so it must not take touches meant for the controls under
    // it.
    gm.fade->get<ui::Image>()->raycastTarget = false;

    SceneObject& tutorial = uib::panel(canvas, "TutorialPanel", {0, 0, 0, 0.4f}, false);
    // The hint dims the screen while the rider goes on using the controls, so touches have to pass
    // through.
    tutorial.get<ui::Image>()->raycastTarget = false;
    gm.Tutorial = &uib::label(tutorial, "TutorialText", "", kCenter, {kTextWidth, 200}, {0, 120}, 44);
    gm.TutorialPanal = &tutorial;
    // Centred on the steering pair and a little wider: the buttons span 35 to 475, and this image
    // 15 to 495.
    gm.buttonTutorial = &hidden(obj(uib::image(canvas, "ButtonTutorial", kBottomLeft, {480, 260}, {255, 160},
                                           {1, 1, 1, 0.2f}, "hand")));
    gm.tiltTutorial = &hidden(obj(uib::image(canvas, "TiltTutorial", kCenter, {400, 400}, {}, {1, 1, 1, 0.2f}, "tilt")
                                  ));
}

// The in-play steering choice: "Steer" pauses on the countdown panel with the two
// choices over it; a choice resumes, marks the mode and runs the switch countdown.
void Screen::steeringChoice(SceneObject& countPanel) {
    // As a child of the countdown panel, the choice can be seen only while that panel is active as
    // well.
    SceneObject& choice = uib::panel(countPanel, "SteerChoice", kPanel, false);
    uib::label(choice, "Title", "STEERING", kTop, {800, 120}, {0, -250}, 72);
    struct Choice {
        const char* name;
        const char* text;
        const char* mode;
        const char* change;
        float x;
    };
    for (Choice c : {Choice{"ChooseTilt", "Tilt", "tilt", "ChangeController", -260},
                     Choice{"ChooseButtons", "Buttons", "buttons", "ChangeController1", 260}}) {
        ui::Button& b = uib::button(choice, c.name, c.text, kCenter, kBig, {c.x, -40}, kGood);
        // The handlers are added in the order close, mark the mode, change the controller. The
        // mode string is itself the name of the operation called.
        setActiveOnClick(b, choice, false);
        uib::onClick(b, gmObj, c.mode);
        uib::onClick(b, gmObj, c.change);
        // Comparing through string_view tests the characters; == on two char pointers would
        // compare addresses.
        if (std::string_view(c.mode) == "buttons") uib::onClick(b, gmObj, "Check");
    }
    // Continues the row of bell and camera at -265 and -95: steps of 170 leave 20 between icons
    // 150 wide.
    ui::Button& steer = iconButton(uib::button(*gm.HUD, "SteerButton", "", kTopRight, kIcon, {-435, kButtonRow}),
                                   "icon_steering");
    uib::onClick(steer, gmObj, "controller");
    setActiveOnClick(steer, choice, true);
}

SceneObject& Screen::rewardPanel(SceneObject& canvas) {
    SceneObject& p = uib::panel(canvas, "RewardPanel", kPanel, false);
    uib::label(p, "Title", "WELL RIDDEN!", kTop, {1000, 120}, {0, -250}, 72);
    uib::label(p, "WinLabel", "Level score", kCenter, {600, 60}, {0, 190}, 40);
    gm.winText = &uib::label(p, "WinText", ": 0", kCenter, {600, 90}, {0, 120}, 56);
    uib::image(p, "WinIcon", kCenter, {90, 90}, {-380, 120}, Color::white(), "icon_star").raycastTarget = false;
    uib::label(p, "RewardLabel", "Coins", kCenter, {600, 60}, {0, 30}, 40);
    // Score_ shows the coins, while winText above shows the level's score.
    gm.Score_ = &uib::label(p, "RewardScore", ": 0", kCenter, {600, 90}, {0, -40}, 56);
    // Built before the coin image, whose event takes this object as its target.
    SceneObject& bar = hidden(obj(uib::image(p, "ScoreBar", kCenter, {700, 30}, {0, 40}, kGold)));
    bar.add<game::UpdateScoreBar>();
    gm.ScoreBar = &bar;
    // The coin image's animation ends by starting the balance count-up.
    SceneObject& coin = hidden(obj(uib::image(p, "CoinImg", kCenter, {90, 90}, {-380, -40}, Color::white(),
                                              "icon_coin")));
    auto* ev = coin.add<ShowEvent>();
    ev->target = &bar;
    ev->operation = "ScoreBar";
    ev->delay = 0.5f;
    gm.coinImg = &coin;
    return p;
}

SceneObject& Screen::rateUsPanel(SceneObject& canvas) {
    SceneObject& p = uib::panel(canvas, "RateUsHandler", kPanel, false);
    auto* rate = p.add<game::RateUsHandler>();
    uib::label(p, "Title", "ENJOYING THE RIDE?", kTop, {kTextWidth, 120}, {0, -250}, 64);
    SceneObject& pack = uib::group(p, "StarsPack", kCenter, {1100, 160}, {0, 80});
    for (int i = 0; i < 5; ++i) {
        // Centres five stars on the panel: i = 0 gives -400, i = 2 gives 0 and i = 4 gives 400,
        // with 50 units between neighbours.
        float x = static_cast<float>(i - 2) * 200;
        ui::Button& star = iconButton(uib::button(pack, "Star" + std::to_string(i + 1), "", kCenter, {150, 150},
                                                  {x, 0}, {0.4f, 0.4f, 0.45f, 1}),
                                      "icon_star");
        // The operation receives 1 to 5, while fillStars is indexed from 0 to 4.
        uib::onClick(star, p, "fill_start", i + 1);
        // The filled stars are children of the panel, not of the pack, so hiding the pack leaves
        // them visible. Their height of 80 repeats the pack's own offset, which puts them exactly
        // over the star buttons.
        rate->fillStars.push_back(
            &hidden(obj(uib::image(p, "FillStar" + std::to_string(i + 1), kCenter, {150, 150}, {x, 80}, kGold, "star")
                         )));
        // The level controller's own star cycle, lit one by one while the panel shows.
        gm.stars.push_back(
            &hidden(obj(uib::image(p, "AnimStar" + std::to_string(i + 1), kCenter, {60, 60}, {x, 220}, kGold, "star")
                         )));
    }
    rate->starsPack = &pack;
    ui::Button& now = uib::button(p, "RateNowButton", "Rate", kCenter, kBig, {-240, -200}, kGood);
    uib::onClick(now, p, "RateUSDone");
    ui::Button& later = uib::button(p, "RateLaterButton", "Later", kCenter, kBig, {240, -200});
    uib::onClick(later, p, "Close");
    // Rate starts hidden, so at first the panel offers the stars and Later.
    rate->rateBtn = &hidden(*now.object());
    rate->BackButton = later.object();
    return p;
}

void Screen::panels(SceneObject& canvas) {
    SceneObject& pause = uib::panel(canvas, "PausePanel", kPanel, false);
    uib::label(pause, "Title", "PAUSED", kTop, {800, 120}, {0, -250}, 80);
    // Two rows of two on a landscape screen, one column on a portrait one,
    // either way clear of the custom banner's band across the middle.
    struct Cell {
        const char *name, *text, *cmd;
        Vec2 landscape, portrait;
        Color color;
    };
    constexpr Color kBlue{0.18f, 0.45f, 0.85f, 1};
    // On a landscape screen the rows lie at 170 and -170; the portrait column uses 340, 170, -170
    // and -340. Buttons are 150 high, so the nearest edges are 170 - 75 = 95 from the middle in
    // both layouts.
    for (const Cell& c : {Cell{"ResumeButton", "Resume", "Resume", {-230, kRowAbove}, {0, kRowAbove + 170}, kGood},
                          Cell{"PauseRestartButton", "Restart", "Restart", {230, kRowAbove}, {0, kRowAbove}, kBlue},
                          Cell{"PauseBikeButton", "Bicycles", "BikeSelection", {-230, kRowBelow}, {0, kRowBelow}, kBlue},
                          Cell{"PauseMenuButton", "Menu", "Menu", {230, kRowBelow}, {0, kRowBelow - 170}, kBlue}})
        uib::portrait(*command(pause, c.name, c.text, c.cmd, kCenter, kBig, c.landscape, c.color).object(), kCenter,
                      kBig, c.portrait);

    // Failure: child 4 is the tip shown from level 4 on.
    SceneObject& fail = uib::panel(canvas, "FailPanel", kPanel, false);
    // The title is child 0, followed by Restart, Menu and Skip, which makes the tip child 4.
    // Anything new on this panel has to be added after the tip, or that index shifts.
    uib::label(fail, "Title", "LEVEL FAILED", kTop, {900, 120}, {0, -250}, 80);
    uib::portrait(*command(fail, "FailRestartButton", "Restart", "Restart", kCenter, kBig, {-240, kRowAbove}, kGood)
                       .object(),
                  kCenter, kBig, {0, kRowAbove + 170});
    uib::portrait(*command(fail, "FailMenuButton", "Menu", "Menu", kCenter, kBig, {240, kRowAbove}).object(), kCenter,
                  kBig, {0, kRowAbove});
    ui::Button& skip = uib::button(fail, "FailSkipButton", "Skip level (video)", kCenter, {600, 150}, {0, kRowBelow});
    // One press runs two operations, and SkipReward is added ahead of Revive. The revive panel's
    // own button calls Revive alone.
    uib::onClick(skip, gmObj, "SkipReward");
    uib::onClick(skip, gmObj, "Revive");
    hidden(obj(uib::label(fail, "FailLateTip", "Tip: pick up clocks for more time", kBottom, {kTextWidth, 80}, {0, 120},
                          40)));

    // Level complete: child 5 is the tip shown from level 4 on; "Next" is hidden after the last level.
    SceneObject& complete = uib::panel(canvas, "LevelCompletePanel", kPanel, false);
    // The children count from 0: title, score box, Next group, Menu, Replay, tip. The score's icon
    // and number sit inside their box and so take no index of their own.
    uib::label(complete, "Title", "LEVEL COMPLETE", kTop, {1000, 120}, {0, -250}, 80);
    // The score, with its icon, under the buttons (over them on a portrait screen).
    SceneObject& score = uib::group(complete, "CompleteScoreBox", kCenter, {400, 90}, {0, kRowBelow - 170});
    uib::portrait(score, kCenter, {400, 90}, {0, kRowAbove + 170});
    uib::image(score, "ScoreIcon", {0, 0.5f}, {80, 80}, {40, 0}, Color::white(), "icon_star").raycastTarget = false;
    gm.ScoreText = &uib::label(score, "CompleteScore", "0", kCenter, {300, 90}, {50, 0}, 64);
    gm.ScoreText->alignment = ui::TextAnchor::MiddleLeft;
    SceneObject& next = uib::group(complete, "Next", kCenter, kBig, {0, kRowAbove});
    ui::Button& nextBtn = command(next, "NextButton", "Next", "Next", kCenter, kBig, {}, kGood);
    // The field holds the button inside the group, so hiding it leaves the group, and the panel's
    // child order, in place.
    gm.nextbutton = nextBtn.object();
    uib::portrait(*command(complete, "CompleteMenuButton", "Menu", "Menu", kCenter, kBig, {-240, kRowBelow}).object(),
                  kCenter, kBig, {0, kRowBelow});
    uib::portrait(
        *command(complete, "CompleteRestartButton", "Replay", "Restart", kCenter, kBig, {240, kRowBelow}).object(),
        kCenter, kBig, {0, kRowBelow - 170});
    hidden(obj(uib::label(complete, "CompleteLateTip", "Levels get longer from here: mind the clock", kBottom,
                          {kTextWidth, 80}, {0, 120}, 40)));

    // Takes index 3 in Refrence, which keeps the crash, rating and reward panels at 4, 5 and 6.
    SceneObject& unused = uib::panel(canvas, "UnusedPanel", kPanel, false);
    SceneObject& crash = uib::panel(canvas, "CrashPanel", {0.4f, 0, 0, 0.5f}, false);
    uib::label(crash, "Title", "CRASH!", kCenter, {900, 200}, {}, 120);
    SceneObject& rate = rateUsPanel(canvas);
    SceneObject& reward = rewardPanel(canvas);
    // Panels are known by position here: 0 pause, 1 failure, 2 complete, 3 unused, 4 crash, 5
    // rating, 6 reward. A new panel belongs at the end.
    gm.Refrence = {&pause, &fail, &complete, &unused, &crash, &rate, &reward};
}

void Screen::revive(SceneObject& canvas) {
    SceneObject& p = uib::panel(canvas, "RevivePanel", kPanel, false);
    // Left empty here; the controller gets the label through reviveText.
    gm.reviveText = &uib::label(p, "ReviveText", "", kTop, {kTextWidth, 160}, {0, -280}, 52);
    uib::onClick(uib::button(p, "ReviveButton", "Watch video", kCenter, kBig, {0, 90}, kGood), gmObj, "Revive");
    command(p, "ReviveRestartButton", "Restart", "Restart", kCenter, kBig, {-230, -100});
    command(p, "ReviveMenuButton", "Menu", "Menu", kCenter, kBig, {230, -100});
    gm.RevivePanal = &p;
}

}  // namespace

// The caller fills in the manager, timer, rider and title of `out` first; manager and timer are
// dereferenced without a check. The canvas and the start panel are handed back through `out`.
// Either of the last two arguments may be null, which leaves out its widgets.
void buildGameplayScreen(Runtime& rt, GameplayScreen& out, game::TimeCount* timeCount,
                         game::TutorialManager* tutorial) {
    SceneObject& canvas = uib::canvas(rt, "Canvas");
    out.canvas = &canvas;
    Screen s{rt, out, *out.manager, *out.manager->object()};
    // Has to come first: overlays() puts the steering button into gm.HUD, and the tutorial part
    // below goes through gm.CameraButtons.
    s.hud(canvas);
    s.controls(canvas);
    s.overlays(canvas);

    // A held start (levels 3 and 9): the bicycle waits behind this panel.
    SceneObject& start = uib::panel(canvas, "StartPanel", kPanel, false);
    uib::label(start, "Title", "READY?", kTop, {800, 140}, {0, -250}, 96);
    ui::Button& go = uib::button(start, "StartRideButton", "Ride!", kCenter, {520, 170}, {0, -40}, kGood);
    // The ride button calls closeRemoveads on the controller; the panel itself is closed by the
    // handler added next.
    uib::onClick(go, *s.out.manager->object(), "closeRemoveads");
    setActiveOnClick(go, start, false);
    out.startPanel = &start;

    s.panels(canvas);
    s.revive(canvas);
    // While riding, back pauses; on a panel Enter takes its main button and
    // back resumes from pause or leaves the rating for later.
    uib::keys(rt, {{"PauseButton", nullptr, "PauseButton"},
                   {"PausePanel", "ResumeButton", "ResumeButton"},
                   {"FailPanel", "FailRestartButton", nullptr},
                   {"LevelCompletePanel", "NextButton", nullptr},
                   {"RevivePanel", "ReviveButton", nullptr},
                   {"StartPanel", "StartRideButton", nullptr},
                   {"RateUsHandler", "RateNowButton", "RateLaterButton"}});

    if (timeCount) {
        SceneObject& bg = obj(uib::image(canvas, "AdTimerTextBG", kCenter, {700, 90}, {0, 260}, kDim));
        SceneObject& text = obj(uib::label(bg, "AdTimerText", "", kCenter, {700, 90}, {}, 40));
        // Hiding the background hides the text inside it, so the text stays active and needs no
        // switching of its own.
        timeCount->AdTimerTextBG = &s.hidden(bg);
        timeCount->AdTimerText = &text;
    }
    if (tutorial) {
        SceneObject& black = s.hidden(uib::panel(canvas, "BlackScreen", kDim));
        // The dimming lies over the camera button and the pedal, so it must let touches through
        // for the hints to be followed.
        black.get<ui::Image>()->raycastTarget = false;
        tutorial->BlackScreen = {&black};
        // Index 0 is the hand at the camera button and index 1 the one at the accelerator; the
        // click listener below relies on index 0.
        tutorial->HandPointer = {
            &s.hidden(obj(uib::image(canvas, "CameraHand", kTopRight, kIcon, {-95, kButtonRow - 150}, Color::white(),
                                     "icon_hand")
                           )),
            &s.hidden(obj(uib::image(canvas, "AcceleratorHand", kBottomRight, kIcon, {-330, 350}, Color::white(),
                                     "icon_hand")
                           ))};
        // The order matters: the clear image becomes Disbale[0] and stays active, the gold one
        // becomes Disbale[1] and is hidden after the loop. Neither takes touches, so the camera
        // button under them still works.
        for (auto* img : {&uib::image(canvas, "CameraButtonBlock", kTopRight, kIcon, {-95, kButtonRow}, Color::clear()),
                          &uib::image(canvas, "CameraButtonLit", kTopRight, kIcon, {-95, kButtonRow}, kGold)}) {
            img->raycastTarget = false;
            tutorial->Disbale.push_back(img->object());
        }
        s.hidden(*tutorial->Disbale[1]);
        // A camera click ends the camera hint; without the hint it must not touch the
        // time scale (an offer may have paused play).
        Ref<game::TutorialManager> tut(tutorial);
        // Both camera buttons get the listener, as either may be the one on show. It runs beside
        // the view change wired in hud() and does nothing if the tutorial manager is gone or the
        // camera hand is not active.
        for (auto& cam : s.gm.CameraButtons)
            cam->get<ui::Button>()->onClick.addListener([tut] {
                game::TutorialManager* t = tut.get();
                if (t && t->HandPointer[0]->activeSelf()) t->ClickedOnCamera();
            });
    }
}

}  // namespace vr::content
