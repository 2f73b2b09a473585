#include "render/renderer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/runtime/log.hpp"
#include "render/ad_overlay.hpp"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"

namespace vr::render {

Renderer::Renderer(Runtime& rt) : rt_(rt), fonts_(std::make_unique<FontAtlas>()), ui_(*fonts_) {
    installAdOverlay(ui_);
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
    scale_ = std::isfinite(scale) ? std::clamp(scale, kMinRenderScale, 1.0f) : 1.0f;
}

void Renderer::render() {
    int sw = scaledPixels(width_, scale_), sh = scaledPixels(height_, scale_);
    bool scaled = (sw != width_ || sh != height_) && sceneTarget_.ensure(sw, sh, true, GL_LINEAR);
    if (scaled) {
        GLuint window = boundFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget_.framebuffer());
        scene_.draw(rt_, width_, height_, scale_);
        glBindFramebuffer(GL_FRAMEBUFFER, window);
        ui_.stretch(sceneTarget_.texture(), width_, height_);
    } else {
        // Full size straight into the window: no copy.
        scene_.draw(rt_, width_, height_);
        if (sceneTarget_.framebuffer()) sceneTarget_.release();
    }
    ui_.draw(rt_, width_, height_);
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
    auto append = [](void* to, void* data, int size) {
        static_cast<std::string*>(to)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (stbi_write_png_to_func(append, &out, img.width, img.height, 4, rows.data(), img.width * 4) == 0) return {};
    return out;
}

}  // namespace vr::render
