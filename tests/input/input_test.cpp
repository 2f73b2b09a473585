/*
 * Checks how keys, on-screen buttons, tilt and touches become the state that game code reads from
 * Input. Key and pointer events are queued and take effect in the next frame's input phase, so
 * those tests call frame() between an event and its check. Button and tilt contributions to an
 * axis are read at once, without a frame. Where several sources feed one key or axis, the tests
 * fix how they combine.
 */
#include <gtest/gtest.h>

#include "platform/input/controls.hpp"
#include "platform/input/input.hpp"
#include "platform/services.hpp"
#include "platform/ui/ui.hpp"

namespace vr::input {
namespace {

class InputTest : public ::testing::Test {
protected:
    // The services must be installed on the runtime before Input is looked up there.
    void SetUp() override {
        installServices(rt);
        in = &Input::of(rt);
    }
    void frame() { rt.frame(1.0 / 60.0); }
    Runtime rt;
    Input* in = nullptr;
};

TEST_F(InputTest, AnEmulatedKeyReadsAsPressedInExactlyOneFrame) {
    SceneObject* o = rt.create("Jump");
    auto* emu = o->add<ButtonEmulator>();
    emu->key = Key::Space;
    frame();
    emu->press();
    EXPECT_FALSE(in->getKeyDown(Key::Space));  // not before the next input phase
    // Frame 0 sees the press, frame 1 just the hold, frame 2 the release, and frame 3 nothing.
    // Each vector below holds one of these states across the four frames.
    std::vector<bool> down, held, up;
    for (int i = 0; i < 4; ++i) {
        if (i == 2) emu->release();
        frame();
        down.push_back(in->getKeyDown(Key::Space));
        held.push_back(in->getKey(Key::Space));
        up.push_back(in->getKeyUp(Key::Space));
    }
    EXPECT_EQ(down, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(held, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(up, (std::vector<bool>{false, false, true, false}));

    // A tap inside one frame still counts once; a second source holding the
    // key keeps it held, and no new press is seen while it stays held.
    in->keyDown(Key::C);
    // Both events fall into one input phase: the press is still reported, but the key no longer
    // counts as held.
    in->keyUp(Key::C);
    frame();
    EXPECT_TRUE(in->getKeyDown(Key::C));
    EXPECT_FALSE(in->getKey(Key::C));
    in->keyDown(Key::F, KeySource::Keyboard);
    frame();
    // The second source takes the key before the first lets go, so at least one holds it
    // throughout and neither a press nor a release is seen.
    in->keyDown(Key::F, KeySource::Script);
    in->keyUp(Key::F, KeySource::Keyboard);
    frame();
    EXPECT_FALSE(in->getKeyDown(Key::F));
    EXPECT_FALSE(in->getKeyUp(Key::F));
    EXPECT_TRUE(in->getKey(Key::F));
}

TEST_F(InputTest, TiltRollIsIgnoredWhileTheBindingIsOff) {
    auto* rig = rt.create("Rig")->add<TiltRig>();
    frame();
    in->setDeviceRoll(0.6f);
    rig->setRollBindingEnabled(false);
    frame();
    EXPECT_EQ(in->getAxis("Horizontal"), 0);
    // Runs the operation by its name, as text; the result tells whether it was carried out.
    EXPECT_TRUE(rig->runOperation("EnableRollBinding"));
    frame();
    EXPECT_FLOAT_EQ(in->getAxis("Horizontal"), 0.6f);
    // 0.6 times 3 is 1.8, which is limited to 1. No frame runs in between, so the sensitivity is
    // applied when the axis is read.
    rig->sensitivity = 3;
    EXPECT_FLOAT_EQ(in->getAxis("Horizontal"), 1.0f);  // clamped
    rig->object()->setActive(false);
    EXPECT_EQ(in->getAxis("Horizontal"), 0);
    rig->object()->setActive(true);
    // The rig is active again and would give 1, so the 0 below comes from the binding alone.
    rig->DisableRollBinding();
    EXPECT_EQ(in->getAxis("Horizontal"), 0);
}

TEST_F(InputTest, AxesTakeTheStrongestSource) {
    auto* left = rt.create("Left")->add<ButtonEmulator>();
    left->axis = "Horizontal";
    left->axisValue = -1;
    auto* right = rt.create("Right")->add<ButtonEmulator>();
    right->axis = "Horizontal";
    right->axisValue = 1;
    frame();
    EXPECT_EQ(in->getAxis("Horizontal"), 0);  // enabled buttons make their axis's entry, at nothing held
    left->press();
    EXPECT_EQ(in->getAxis("Horizontal"), -1);
    right->press();
    EXPECT_EQ(in->getAxis("Horizontal"), 0);  // both held cancel out
    right->object()->setActive(false);         // a hidden button lets go
    EXPECT_EQ(in->getAxis("Horizontal"), -1);
    left->release();

    // The keyboard moves like a stick: 3 per second, snapping through 0 on reversal.
    in->keyDown(Key::D);
    // Ten frames of 1/60 s at 3 per second give 0.5, while the raw axis is at 1 from the key
    // alone.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_NEAR(in->getAxis("Horizontal"), 0.5f, 1e-4f);
    EXPECT_EQ(in->getAxisRaw("Horizontal"), 1);
    in->keyUp(Key::D);
    in->keyDown(Key::LeftArrow);
    // The reversal drops the 0.5 to 0 first and then moves one frame's worth, 3/60, to -0.05.
    // Without the snap it would still read 0.45.
    frame();
    EXPECT_NEAR(in->getAxis("Horizontal"), -0.05f, 1e-4f);
    // The left arrow is still held at -0.05; the set value wins because it is larger in size.
    in->setAxis("Horizontal", 0.9f);
    EXPECT_FLOAT_EQ(in->getAxis("Horizontal"), 0.9f);
    in->setAxis("Vertical", 0.5f);
    EXPECT_FLOAT_EQ(in->getAxis("Vertical"), 0.5f);
}

TEST_F(InputTest, DesktopKeysPressTheirOnScreenControl) {
    SceneObject* pedal = rt.create("Accelerator");
    auto* trig = pedal->add<ui::EventTrigger>();
    int downs = 0, ups = 0;
    trig->pointerDown.addListener([&] { ++downs; });
    trig->pointerUp.addListener([&] { ++ups; });
    // Both keys drive one control: it goes down with the first key and up when the last is
    // released, so overlapping keys make a single press.
    pedal->add<DesktopKeys>()->keys = {Key::W, Key::UpArrow};
    frame();
    in->keyDown(Key::W);
    frame();
    in->keyDown(Key::UpArrow);
    frame();
    in->keyUp(Key::W);
    frame();
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 0);
    in->keyUp(Key::UpArrow);
    frame();
    EXPECT_EQ(ups, 1);
}

TEST_F(InputTest, TouchesOnAMobilePlatform) {
    in->setMobilePlatform(true);
    in->pointerDown({100, 200}, 0);
    frame();
    ASSERT_EQ(in->touchCount(), 1);
    EXPECT_EQ(in->getTouch(0).phase, TouchPhase::Began);
    // The first finger also acts as mouse button 0, so code that reads the mouse works with
    // touches.
    EXPECT_TRUE(in->getMouseButtonDown(0));
    in->pointerMove({130, 190}, 0);
    frame();
    EXPECT_EQ(in->getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in->getTouch(0).deltaPosition, Vec2(30, -10));
    // The mouse axis is a tenth of the movement in pixels: 30 gives 3.
    EXPECT_FLOAT_EQ(in->getAxis("Mouse X"), 3);
    in->pointerUp({130, 190}, 0);
    frame();
    // An ended touch stays listed for one frame so that its end can be read. After that the count
    // is 0, and asking for index 0 throws.
    EXPECT_EQ(in->getTouch(0).phase, TouchPhase::Ended);
    frame();
    EXPECT_EQ(in->touchCount(), 0);
    EXPECT_THROW(in->getTouch(0), RuntimeError);
}

TEST(Keys, NamesParseBothWays) {
    const std::pair<const char*, Key> cases[] = {
        {"Space", Key::Space}, {"2", Key::Alpha2},       {"Alpha2", Key::Alpha2}, {"n", Key::N},
        {"N", Key::N},         {"RightShift", Key::RightShift}, {"Left", Key::LeftArrow},
        {"UpArrow", Key::UpArrow},
    };
    // Digits work with or without the Alpha prefix, letters in either case, and arrows with or
    // without the Arrow suffix.
    for (const auto& [name, key] : cases) EXPECT_EQ(parseKey(name), key) << name;
    // A failed parse gives an empty result, not a default key.
    for (const char* bad : {"", "Spacebar", "22", "Alpha", "F1"}) EXPECT_FALSE(parseKey(bad)) << bad;
    for (Key k : {Key::Space, Key::Alpha2, Key::N, Key::RightShift, Key::C}) EXPECT_EQ(parseKey(keyName(k)), k);
}

}  // namespace
}  // namespace vr::input
