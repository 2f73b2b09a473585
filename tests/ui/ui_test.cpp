/*
 * Builds small scenes of canvases, buttons and graphics in a Runtime and checks where clicks,
 * drags and shortcut keys end up, how rectangles are computed and in which order graphics are
 * drawn. Input goes either straight to UiSystem::clickAt or through the input service, whose
 * events arrive with the next rt.frame. Most tests run a frame after building a canvas, because it
 * takes part once it is enabled. Buttons made by the fixture append their names to one shared
 * list, so the order and number of clicks can be read from it.
 */
#include <gtest/gtest.h>

#include "platform/device/device.hpp"
#include "platform/input/input.hpp"
#include "platform/services.hpp"
#include "platform/ui/ui.hpp"

namespace vr::ui {
namespace {

// There is no scaler on the fixture's canvas, so one canvas unit is one pixel of the 1080 x 1920
// screen, and the positions in the tests can be read as pixels from the centre.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::clear();
        installServices(rt);
        device::Device::of(rt).setScreenSize(1080, 1920);
        canvas = rt.create("Canvas");
        canvas->add<Canvas>();
    }
    // The position is the offset of the button's centre from the centre of its parent. Each button
    // comes with one listener that records its name, which is why tests that count or replace
    // listeners must allow for it or remove it first.
    Button* button(const std::string& name, Vec2 pos, Vec2 size, SceneObject* parent = nullptr) {
        SceneObject* o = rt.create(name, parent ? parent : canvas);
        rectOf(*o).place({0.5f, 0.5f}, size, pos);
        auto* b = o->add<Button>();
        b->targetGraphic = o->add<Image>();
        // The name is copied into the listener, which is called long after this function's
        // argument is gone.
        b->onClick.addListener([this, name] { clicked.push_back(name); });
        return b;
    }
    Vec2 centre() const { return {540, 960}; }

    Runtime rt;
    SceneObject* canvas = nullptr;
    std::vector<std::string> clicked;
};

TEST_F(UiTest, ClickReachesTheTopmostInteractableButton) {
    Button* below = button("Below", {0, 0}, {300, 300});
    // Overlaps the other button and was created later on the same canvas, so it is drawn above it
    // and is hit first.
    Button* above = button("Above", {50, 0}, {300, 300});
    rt.frame(0.016);

    // The real path: pointer events fed to the input service, delivered in the input phase.
    input::Input::of(rt).pointerDown(centre());
    // Press and release are both queued before the frame, and one frame is enough to turn them
    // into a click.
    input::Input::of(rt).pointerUp(centre());
    rt.frame(0.016);
    EXPECT_EQ(clicked, std::vector<std::string>{"Above"});

    // Not interactable: it swallows nothing and calls nothing, the one below gets it.
    clicked.clear();
    above->interactable = false;
    // clickAt runs the hit test at once, without the input queue, and returns whether a button
    // took the click.
    EXPECT_TRUE(UiSystem::of(rt).clickAt(centre()));
    EXPECT_EQ(clicked, std::vector<std::string>{"Below"});

    // Where only the upper one lies, a non-interactable button reaches nothing.
    clicked.clear();
    // Above spans x 440 to 740 and Below 390 to 690, so x = 540 + 190 = 730 lies on the upper
    // button alone.
    EXPECT_FALSE(UiSystem::of(rt).clickAt(centre() + Vec2{190, 0}));
    EXPECT_TRUE(clicked.empty());

    // A canvas group that turns controls off works the same; one that lets rays through too.
    above->interactable = true;
    // The group sits on the button's own object, so it governs this button and not the one below.
    auto* group = above->object()->add<CanvasGroup>();
    group->interactable = false;
    clicked.clear();
    UiSystem::of(rt).clickAt(centre());
    EXPECT_EQ(clicked, std::vector<std::string>{"Below"});
    group->interactable = true;
    group->blocksRaycasts = false;
    clicked.clear();
    UiSystem::of(rt).clickAt(centre());
    EXPECT_EQ(clicked, std::vector<std::string>{"Below"});

    // An inactive button is not there at all.
    group->blocksRaycasts = true;
    // Raycasts are turned on again beforehand, so that being inactive is the one reason left for
    // the click to pass through.
    above->object()->setActive(false);
    clicked.clear();
    UiSystem::of(rt).clickAt(centre());
    EXPECT_EQ(clicked, std::vector<std::string>{"Below"});
    (void)below;
}

