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
constexpr Vec2 kBig{420, 110};
constexpr Vec2 kIcon{120, 120};

SceneObject& obj(ui::Graphic& g) { return *g.object(); }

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
        gm.Button.push_back(&b);
        return b;
    }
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
    SceneObject& hud = uib::group(gameplay, "HUD", kCenter, uib::kReferenceScreen);
    ui::rectOf(hud).stretch();
    hud.setActive(false);  // shown when the start fade ends
    gm.gameplay = &gameplay;
    gm.HUD = &hud;

    gm.levelno = &uib::label(hud, "LevelNo", "LEVEL: ", kTop, {400, 70}, {0, -255}, 44);
    SceneObject& hideText = uib::group(hud, "HideText", kTopLeft, {300, 60}, {170, -140});
    uib::label(hideText, "Label", "Progress", kCenter, {300, 60}, {}, 30);
    gm.hideText = &hideText;
    gm.Gameplay_Score = &uib::label(hud, "GameplayScore", ":0", kTopLeft, {260, 70}, {170, -60}, 44);
    gm.ScoreUpdate = &uib::label(hud, "ScoreUpdate", "", kCenter, {300, 90}, {0, 220}, 60);
    hidden(*gm.ScoreUpdate->object());
    gm.CoillisionText = &uib::label(hud, "CollisionText", "", kTopRight, {260, 60}, {-170, -140}, 36);
    gm.Texts.push_back(&uib::label(hud, "CoinsText", ":0", kTopRight, {260, 70}, {-170, -60}, 44));

    ui::Image& health = uib::image(hud, "HealthBar", kTop, {400, 24}, {0, -305}, kGood);
    health.type = ui::ImageType::Filled;
    health.setFillAmount(1);
    gm.playerHealth = &health;

    ui::Image& track = uib::image(hud, "ProgressBar", kTop, {700, 18}, {0, -340}, {1, 1, 1, 0.3f});
    SceneObject& fill = obj(uib::image(*track.object(), "Fill", {0, 0.5f}, {700, 18}, {}, {0.95f, 0.75f, 0.2f, 1})
                            );
    ui::rectOf(fill).stretch();
    auto* slider = track.object()->add<ui::Slider>();
    slider->interactable = false;  // a read-out, never dragged
    slider->fillRect = &fill;
    gm.slider = slider;
    gm.slider_ = track.object();

    SceneObject& timerBtn = uib::group(hud, "TimerBtn", kTopLeft, {260, 70}, {170, -220});
    uib::image(timerBtn, "TimerIcon", {0, 0.5f}, {60, 60}, {40, 0}, Color::white(), "icon_clock");
    out.timer->TimerText = &uib::label(timerBtn, "TimerText", ":0", kCenter, {200, 70}, {30, 0}, 44);
    out.timer->TimerBtn = &hidden(timerBtn);

    ui::Button& inner = uib::button(hud, "InnerViewButton", "View", kTopRight, kIcon, {-90, -260});
    uib::onClick(inner, gmObj, "InnerView");
    ui::Button& outer = uib::button(hud, "OuterViewButton", "View", kTopRight, kIcon, {-90, -260});
    uib::onClick(outer, gmObj, "OuterChange");
    hidden(*outer.object());
    gm.CameraButtons = {inner.object(), outer.object()};
    command(hud, "PauseButton", "II", "Pause", kTopLeft, kIcon, {90, -260});
    command(hud, "BellButton", "Bell", "BellPress", kTopRight, kIcon, {-90, -400});
}

