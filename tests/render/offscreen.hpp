#pragma once
// Offscreen rendering for the screenshot tests: one EGL pbuffer window (SDL's
// offscreen driver on Mesa) shared by a suite, a fresh runtime per test, and
// helpers that read colours out of the picture.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "content/scene_table.hpp"
#include "platform/device/device.hpp"
#include "platform/services.hpp"
#include "render/renderer.hpp"
#include "render/window.hpp"

namespace vr::render::testing {

struct Rgb {
    float r, g, b;
};

// The picture, with lookups by fractions of its size from the lower left.
struct Picture {
    Image img;
    Rgb at(int x, int y) const;
    // Mean colour over a rectangle in pixels (lower-left origin).
    Rgb mean(Rect r) const;
    Rgb meanFrac(float x0, float y0, float x1, float y1) const;
    // Distinct colours over the whole picture (quantised to 4 bits a channel).
    int distinctColours() const;
    void save(const std::string& name) const;  // into the test output folder, for a look
};

bool isSkyBlue(Rgb c);
bool isGreyish(Rgb c, float tolerance = 0.08f);
float brightness(Rgb c);

class OffscreenTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 640, kHeight = 360;
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Loads a scene by name (false when it does not exist) and runs frames.
    bool load(const std::string& scene, int frames = 2);
    Picture shoot();
    // Runs frames without drawing them (fast), until `until` holds or the time is up; whether it held.
    bool fastForward(double seconds, const std::function<bool()>& until = {}, double fps = 50);

    // One GL context for the whole test program, never torn down: closing
    // the last offscreen window makes Mesa leak on its way out.
    static Window* window_;
    static std::string skipReason_;
    std::unique_ptr<Runtime> rt_;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace vr::render::testing

namespace vr::render::testing {

// The rectangle a UI element covers on screen, from the UI model.
Rect screenRectOf(Runtime& rt, const std::string& objectName);
// True when the four edges just inside `r` agree with each other and differ
// from the picture just outside: a drawn rectangle sits exactly there.
::testing::AssertionResult rectangleDrawnAt(const Picture& p, Rect r, float inset = 4);

}  // namespace vr::render::testing