TEST_F(UiTest, PanelsBlockAndSortingOrderDecidesBetweenCanvases) {
    button("Button", {0, 0}, {300, 300});
    // A later canvas with a lower sorting order stays below.
    SceneObject* lowCanvas = rt.create("Low");
    // This canvas was created later and would otherwise lie on top; the lower sorting order
    // outweighs the order of creation.
    lowCanvas->add<Canvas>()->sortingOrder = -1;
    button("LowButton", {0, 0}, {300, 300}, lowCanvas);
    rt.frame(0.016);
    UiSystem::of(rt).clickAt(centre());
    EXPECT_EQ(clicked, std::vector<std::string>{"Button"});

    // A full-screen backdrop on a higher canvas (a modal dialog) blocks both.
    SceneObject* modal = rt.create("Modal");
    modal->add<Canvas>()->sortingOrder = 500;
    SceneObject* panel = rt.create("Backdrop", modal);
    rectOf(*panel).stretch();
    panel->add<Image>()->color = {0, 0, 0, 0.45f};
    rt.frame(0.016);  // a canvas takes part once it is enabled
    clicked.clear();
    // The backdrop has no button, yet its image takes the hit, so the search ends there and the
    // result is false. Its transparency makes no difference.
    EXPECT_FALSE(UiSystem::of(rt).clickAt(centre()));
    EXPECT_TRUE(clicked.empty());
    // Its own button takes clicks; its label (a raycast target) leads to the button.
    Button* ok = button("Ok", {0, 0}, {200, 60}, panel);
    SceneObject* label = rt.create("Label", ok->object());
    rectOf(*label).stretch();
    // The text covers the whole button and is hit first. The click then goes up the parents until
    // it finds a button.
    label->add<Text>()->text = "Ok";
    UiSystem::of(rt).clickAt(centre());
    EXPECT_EQ(clicked, std::vector<std::string>{"Ok"});
}

TEST_F(UiTest, ClickListenersCanBeRemovedAndAdded) {
    Button* b = button("B", {0, 0}, {300, 300});
    SceneObject* target = rt.create("Target");
    auto* anim = target->add<Animator>();
    // An operation is a call by name on a target object; here the Animator on that object answers
    // to SetTrigger with the given argument.
    b->onClick.addOperation(target, "SetTrigger", std::string("pressed"));
    uint64_t extra = b->onClick.addListener([this] { clicked.push_back("extra"); });
    // The button's own name recorder, the operation and the extra listener make 3.
    EXPECT_EQ(b->onClick.listenerCount(), 3);
    b->onClick.removeListener(extra);
    EXPECT_TRUE(b->click());
    EXPECT_EQ(clicked, std::vector<std::string>{"B"});
    EXPECT_EQ(anim->firedNames(), std::vector<std::string>{"pressed"});

    b->onClick.removeAllListeners();
    EXPECT_EQ(b->onClick.listenerCount(), 0);
    clicked.clear();
    // True means that the button accepted the click, whether or not anyone listens.
    EXPECT_TRUE(b->click());
    EXPECT_TRUE(clicked.empty());
    // Still the one trigger from the first click: removeAllListeners drops named operations as
    // well as functions.
    EXPECT_EQ(anim->fired().size(), 1u);

    // Rewiring: a listener added afterwards is the only one.
    b->onClick.addListener([this] { clicked.push_back("new"); });
    b->click();
    EXPECT_EQ(clicked, std::vector<std::string>{"new"});
}

TEST_F(UiTest, ListenersChangedDuringACallTakeEffectFromTheNext) {
    Button* b = button("B", {0, 0}, {300, 300});
    Button* other = button("Other", {0, 0}, {10, 10});
    b->onClick.removeAllListeners();
    other->onClick.removeAllListeners();
    other->onClick.addListener([this] { clicked.push_back("other"); });
    // Declared ahead of the first listener, which captures it by reference, because the id is
    // known only once the second listener has been added.
    uint64_t later = 0;
    uint64_t first = b->onClick.addListener([&] {
        clicked.push_back("first");
        b->onClick.removeListener(later);  // still called this time
        b->onClick.addListener([this] { clicked.push_back("added"); });  // not yet
        other->click();  // a call inside a call
    });
    later = b->onClick.addListener([this] { clicked.push_back("later"); });
    b->click();
    // The call works on the listeners present when it began, first and later. The nested click on
    // the other button runs to its end inside the first one, so "other" comes in between.
    EXPECT_EQ(clicked, (std::vector<std::string>{"first", "other", "later"}));
    // Removes the listener that adds another on each call, leaving the one it added during the
    // first click.
    b->onClick.removeListener(first);
    clicked.clear();
    b->click();
    EXPECT_EQ(clicked, std::vector<std::string>{"added"});
}

