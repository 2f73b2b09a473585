/*
 * Feeds hand-built SDL events to the SdlInput bridge and checks what the game's input layer then
 * reports. The fixture turns a key, click or mouse move into an event and hands it to
 * bridge.handle; the tests run a frame with rt.frame before they read the result from the shared
 * Input. Covering, Back and pointer filtering go through callbacks the tests set on the bridge.
 * Covering and mouse tilt also need a call to bridge.update, since no event announces that an ad
 * has come up or a binding has been switched off.
 */
#include <gtest/gtest.h>

#include "platform/input/controls.hpp"
#include "platform/input/input.hpp"
#include "platform/services.hpp"
#include "render/sdl_input.hpp"

namespace vr::render {
namespace {

class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override { installServices(rt); }
    void key(SDL_Scancode sc, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = sc;
        bridge.handle(e, 640, 360, 1280, 720);
    }
    void mouse(int x, int y, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        bridge.handle(e, 640, 360, 1280, 720);
    }
    void move(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        bridge.handle(e, 640, 360, 1280, 720);
    }
    // Must stay above the two members below: both are built from it, and members are initialised
    // in the order they are declared.
    Runtime rt;
    input::Input& in = input::Input::of(rt);
    SdlInput bridge{rt};
};

TEST_F(SdlInputTest, KeysMapToTheInputLayersKeys) {
    key(SDL_SCANCODE_SPACE, true);
    key(SDL_SCANCODE_2, true);
    key(SDL_SCANCODE_RSHIFT, true);
    rt.frame(1.0 / 60);
    EXPECT_TRUE(in.getKeyDown(input::Key::Space));
    EXPECT_TRUE(in.getKey(input::Key::Alpha2));
    EXPECT_TRUE(in.getKey(input::Key::RightShift));
    key(SDL_SCANCODE_SPACE, false);
    rt.frame(1.0 / 60);
    EXPECT_FALSE(in.getKey(input::Key::Space));
    // A scancode without a counterpart in the input layer gives nullopt, so the caller can tell it
    // from a real key.
    EXPECT_EQ(SdlInput::keyFor(SDL_SCANCODE_F11), std::nullopt);
    // Alpha2 and right shift are still down here, as only Space had its release sent.
    bridge.releaseAll();
    rt.frame(1.0 / 60);
    EXPECT_FALSE(in.getKey(input::Key::Alpha2)) << "focus lost lets go of every held key";
}

TEST_F(SdlInputTest, BehindAFullScreenAdNoKeyReachesTheGameAndBackGoesToTheAd) {
    bool ad = false;
    int backs = 0;
    // Both callbacks capture by reference, so flipping ad below changes the answer without setting
    // them again.
    bridge.covered = [&] { return ad; };
    bridge.onBack = [&] { ++backs; };
    key(SDL_SCANCODE_SPACE, true);
    bridge.update(640);
    rt.frame(1.0 / 60);
    ASSERT_TRUE(in.getKey(input::Key::Space));

    ad = true;
    bridge.update(640);  // what was held is let go when the ad comes up
    key(SDL_SCANCODE_X, true);
    key(SDL_SCANCODE_SPACE, false);
    key(SDL_SCANCODE_ESCAPE, true);
    rt.frame(1.0 / 60);
    EXPECT_FALSE(in.getKey(input::Key::Space));
    EXPECT_FALSE(in.getKey(input::Key::X));
    EXPECT_FALSE(in.getKey(input::Key::Escape));
    EXPECT_EQ(backs, 1);

    ad = false;
    bridge.update(640);
    // X went down under the ad and was never released. That this press still counts as a new one
    // shows the hidden press left no held state behind.
    key(SDL_SCANCODE_X, true);
    rt.frame(1.0 / 60);
    EXPECT_TRUE(in.getKeyDown(input::Key::X)) << "the game has its keys again";
    EXPECT_EQ(backs, 1);
}

TEST_F(SdlInputTest, TheMouseIsPointerZeroInFramebufferPixelsFromTheLowerLeft) {
    // 60 points from the top is 300 from the bottom, so y becomes 600 pixels, and x goes from 100
    // to 200.
    mouse(100, 60, true);
    rt.frame(1.0 / 60);
    ASSERT_EQ(in.pointerEvents().size(), 1u);
    // A window of 640x360 points over 1280x720 pixels: doubled and flipped.
    EXPECT_EQ(in.pointerEvents()[0].position, Vec2(200, 600));
    EXPECT_TRUE(in.getMouseButton(0));
    mouse(100, 60, false);
    rt.frame(1.0 / 60);
    EXPECT_FALSE(in.getMouseButton(0));
}

TEST_F(SdlInputTest, AFilterTakesPressesAndTheirReleasesButNotEarlierPresses) {
    mouse(10, 10, true);  // held before the card came up
    bool card = true;
    int taken = 0;
    // While the card is up each call raises taken and returns true. A count still at 0 after the
    // first release therefore shows the filter was not asked about it.
    bridge.pointerFilter = [&](Vec2, bool) { return card && ++taken; };
    rt.frame(1.0 / 60);
    mouse(10, 10, false);  // that press's release still reaches the game
    rt.frame(1.0 / 60);
    EXPECT_FALSE(in.getMouseButton(0));
    EXPECT_EQ(taken, 0);
    mouse(20, 20, true);
    rt.frame(1.0 / 60);
    EXPECT_FALSE(in.getMouseButton(0)) << "the card took the press";
    card = false;
    // The release must go the way of its press, or the game would get the end of a touch it never
    // saw begin.
    mouse(20, 20, false);  // and its release, though the card has gone
    rt.frame(1.0 / 60);
    EXPECT_TRUE(in.pointerEvents().empty());
    EXPECT_EQ(taken, 1);
}

TEST_F(SdlInputTest, TheMouseTiltsOnlyWhileATiltRigsBindingIsOn) {
    if (bridge.hasAccelerometer()) GTEST_SKIP() << "this machine has an accelerometer";
    auto* rig = rt.create("rig")->add<input::TiltRig>();
    rt.frame(1.0 / 60);
    // 480 of 640 points is 0.75 of the width; stretched to the range -1 to 1 that is 0.75 * 2 - 1
    // = 0.5, the roll expected below.
    move(480, 100);  // three quarters across
    bridge.update(640);
    EXPECT_NEAR(in.deviceRoll(), 0.5f, 1e-4f);
    rig->DisableRollBinding();
    // No mouse move comes in between: the update alone must bring the roll back to zero.
    bridge.update(640);
    EXPECT_EQ(in.deviceRoll(), 0);
}

}  // namespace
}  // namespace vr::render
