#pragma once
// The renderer: a runtime system that draws the scene and the UI at frame
// step 8 into the current GL framebuffer, and reads the picture back.
#include <memory>

#include "platform/runtime/runtime.hpp"
#include "render/font.hpp"
#include "render/gl.hpp"
#include "render/scene_pass.hpp"
#include "render/texture_gen.hpp"
#include "render/ui_pass.hpp"

namespace vr::render {

// The lowest render scale: below half, the stretched picture turns to mush.
inline constexpr float kMinRenderScale = 0.5f;

class Renderer : public System {
public:
    // Needs a current GL ES 3 context; adds itself to the runtime's systems.
    explicit Renderer(Runtime& rt);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool ok() const { return scene_.ok() && ui_.ok(); }
    // The framebuffer's size in pixels; the window keeps it current.
    void setSize(int width, int height);
    int width() const { return width_; }
    int height() const { return height_; }
    // The 3-D scene's resolution against the framebuffer's, in [0.5, 1]: below
    // 1 the scene is drawn into a smaller picture and stretched over the
    // window with linear filtering; the UI is always drawn at full size.
    void setRenderScale(float scale);
    float renderScale() const { return scale_; }

    void render() override;  // draws one frame
    uint64_t framesDrawn() const { return frames_; }

    // The picture in the framebuffer now, rows bottom first.
    Image readPixels() const;

    ScenePass& scene() { return scene_; }
    UiPass& ui() { return ui_; }
    FontAtlas& fonts() { return *fonts_; }

private:
    Runtime& rt_;
    std::unique_ptr<FontAtlas> fonts_;
    ScenePass scene_;
    UiPass ui_;
    int width_ = 1, height_ = 1;
    float scale_ = 1;
    int targetWidth_ = 1, targetHeight_ = 1;  // what the scene is drawn into this frame
    RenderTarget sceneTarget_;
    uint64_t frames_ = 0;
    bool windowHasDepth();  // the framebuffer drawn into has a depth buffer
    GLuint depthOf_ = ~0u;  // the framebuffer windowDepth_ was asked of
    bool windowDepth_ = true;
};

// Writes an image as PNG (top row first in the file); false when it cannot.
bool writePng(const Image& img, const std::string& path);
// The same PNG in memory; empty when it cannot be made.
std::string encodePng(const Image& img);

}  // namespace vr::render