TEST_F(UiTest, ListenerFaultsAreGuardedAndBadWiringIsLogged) {
    Button* b = button("Play", {0, 0}, {300, 300});
    b->onClick.removeAllListeners();
    b->onClick.addListener([] { raise("empty reference"); });
    b->onClick.addOperation(rt.create("Nobody"), "Missing");
    SceneObject* gone = rt.create("Gone");
    b->onClick.addOperation(gone, "Anything");
    b->onClick.addListener([this] { clicked.push_back("after"); });
    // Destroyed while the button still refers to it. The click must notice that the target is gone
    // and not use it.
    rt.destroy(gone);
    rt.frame(0.016);
    b->click();
    // Three of the four entries fail in different ways, and the last one is still called: a fault
    // ends its own listener, not the whole call.
    EXPECT_EQ(clicked, std::vector<std::string>{"after"});
    // The messages name the object, the component and the event, so bad wiring can be found from
    // the log alone.
    EXPECT_TRUE(log::contains("Play/Button.onClick: empty reference"));
    EXPECT_TRUE(log::contains("Play/Button.onClick: Nobody has no operation Missing"));
    EXPECT_TRUE(log::contains("Play/Button.onClick: the target of Anything is gone"));
}

TEST_F(UiTest, RectsFollowAnchorsPivotAndTheScaler) {
    auto* scaler = canvas->add<CanvasScaler>();
    scaler->uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {720, 1280};
    scaler->matchWidthOrHeight = 0.5f;
    // Width gives 1080 / 720 = 1.5 and height 1920 / 1280 = 1.5. As both agree, the weight has no
    // influence here.
    EXPECT_FLOAT_EQ(canvas->get<Canvas>()->scaleFactor(), 1.5f);

    SceneObject* dialog = rt.create("Dialog", canvas);
    rectOf(*dialog).place({0.5f, 0.5f}, {640, 420});
    SceneObject* btn = rt.create("Watch", dialog);
    rectOf(*btn).place({0.5f, 0.5f}, {200, 60}, {-120, -140});
    // Canvas 720 x 1280; dialog centred; button centre at (360-120, 640-140).
    EXPECT_EQ(rectOf(*btn).canvasRect(), Rect(140, 470, 200, 60));
    // The canvas rectangle times 1.5: 140 becomes 210, 470 becomes 705, and 200 x 60 becomes 300 x
    // 90.
    EXPECT_EQ(rectOf(*btn).screenRect(), Rect(210, 705, 300, 90));

    SceneObject* fill = rt.create("Fill", dialog);
    RectTransform& f = rectOf(*fill);
    f.stretch();
    // On a stretched rectangle sizeDelta is added to the parent's size. The dialog is (40, 430,
    // 640, 420), so 20 less each way, still centred, gives (50, 440, 620, 400).
    f.sizeDelta = {-20, -20};  // 10 units of margin all round
    EXPECT_EQ(f.canvasRect(), Rect(50, 440, 620, 400));
    // A bottom-left pivot on a top-right anchor.
    SceneObject* corner = rt.create("Corner", dialog);
    RectTransform& c = rectOf(*corner);
    c.place({1, 1}, {40, 20}, {-50, -30});
    // The dialog's top right corner is (680, 850), and the offset leads to (630, 820). With this
    // pivot that point is the rectangle's lower left corner; with a centred pivot the rectangle
    // would start at (610, 810).
    c.pivot = {0, 0};
    EXPECT_EQ(c.canvasRect(), Rect(630, 820, 40, 20));
}