void Screen::controls(SceneObject& canvas) {
    // The on-screen controls: the rig's tilt binding stays off until tilt steering is applied.
    SceneObject& vpd = uib::group(canvas, "VPD-Panel", kCenter, uib::kReferenceScreen);
    ui::rectOf(vpd).stretch();
    vpd.add<input::TiltRig>()->setRollBindingEnabled(false);
    gm.MainMeunu = &vpd;

    ui::Image& accel = uib::image(vpd, "Accelerator", kBottomRight, {220, 260}, {-170, 170}, kControl, "pedal");
    auto* pedal = accel.object()->add<ui::EventTrigger>();
    pedal->pointerDown.addOperation(out.rider, "OnPress");
    pedal->pointerUp.addOperation(out.rider, "OnRelease");
    accel.object()->add<input::DesktopKeys>()->keys = {input::Key::UpArrow, input::Key::W};
    uib::label(*accel.object(), "Label", "GO", kCenter, {220, 260}, {}, 72);

    struct Steer {
        const char* name;
        const char* arrow;
        float axis, x;
    };
    for (Steer s : {Steer{"LeftButton", "<", -1, 130}, Steer{"RightButton", ">", 1, 360}}) {
        ui::Image& img = uib::image(vpd, s.name, kBottomLeft, {200, 200}, {s.x, 150}, kControl, "round");
        uib::label(*img.object(), "Arrow", s.arrow, kCenter, {200, 200}, {}, 110);
        auto* emu = img.object()->add<input::ButtonEmulator>();
        emu->axis = "Horizontal";
        emu->axisValue = s.axis;
        gm.left_right.push_back(&hidden(*img.object()));
    }
    gm.left_right.push_back(&hidden(obj(uib::label(vpd, "SteerSetTilt", "TILT", kBottomLeft, {200, 60}, {245, 300}, 32)
                                        )));
    gm.left_right.push_back(
        &hidden(obj(uib::label(vpd, "SteerSetButtons", "BUTTONS", kBottomLeft, {200, 60}, {245, 300}, 32))));

    gm.Control1 = &hidden(obj(uib::image(vpd, "Control1", kTopRight, {70, 70}, {-240, -400}, kGood)));
    gm.control2 = &hidden(obj(uib::image(vpd, "Control2", kTopRight, {70, 70}, {-240, -400}, kGold)));
    ui::Button& handle = uib::button(vpd, "HandleBtn", "Buttons", kTopRight, {200, 80}, {-420, -400});
    uib::onClick(handle, gmObj, "ChangeController1");
    ui::Button& tilt = uib::button(vpd, "TiltBtn", "Tilt", kTopRight, {200, 80}, {-640, -400});
    uib::onClick(tilt, gmObj, "ChangeController");
    gm.HandleBtn = &handle;
    gm.tiltBtn = &tilt;
}

void Screen::overlays(SceneObject& canvas) {
    SceneObject& count = uib::panel(canvas, "ControllerPanel", kDim, false);
    gm.Controller_Count = &uib::label(count, "ControllerCount", "3", kCenter, {300, 300}, {}, 200);
    gm.controllerPanal = &count;
    steeringChoice(count);

    gm.fade = &uib::panel(canvas, "Fade", Color::black(), false);
    gm.fade->get<ui::Image>()->raycastTarget = false;

    SceneObject& tutorial = uib::panel(canvas, "TutorialPanel", {0, 0, 0, 0.4f}, false);
    tutorial.get<ui::Image>()->raycastTarget = false;
    gm.Tutorial = &uib::label(tutorial, "TutorialText", "", kTop, {1500, 160}, {0, -300}, 48);
    gm.TutorialPanal = &tutorial;
    gm.buttonTutorial = &hidden(obj(uib::image(canvas, "ButtonTutorial", kBottomLeft, {460, 260}, {245, 150},
                                           {1, 1, 1, 0.2f}, "hand")));
    gm.tiltTutorial = &hidden(obj(uib::image(canvas, "TiltTutorial", kCenter, {400, 400}, {}, {1, 1, 1, 0.2f}, "tilt")
                                  ));
}

// The in-play steering choice: "Steer" pauses on the countdown panel with the two
// choices over it; a choice resumes, marks the mode and runs the switch countdown.
void Screen::steeringChoice(SceneObject& countPanel) {
    SceneObject& choice = uib::panel(countPanel, "SteerChoice", kPanel, false);
    uib::label(choice, "Title", "STEERING", kTop, {800, 120}, {0, -220}, 72);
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
        setActiveOnClick(b, choice, false);
        uib::onClick(b, gmObj, c.mode);
        uib::onClick(b, gmObj, c.change);
        if (std::string_view(c.mode) == "buttons") uib::onClick(b, gmObj, "Check");
    }
    ui::Button& steer = uib::button(*gm.HUD, "SteerButton", "Steer", kTopRight, kIcon, {-90, -540});
    uib::onClick(steer, gmObj, "controller");
    setActiveOnClick(steer, choice, true);
}

