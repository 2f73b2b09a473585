/*
 * Draws a frame in a fixed order: the UI is prepared, the 3-D scene is drawn either straight into
 * the window or into a picture of its own, and the UI goes on top, stretching that picture beneath
 * it when there is one. The constructor ties the passes together with callbacks that read this
 * object's state when they run, so render() has to set the target size before it draws the scene.
 * The remaining functions read the framebuffer back and turn it into PNG, flipping the rows on the
 * way.
 */
#include "render/renderer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/runtime/log.hpp"
#include "render/ad_overlay.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"

namespace vr::render {
namespace {

// Taken pickups' values rising over where they were: swelling in, fading out,
// bold with a dark edge so they read on road and sky alike.
void drawPops(UiPass& ui, const ScenePass& scene, int width, int height) {
    if (scene.pops().empty() || scene.views().empty()) return;
    const CameraView& view = scene.views().back();  // the picture on top
    float size = 0.06f * static_cast<float>(std::min(width, height));
    for (const Pop& p : scene.pops()) {
        auto c = view.viewProj.transform4(p.at);
        if (c[3] <= 0.1f) continue;  // behind the eye
        float x = view.viewport.x + (c[0] / c[3] * 0.5f + 0.5f) * view.viewport.width;
        float y = view.viewport.y + (c[1] / c[3] * 0.5f + 0.5f) * view.viewport.height;
        // Grows from 0.6 to 1.1 of full size by age 0.15, settles back to 1 by 0.25 and then
        // holds; at age 0.075 it is 0.85.
        float swell = p.age < 0.15f ? 0.6f + 0.5f * (p.age / 0.15f) : p.age < 0.25f ? 1.1f - (p.age - 0.15f) : 1.0f;
        // Fully opaque until age 0.6, then fading to nothing at 1.
        float alpha = std::clamp((1 - p.age) / 0.4f, 0.0f, 1.0f);
        float px = size * swell;
        Rect box{x - 4 * px, y - px, 8 * px, 2 * px};
        float edge = std::max(1.5f, px * 0.06f);
        // Four dark copies, each shifted by the edge width, form the outline; the coloured text
        // must come after them to lie on top.
        for (Vec2 o : {Vec2{-edge, 0}, Vec2{edge, 0}, Vec2{0, -edge}, Vec2{0, edge}})
            ui.text(*p.label, {box.x + o.x, box.y + o.y, box.width, box.height}, px, {0.1f, 0.08f, 0.05f, 0.8f * alpha},
                    ui::TextAnchor::MiddleCenter, true);
        ui.text(*p.label, box, px, {p.color.r, p.color.g, p.color.b, alpha}, ui::TextAnchor::MiddleCenter, true);
    }
}

}  // namespace

Renderer::Renderer(Runtime& rt) : rt_(rt), fonts_(std::make_unique<FontAtlas>()), ui_(*fonts_) {
    ui_.addOverlay([this](UiPass& ui, Runtime&, int width, int height) { drawPops(ui, scene_, width, height); });
    installAdOverlay(ui_);
    // Runs inside scene_.draw, once for each camera drawn, and needs both sizes: the target's
    // pixels and the window's.
    scene_.setAfterClear([this] { ui_.occlude(targetWidth_, targetHeight_, width_, height_); });
    rt_.addSystem(this);
}

Renderer::~Renderer() { rt_.removeSystem(this); }

void Renderer::setSize(int width, int height) {
    if (width > 0 && height > 0) {
        width_ = width;
        height_ = height;
    }
}

void Renderer::setRenderScale(float scale) {
    // std::clamp would let a NaN through, so a non-finite scale is caught first and means full
    // size.
    scale_ = std::isfinite(scale) ? std::clamp(scale, kMinRenderScale, 1.0f) : 1.0f;
}

// Asks GL only when the bound framebuffer differs from the one last asked about; the starting
// value ~0 makes the first call ask. It must run while the window's framebuffer is bound, as
// render() does.
bool Renderer::windowHasDepth() {
    GLuint window = boundFramebuffer();
    if (window != depthOf_) {
        depthOf_ = window;
        GLint bits = 0;
        glGetIntegerv(GL_DEPTH_BITS, &bits);
        windowDepth_ = bits > 0;
    }
    return windowDepth_;
}

void Renderer::render() {
    int sw = scaledPixels(width_, scale_), sh = scaledPixels(height_, scale_);
    // A window without depth (the desktop's: see window.cpp) always gets the
    // scene through its own picture, copied over at full size.
    bool scaled = sw != width_ || sh != height_;
    // ensure() stands last so that no picture is made when the window can take the scene itself.
    // If it fails, the frame is drawn straight into the window at full size.
    bool through = (scaled || !windowHasDepth()) && sceneTarget_.ensure(sw, sh, true, GL_LINEAR);
    // The UI first, so the scene knows which of its pixels will be covered.
    ui_.prepare(rt_, width_, height_);
    targetWidth_ = through ? sw : width_;
    targetHeight_ = through ? sh : height_;
    if (through) {
        GLuint window = boundFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget_.framebuffer());
        scene_.draw(rt_, width_, height_, scale_);
        glBindFramebuffer(GL_FRAMEBUFFER, window);
        ui_.draw(rt_, width_, height_, sceneTarget_.texture());  // stretched under the UI
    } else {
        // Full size straight into the window: no copy.
        scene_.draw(rt_, width_, height_);
        if (sceneTarget_.framebuffer()) sceneTarget_.release();
        ui_.draw(rt_, width_, height_);
    }
    ++frames_;
}

Image Renderer::readPixels() const {
    Image img;
    img.width = width_;
    img.height = height_;
    img.rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    return img;
}

namespace {
// GL rows run bottom first; PNG rows top first.
std::vector<uint8_t> topRowFirst(const Image& img) {
    auto stride = static_cast<size_t>(img.width) * 4;
    std::vector<uint8_t> flipped(img.rgba.size());
    // With a height of 3, output rows 0, 1 and 2 come from input rows 2, 1 and 0.
    for (int y = 0; y < img.height; ++y)
        std::copy_n(img.rgba.data() + static_cast<size_t>(img.height - 1 - y) * stride, stride, flipped.data() + static_cast<size_t>(y) * stride);
    return flipped;
}
}  // namespace

bool writePng(const Image& img, const std::string& path) {
    if (img.width <= 0 || img.height <= 0) return false;
    std::vector<uint8_t> rows = topRowFirst(img);
    return stbi_write_png(path.c_str(), img.width, img.height, 4, rows.data(), img.width * 4) != 0;
}

std::string encodePng(const Image& img) {
    if (img.width <= 0 || img.height <= 0) return {};
    std::vector<uint8_t> rows = topRowFirst(img);
    std::string out;
    // The encoder hands its bytes to this callback with `out` as the context, so each piece is
    // added behind the ones before.
    auto append = [](void* to, void* data, int size) {
        static_cast<std::string*>(to)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (stbi_write_png_to_func(append, &out, img.width, img.height, 4, rows.data(), img.width * 4) == 0) return {};
    return out;
}

}  // namespace vr::render