TEST_F(UiTest, ScalerFactors) {
    struct Case {
        ScaleMode mode;
        ScreenMatchMode match;
        // Used when matching width or height: 0 follows the width, 1 the height, and values
        // between blend the two.
        float weight;
        Vec2 reference;
        Vec2 screen;
        float want;
    };
    // The ratios of screen to reference decide. With weight 0.5 and {1080, 480} they are 1 and 4,
    // and the result is 2, their geometric mean, where a plain average would give 2.5. For {540,
    // 480} they are 2 and 4: Expand takes the smaller and Shrink the larger. A reference of zero
    // gives 1 instead of a division by zero.
    const Case cases[] = {
        {ScaleMode::ConstantPixelSize, ScreenMatchMode::MatchWidthOrHeight, 0, {800, 600}, {1080, 1920}, 1},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, {540, 960}, {1080, 1920}, 2},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 1, {1080, 960}, {1080, 1920}, 2},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0.5f, {1080, 480}, {1080, 1920}, 2},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, {540, 480}, {1080, 1920}, 2},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Shrink, 0, {540, 480}, {1080, 1920}, 4},
        {ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, {0, 0}, {1080, 1920}, 1},
    };
    for (const Case& c : cases) {
        // Not attached to any canvas: scaleFor gets the screen as an argument and works from the
        // fields alone.
        CanvasScaler s;
        s.uiScaleMode = c.mode;
        s.screenMatchMode = c.match;
        s.matchWidthOrHeight = c.weight;
        s.referenceResolution = c.reference;
        EXPECT_NEAR(s.scaleFor(c.screen), c.want, 1e-5f) << c.reference.x << "x" << c.reference.y;
    }
}

TEST_F(UiTest, FillAmountAndSliderStayInRange) {
    Image img;
    img.setFillAmount(1.7f);
    EXPECT_EQ(img.fillAmount(), 1.0f);
    img.setFillAmount(img.fillAmount() - 0.5f);
    // The amount is 0.5 before this line, so the result would be -0.1 and is held at 0.
    img.setFillAmount(img.fillAmount() - 0.6f);
    EXPECT_EQ(img.fillAmount(), 0.0f);
    img.setFillAmount(NAN);
    // NaN is not equal to anything, so this check would fail if it had been stored.
    EXPECT_EQ(img.fillAmount(), 0.0f);

    SceneObject* o = rt.create("Slider", canvas);
    rectOf(*o).place({0.5f, 0.5f}, {400, 40});
    o->add<Image>();  // the track, which takes the pointer
    auto* s = o->add<Slider>();
    SceneObject* probe = rt.create("Probe");
    auto* anim = probe->add<Animator>();
    std::vector<float> seen;
    s->onValueChanged.addListener([&](float v) { seen.push_back(v); });
    s->onValueChanged.addOperation(probe, "SetTrigger", std::string("moved"));
    s->setValue(0.25f);
    s->setValue(0.25f);  // unchanged: no call
    s->setValue(5);
    // 0.25 is heard once although it was set twice, and 5 arrives as 1, the top of the range:
    // listeners get the value after clamping.
    EXPECT_EQ(seen, (std::vector<float>{0.25f, 1}));
    EXPECT_EQ(anim->fired().size(), 2u);
    // A range set after the value still bounds what is read.
    s->maxValue = 200;
    s->setValue(150);
    s->maxValue = 100;
    // 150 was valid while the maximum was 200. Lowering the maximum bounds what value() returns
    // without another setValue.
    EXPECT_EQ(s->value(), 100);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 1);
    s->wholeNumbers = true;
    s->setValue(42.5f);
    EXPECT_EQ(s->value(), 42);  // halves to even
    // A press along the slider sets it from the pointer.
    rt.frame(0.016);
    UiSystem::of(rt).clickAt({540 + 100, 960});
    // The track is 400 wide and centred on x = 540, so it starts at 340. A press at 640 is 300 /
    // 400 = 0.75 of the way, which is 75 of 100.
    EXPECT_EQ(s->value(), 75);
}

