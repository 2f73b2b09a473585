#pragma once
// OpenGL ES 3.0 and small helpers around its objects.
#include <GLES3/gl3.h>

#include <string>

#include "render/texture_gen.hpp"

namespace vr::render {

// Compiles and links a program; 0 (and the log says why) on failure.
GLuint buildProgram(const char* name, const char* vertexSource, const char* fragmentSource);

// An RGBA texture with mipmaps that repeats (tiled surfaces) or clamps (sprites).
GLuint uploadTexture(const Image& img, bool repeat, bool mipmaps);

// A 1 x 1 white texture: what untextured quads and meshes sample.
GLuint whiteTexture();

// An offscreen picture to draw into: a BGRA texture where the driver takes
// one (else RGBA), with a depth buffer when asked, behind a framebuffer.
// Made again only when its size changes.
class RenderTarget {
public:
    RenderTarget() = default;
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // False when the driver refuses the framebuffer (then nothing is kept).
    bool ensure(int width, int height, bool depth, GLint filter);
    void release();
    GLuint framebuffer() const { return fbo_; }
    GLuint texture() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    GLuint fbo_ = 0, texture_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
    bool hasDepth_ = false;
};

// The framebuffer bound now (the window's is not always 0).
GLuint boundFramebuffer();

// Throws away GL errors raised so far, logging the first (debug aid).
void drainGlErrors(const char* where);

}  // namespace vr::render