SceneObject& Screen::rewardPanel(SceneObject& canvas) {
    SceneObject& p = uib::panel(canvas, "RewardPanel", kPanel, false);
    uib::label(p, "Title", "WELL RIDDEN!", kTop, {1000, 120}, {0, -160}, 72);
    gm.winText = &uib::label(p, "WinText", ": 0", kCenter, {600, 90}, {0, 120}, 56);
    gm.Score_ = &uib::label(p, "RewardScore", ": 0", kCenter, {600, 90}, {0, -40}, 56);
    SceneObject& bar = hidden(obj(uib::image(p, "ScoreBar", kCenter, {700, 30}, {0, 40}, kGold)));
    bar.add<game::UpdateScoreBar>();
    gm.ScoreBar = &bar;
    // The coin image's animation ends by starting the balance count-up.
    SceneObject& coin = hidden(obj(uib::image(p, "CoinImg", kCenter, {110, 110}, {-380, -40}, kGold, "coin")));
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
    uib::label(p, "Title", "ENJOYING THE RIDE?", kTop, {1200, 120}, {0, -160}, 64);
    SceneObject& pack = uib::group(p, "StarsPack", kCenter, {1100, 160}, {0, 80});
    for (int i = 0; i < 5; ++i) {
        float x = static_cast<float>(i - 2) * 200;
        ui::Button& star = uib::button(pack, "Star" + std::to_string(i + 1), "*", kCenter, {150, 150}, {x, 0},
                                       {0.4f, 0.4f, 0.45f, 1});
        uib::onClick(star, p, "fill_start", i + 1);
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
    rate->rateBtn = &hidden(*now.object());
    rate->BackButton = later.object();
    return p;
}

void Screen::panels(SceneObject& canvas) {
    SceneObject& pause = uib::panel(canvas, "PausePanel", kPanel, false);
    uib::label(pause, "Title", "PAUSED", kTop, {800, 120}, {0, -180}, 80);
    command(pause, "ResumeButton", "Resume", "Resume", kCenter, kBig, {0, 140}, kGood);
    command(pause, "PauseRestartButton", "Restart", "Restart", kCenter, kBig, {0, 0});
    command(pause, "PauseBikeButton", "Bicycles", "BikeSelection", kCenter, kBig, {0, -140});
    command(pause, "PauseMenuButton", "Menu", "Menu", kCenter, kBig, {0, -280});

    // Failure: child 4 is the tip shown from level 4 on.
    SceneObject& fail = uib::panel(canvas, "FailPanel", kPanel, false);
    uib::label(fail, "Title", "LEVEL FAILED", kTop, {900, 120}, {0, -180}, 80);
    command(fail, "FailRestartButton", "Restart", "Restart", kCenter, kBig, {-240, 0}, kGood);
    command(fail, "FailMenuButton", "Menu", "Menu", kCenter, kBig, {240, 0});
    ui::Button& skip = uib::button(fail, "FailSkipButton", "Skip level (video)", kCenter, {600, 110}, {0, -160});
    uib::onClick(skip, gmObj, "SkipReward");
    uib::onClick(skip, gmObj, "Revive");
    hidden(obj(uib::label(fail, "FailLateTip", "Tip: pick up clocks for more time", kBottom, {1200, 80}, {0, 140}, 40)
               ));

    // Level complete: child 5 is the tip shown from level 4 on; "Next" is hidden after the last level.
    SceneObject& complete = uib::panel(canvas, "LevelCompletePanel", kPanel, false);
    uib::label(complete, "Title", "LEVEL COMPLETE", kTop, {1000, 120}, {0, -180}, 80);
    gm.ScoreText = &uib::label(complete, "CompleteScore", "0", kCenter, {600, 90}, {0, 160}, 64);
    SceneObject& next = uib::group(complete, "Next", kCenter, kBig, {0, 20});
    ui::Button& nextBtn = command(next, "NextButton", "Next", "Next", kCenter, kBig, {}, kGood);
    gm.nextbutton = nextBtn.object();
    command(complete, "CompleteMenuButton", "Menu", "Menu", kCenter, kBig, {-240, -130});
    command(complete, "CompleteRestartButton", "Replay", "Restart", kCenter, kBig, {240, -130});
    hidden(obj(uib::label(complete, "CompleteLateTip", "Levels get longer from here: mind the clock", kBottom,
                      {1400, 80}, {0, 140}, 40)
               ));

    SceneObject& unused = uib::panel(canvas, "UnusedPanel", kPanel, false);
    SceneObject& crash = uib::panel(canvas, "CrashPanel", {0.4f, 0, 0, 0.5f}, false);
    uib::label(crash, "Title", "CRASH!", kCenter, {900, 200}, {}, 120);
    SceneObject& rate = rateUsPanel(canvas);
    SceneObject& reward = rewardPanel(canvas);
    gm.Refrence = {&pause, &fail, &complete, &unused, &crash, &rate, &reward};
}

void Screen::revive(SceneObject& canvas) {
    SceneObject& p = uib::panel(canvas, "RevivePanel", kPanel, false);
    gm.reviveText = &uib::label(p, "ReviveText", "", kTop, {1500, 120}, {0, -200}, 52);
    uib::onClick(uib::button(p, "ReviveButton", "Watch video", kCenter, kBig, {0, 60}, kGood), gmObj, "Revive");
    command(p, "ReviveRestartButton", "Restart", "Restart", kCenter, kBig, {-240, -100});
    command(p, "ReviveMenuButton", "Menu", "Menu", kCenter, kBig, {240, -100});
    gm.RevivePanal = &p;
}

}  // namespace