TEST_F(UiTest, DrawListOrdersCanvasesAndCarriesGroupFades) {
    auto image = [&](const char* name, SceneObject* parent) {
        SceneObject* o = rt.create(name, parent);
        rectOf(*o).stretch();
        o->add<Image>();
        return o;
    };
    SceneObject* back = image("Back", canvas);
    SceneObject* popupHost = image("PopupHost", canvas);
    auto* nested = popupHost->add<Canvas>();
    // Takes the nested canvas out of its parent's place in the order, so PopupHost and its child
    // are sorted by their own 10.
    nested->overrideSorting = true;
    nested->sortingOrder = 10;
    image("Popup", popupHost);
    SceneObject* top = rt.create("Top");
    top->add<Canvas>()->sortingOrder = 5;
    SceneObject* faded = image("Faded", top);
    faded->add<CanvasGroup>()->alpha = 0.5f;
    image("FadedChild", faded)->get<Image>()->color = {1, 0, 0, 0.8f};
    // Created last but on the first canvas, so it is drawn right after Back and before the
    // canvases with orders 5 and 10.
    image("Front", canvas);
    rt.frame(0.016);
    std::vector<std::string> names;
    for (const auto& d : UiSystem::of(rt).drawList()) names.push_back(d.graphic->objectName());
    EXPECT_EQ(names, (std::vector<std::string>{"Back", "Front", "Faded", "FadedChild", "PopupHost", "Popup"}));
    // The child's own alpha of 0.8 times the group's 0.5 on its parent gives 0.4.
    EXPECT_FLOAT_EQ(faded->findChild("FadedChild")->get<Image>()->drawColor().a, 0.4f);
    EXPECT_EQ(UiSystem::of(rt).drawList()[0].screen, Rect(0, 0, 1080, 1920));
    (void)back;
}

// Records the type of each event it is given. It sits on an object outside any canvas, so what it
// hears does not depend on the pointer hitting it.
struct GuiProbe : Behaviour, GuiHandler {
    VR_CLASS_NO_OPS(GuiProbe)
    std::vector<GuiEventType> seen;
    void onGui(const GuiEvent& e) override { seen.push_back(e.type); }
};

TEST_F(UiTest, DragsReachTheHandlerAndEveryGuiHandler) {
    SceneObject* o = rt.create("Pad", canvas);
    rectOf(*o).place({0.5f, 0.5f}, {300, 300});
    o->add<Image>();
    auto* trig = o->add<EventTrigger>();
    std::vector<std::string> got;
    trig->pointerDown.addListener([&] { got.push_back("down"); });
    trig->drag.addListener([&] { got.push_back("drag"); });
    trig->pointerUp.addListener([&] { got.push_back("up"); });
    trig->pointerClick.addListener([&] { got.push_back("click"); });
    auto* gui = rt.create("Orbit")->add<GuiProbe>();
    rt.frame(0.016);
    input::Input& in = input::Input::of(rt);
    in.pointerDown(centre());
    in.pointerMove(centre() + Vec2{4, 0});   // below the drag threshold
    in.pointerMove(centre() + Vec2{40, 0});
    rt.frame(0.016);
    in.pointerUp(centre() + Vec2{40, 0});
    rt.frame(0.016);
    // The first move is 4 pixels and does not count as a drag for the trigger; the second does.
    // The release at x = 580 is still over the pad, which spans 390 to 690, so a click follows
    // even after a drag.
    EXPECT_EQ(got, (std::vector<std::string>{"down", "drag", "up", "click"}));
    // The probe gets both moves, as no threshold applies to it.
    EXPECT_EQ(gui->seen, (std::vector<GuiEventType>{GuiEventType::MouseDown, GuiEventType::MouseDrag,
                                                    GuiEventType::MouseDrag, GuiEventType::MouseUp}));
}

}  // namespace
}  // namespace vr::ui

