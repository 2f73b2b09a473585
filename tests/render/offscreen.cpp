/*
 * Draws scenes into a hidden window and turns the result into colours that tests can compare. The
 * window, or the reason there is none, is static and settled once; each test then builds a runtime
 * with its services and scenes, and after that a renderer on top of it. A test loads a scene, may
 * run it on undrawn, and shoots a Picture, whose lookups and colour predicates do the judging. The
 * helpers at the end tie the UI model's rectangles to the pixels of such a picture.
 */
#include "offscreen.hpp"

#include <algorithm>
#include <filesystem>
#include <set>

namespace vr::render::testing {

Window* OffscreenTest::window_ = nullptr;
std::string OffscreenTest::skipReason_;

Rgb Picture::at(int x, int y) const {
    // Coordinates outside the picture read the nearest edge pixel, so the picture must have at
    // least one pixel.
    x = std::clamp(x, 0, img.width - 1);
    y = std::clamp(y, 0, img.height - 1);
    const uint8_t* p = img.px(x, y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

Rgb Picture::mean(Rect r) const {
    // Edges are cut to whole pixels and the far edge is exclusive: x 2.5 with width 4 covers
    // columns 2 to 5.
    int x0 = std::max(0, static_cast<int>(r.x)), y0 = std::max(0, static_cast<int>(r.y));
    int x1 = std::min(img.width, static_cast<int>(r.xMax())), y1 = std::min(img.height, static_cast<int>(r.yMax()));
    double s[3] = {0, 0, 0};
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Rgb c = at(x, y);
            s[0] += c.r;
            s[1] += c.g;
            s[2] += c.b;
            ++n;
        }
    // A rectangle wholly outside the picture gives black, which a caller can't tell from a black
    // area.
    if (!n) return {0, 0, 0};
    return {static_cast<float>(s[0] / n), static_cast<float>(s[1] / n), static_cast<float>(s[2] / n)};
}

// Takes two corners, not a size: (0.25, 0.5, 0.5, 1) on 640x360 becomes x 160, y 180, 160 wide and
// 180 high.
Rgb Picture::meanFrac(float x0, float y0, float x1, float y1) const {
    float w = static_cast<float>(img.width), h = static_cast<float>(img.height);
    return mean({x0 * w, y0 * h, (x1 - x0) * w, (y1 - y0) * h});
}

int Picture::distinctColours() const {
    std::set<int> seen;
    // Alpha is skipped, and the top four bits of each channel form one key: bytes 0x12, 0x34, 0x56
    // give 0x135.
    for (size_t i = 0; i + 3 < img.rgba.size(); i += 4)
        seen.insert((img.rgba[i] >> 4) << 8 | (img.rgba[i + 1] >> 4) << 4 | (img.rgba[i + 2] >> 4));
    return static_cast<int>(seen.size());
}

void Picture::save(const std::string& name) const {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "veloroad-render-tests";
    std::filesystem::create_directories(dir);
    writePng(img, (dir / (name + ".png")).string());
}

// White fails here because blue must lead red by more than 0.1.
bool isSkyBlue(Rgb c) { return c.b > 0.55f && c.b > c.r + 0.1f && c.b >= c.g; }
// Only the spread around the mean counts, so black and white pass as well.
bool isGreyish(Rgb c, float tol) {
    float m = (c.r + c.g + c.b) / 3;
    return std::fabs(c.r - m) < tol && std::fabs(c.g - m) < tol && std::fabs(c.b - m) < tol;
}
float brightness(Rgb c) { return (c.r + c.g + c.b) / 3; }

void OffscreenTest::SetUpTestSuite() {
    // A later suite reuses the window or the recorded failure instead of trying to open one again.
    if (window_ || !skipReason_.empty()) return;
    std::string error;
    window_ = Window::open(WindowConfig::offscreenOf(kWidth, kHeight), error).release();
    // The fixed prefix keeps the reason non-empty even when `error` is empty, which the guard
    // above relies on.
    if (!window_) skipReason_ = "no offscreen GL ES 3 context here: " + error;
}

void OffscreenTest::SetUp() {
    // The skip returns from this function only; a derived SetUp must check IsSkipped() before it
    // uses rt_, which is still null.
    if (!window_) GTEST_SKIP() << skipReason_;
    rt_ = std::make_unique<Runtime>();
    installServices(*rt_);
    content::registerScenes(*rt_);
    // The device gets the same size as the renderer, so UI rectangles and picture pixels share one
    // scale.
    device::Device::of(*rt_).setScreenSize(kWidth, kHeight);
    device::Device::of(*rt_).setDpi(160);  // as the desktop window sets it
    renderer_ = std::make_unique<Renderer>(*rt_);
    renderer_->setSize(kWidth, kHeight);
    ASSERT_TRUE(renderer_->ok());
}

void OffscreenTest::TearDown() {
    // The renderer was built on a reference to the runtime, so it goes first.
    renderer_.reset();
    rt_.reset();
}

bool OffscreenTest::load(const std::string& scene, int frames) {
    if (rt_->sceneIndexOf(scene) < 0) return false;
    rt_->loadScene(scene);
    rt_->runFrames(frames);
    return true;
}

bool OffscreenTest::fastForward(double seconds, const std::function<bool()>& until, double fps) {
    // The renderer is taken out of the frame loop and put back afterwards, or later shots would
    // not be drawn. Without `until` the full time runs, 2 s at 50 fps being 100 frames, and the
    // result is false.
    rt_->removeSystem(renderer_.get());
    bool held = false;
    for (int i = 0; i < static_cast<int>(seconds * fps) && !held; ++i) {
        rt_->frame(1.0 / fps);
        held = until && until();
    }
    rt_->addSystem(renderer_.get());
    return held;
}

Picture OffscreenTest::shoot() {
    rt_->frame(1.0 / 60.0);  // draws through the renderer at frame step 8
    return {renderer_->readPixels()};
}

}  // namespace vr::render::testing

#include "platform/ui/ui.hpp"

namespace vr::render::testing {

Rect screenRectOf(Runtime& rt, const std::string& objectName) {
    SceneObject* o = rt.find(objectName);
    // A missing object gives an empty rectangle, which rectangleDrawnAt rejects as too small.
    if (!o) return {};
    ui::RectTransform* r = o->get<ui::RectTransform>();
    return r ? r->screenRect() : Rect{};
}

::testing::AssertionResult rectangleDrawnAt(const Picture& p, Rect r, float inset) {
    // The inner strips reach two insets in from each edge, so anything smaller would make opposite
    // strips overlap.
    if (r.width < 4 * inset || r.height < 4 * inset) return ::testing::AssertionFailure() << "rectangle too small to test";
    float cx = r.center().x, cy = r.center().y, s = inset;
    // Short strips along the middle of each edge, inside and outside.
    Rect in[4] = {{cx - 10, r.y + s, 20, s}, {cx - 10, r.yMax() - 2 * s, 20, s}, {r.x + s, cy - 5, s, 10}, {r.xMax() - 2 * s, cy - 5, s, 10}};
    // Strips start one inset away from the edge: with inset 4 and a left edge at 100, columns 104
    // to 107 are compared with 92 to 95, leaving out the blended pixels between.
    Rect out[4] = {{cx - 10, r.y - 2 * s, 20, s}, {cx - 10, r.yMax() + s, 20, s}, {r.x - 2 * s, cy - 5, s, 10}, {r.xMax() + s, cy - 5, s, 10}};
    auto dist = [](Rgb a, Rgb b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); };
    Rgb ref = p.mean(in[0]);
    const char* edge[4] = {"bottom", "top", "left", "right"};
    for (int i = 0; i < 4; ++i) {
        Rgb a = p.mean(in[i]);
        if (dist(a, ref) > 0.15f)
            return ::testing::AssertionFailure() << "the " << edge[i] << " edge inside differs from the bottom edge inside";
        // A strip past the border would be clipped or read as black, so that edge is checked only
        // on its inside.
        bool offScreen = out[i].x < 0 || out[i].y < 0 || out[i].xMax() > static_cast<float>(p.img.width) ||
                         out[i].yMax() > static_cast<float>(p.img.height);
        if (!offScreen && dist(p.mean(out[i]), a) < 0.12f)
            return ::testing::AssertionFailure() << "no edge at the " << edge[i] << ": inside and outside look alike";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace vr::render::testing