void buildGameplayScreen(Runtime& rt, GameplayScreen& out, game::TimeCount* timeCount,
                         game::TutorialManager* tutorial) {
    SceneObject& canvas = uib::canvas(rt, "Canvas");
    out.canvas = &canvas;
    Screen s{rt, out, *out.manager, *out.manager->object()};
    s.hud(canvas);
    s.controls(canvas);
    s.overlays(canvas);

    // A held start (levels 3 and 9): the bicycle waits behind this panel.
    SceneObject& start = uib::panel(canvas, "StartPanel", kPanel, false);
    uib::label(start, "Title", "READY?", kTop, {800, 140}, {0, -220}, 96);
    ui::Button& go = uib::button(start, "StartRideButton", "Ride!", kCenter, {520, 140}, {0, -40}, kGood);
    uib::onClick(go, *s.out.manager->object(), "closeRemoveads");
    setActiveOnClick(go, start, false);
    out.startPanel = &start;

    s.panels(canvas);
    s.revive(canvas);

    if (timeCount) {
        SceneObject& bg = obj(uib::image(canvas, "AdTimerTextBG", kTop, {700, 90}, {0, -260}, kDim));
        SceneObject& text = obj(uib::label(bg, "AdTimerText", "", kCenter, {700, 90}, {}, 40));
        timeCount->AdTimerTextBG = &s.hidden(bg);
        timeCount->AdTimerText = &text;
    }
    if (tutorial) {
        SceneObject& black = s.hidden(uib::panel(canvas, "BlackScreen", kDim));
        black.get<ui::Image>()->raycastTarget = false;
        tutorial->BlackScreen = {&black};
        tutorial->HandPointer = {
            &s.hidden(obj(uib::image(canvas, "CameraHand", kTopRight, kIcon, {-200, -300}, Color::white(), "hand")
                           )),
            &s.hidden(obj(uib::image(canvas, "AcceleratorHand", kBottomRight, kIcon, {-300, 330}, Color::white(), "hand")
                           ))};
        for (auto* img : {&uib::image(canvas, "CameraButtonBlock", kTopRight, kIcon, {-90, -260}, Color::clear()),
                          &uib::image(canvas, "CameraButtonLit", kTopRight, kIcon, {-90, -260}, kGold)}) {
            img->raycastTarget = false;
            tutorial->Disbale.push_back(img->object());
        }
        s.hidden(*tutorial->Disbale[1]);
        // A camera click ends the camera hint; without the hint it must not touch the
        // time scale (an offer may have paused play).
        Ref<game::TutorialManager> tut(tutorial);
        for (auto& cam : s.gm.CameraButtons)
            cam->get<ui::Button>()->onClick.addListener([tut] {
                game::TutorialManager* t = tut.get();
                if (t && t->HandPointer[0]->activeSelf()) t->ClickedOnCamera();
            });
    }
}

}  // namespace vr::content