namespace vr::ui {
namespace {

// A screen-filling panel with its own shortcuts, as the scene builders make them.
SceneObject* panelWithKeys(Runtime& rt, SceneObject* canvas, const char* name, Button* enter, Button* back) {
    SceneObject* p = rt.create(name, canvas);
    rectOf(*p).stretch();
    p->add<Image>();
    // A null button means that the panel has nothing to click for that key.
    auto* k = p->add<KeyShortcuts>();
    k->onEnter = enter;
    k->onBack = back;
    return p;
}

TEST_F(UiTest, ShortcutKeysClickTheButtonsOfTheTopmostPanelOnly) {
    Button* pause = button("Pause", {0, 0}, {150, 150});
    auto* own = pause->object()->add<KeyShortcuts>();
    own->onBack = pause;
    // Presses and releases with a frame after each, so the key is up again before the next press
    // and two presses in a row count as two.
    auto press = [&](input::Key k) {
        input::Input::of(rt).keyDown(k, input::KeySource::Script);
        rt.frame(0.016);
        input::Input::of(rt).keyUp(k, input::KeySource::Script);
        rt.frame(0.016);
    };
    rt.frame(0.016);
    press(input::Key::Escape);
    press(input::Key::Return);  // the pause button has no Enter
    EXPECT_EQ(clicked, std::vector<std::string>{"Pause"});

    // A panel drawn over it takes the keys; its buttons may lie inside it.
    SceneObject* panel = panelWithKeys(rt, canvas, "Panel", nullptr, nullptr);
    Button* resume = button("Resume", {0, 200}, {300, 150}, panel);
    panel->get<KeyShortcuts>()->onEnter = resume;
    panel->get<KeyShortcuts>()->onBack = resume;
    clicked.clear();
    press(input::Key::Return);
    press(input::Key::P);
    // Return clicks through onEnter and P through onBack. Both lead to Resume, and Pause hears
    // nothing.
    EXPECT_EQ(clicked, (std::vector<std::string>{"Resume", "Resume"}));

    // A full-screen panel without shortcuts over both: the keys go nowhere, as a touch would.
    SceneObject* dim = rt.create("Dim", canvas);
    rectOf(*dim).stretch();
    dim->add<Image>();
    clicked.clear();
    press(input::Key::Escape);
    EXPECT_TRUE(clicked.empty());

    // Hidden, it lets them through again; a button that is not interactable is not clicked.
    dim->setActive(false);
    resume->interactable = false;
    press(input::Key::Escape);
    // The panel on top keeps the key even though its button cannot be clicked. The key does not
    // fall through to Pause.
    EXPECT_TRUE(clicked.empty());
    panel->setActive(false);
    press(input::Key::Escape);
    EXPECT_EQ(clicked, std::vector<std::string>{"Pause"});
}

TEST_F(UiTest, PortraitPlacementsAndSafeAreasFollowTheScreen) {
    device::Device& d = device::Device::of(rt);
    SceneObject* panel = rt.create("Panel", canvas);
    rectOf(*panel).stretch();
    panel->add<Image>();
    panel->add<SafeArea>();
    SceneObject* corner = rt.create("Corner", panel);
    // The anchor is the parent's top left corner, and an offset of half the size puts the 100 x
    // 100 square flush into it.
    rectOf(*corner).place({0, 1}, {100, 100}, {50, -50});
    // A second placement that applies while the screen is upright: centred on the bottom edge and
    // 200 wide.
    rectOf(*corner).placePortrait({0.5f, 0}, {200, 100}, {0, 50});

    d.setScreenSize(1920, 1080);
    d.setSafeInsets({0, 0, 80, 0});  // a notch on the left, held landscape
    EXPECT_EQ(rectOf(*panel).screenRect(), (Rect{0, 0, 1920, 1080})) << "the panel's backdrop still fills the screen";
    // The notch moves the left edge from 0 to 80. With y pointing up, the top edge at 1080 less
    // the height of 100 gives 980.
    EXPECT_EQ(rectOf(*corner).screenRect(), (Rect{80, 980, 100, 100}));
    bool drawn = false;
    for (const auto& item : UiSystem::of(rt).drawList())
        if (item.graphic->object() == corner) drawn = true;
    EXPECT_FALSE(drawn) << "the corner has no graphic";

    d.setScreenSize(1080, 1920);  // turned: the portrait placement, the insets kept
    d.setSafeInsets({120, 60, 0, 0});
    EXPECT_EQ(d.orientation(), device::Orientation::Portrait);
    // The middle of the width is 540, less half of 200 gives 440, and the bottom inset lifts the
    // rectangle to y = 60.
    EXPECT_EQ(rectOf(*corner).screenRect(), (Rect{440, 60, 200, 100}));

    // Insets larger than the screen are cut down so a pixel of it stays.
    d.setSafeInsets({5000, 5000, -3, 0});
    Rect safe = d.safeArea();
    EXPECT_GE(safe.height, 1);
    // The left inset of -3 counts as 0; taken as it is, it would put the area outside the screen.
    EXPECT_EQ(safe.x, 0);
    EXPECT_LE(safe.yMax(), 1920);
}

}  // namespace
}  // namespace vr::ui
