/*
 * Wraps the OpenGL ES calls that make programs, textures and offscreen targets, so that a failure
 * comes back as 0 or false instead of a half-made object. Shader sources go through a compile step
 * and then a link step, each logging the driver's message when it fails. Textures and programs are
 * handed to the caller as bare GL names to delete, while a render target owns its names and frees
 * them itself. These functions act on the current context and leave some bindings changed: a new
 * texture stays bound, and only the framebuffer binding is put back after a target is made.
 */
#include "render/gl.hpp"

#include <cstring>
#include <vector>

#include "platform/runtime/log.hpp"

namespace vr::render {
namespace {

constexpr GLenum kBgra = 0x80E1;  // GL_BGRA_EXT

// Mesa's software rasteriser copies and stretches 8-bit BGRA textures into a
// BGRA window by a fast path of its own, several times cheaper a pixel than
// its general shading; other formats never take it. WebGL has no BGRA.
bool bgraOffered() {
    // ES 3.0 gives the extensions one at a time by index, so whole names are compared and a longer
    // name that merely contains this one cannot match.
    GLint n = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &n);
    for (GLint i = 0; i < n; ++i) {
        const auto* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e && std::strcmp(e, "GL_EXT_texture_format_BGRA8888") == 0) return true;
    }
    return false;
}

// Returns a shader the caller must delete, or 0 once the failure is logged. The driver's message
// is cut to fit the buffer, its closing zero included.
GLuint compile(const char* name, GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        log::error(std::string("render: shader ") + name + (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                   " does not compile: " + buf);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint buildProgram(const char* name, const char* vertexSource, const char* fragmentSource) {
    // Both stages are compiled before either is checked, so one run logs the errors of both.
    GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSource), fs = compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // A shader attached to a program is only marked here and goes when the program does, so
    // deleting the program later frees everything, on the failure path too.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        log::error(std::string("render: program ") + name + " does not link: " + buf);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The caller owns the returned name, and the texture is left bound to the active unit. The pixels
// must be tightly packed RGBA, width * height * 4 bytes; the first row lands at v = 0.
GLuint uploadTexture(const Image& img, bool repeat, bool mipmaps) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        // One mip level per pixel: software GL pays double for blending two.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    } else {
        // Needed, not just a preference: GL's default minifying filter reads mip levels, and a
        // texture without them would count as incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    return t;
}

GLuint whiteTexture() {
    Image w;
    w.width = w.height = 1;
    w.rgba = {255, 255, 255, 255};
    return uploadTexture(w, true, false);
}

// GL may hold several error flags and returns one a call, so the rest are read and dropped until
// none is left. Otherwise an old error would be blamed on a later place.
void drainGlErrors(const char* where) {
    GLenum e = glGetError();
    if (e == GL_NO_ERROR) return;
    log::warn(std::string("render: GL error ") + std::to_string(e) + " at " + where);
    while (glGetError() != GL_NO_ERROR) {
    }
}

RenderTarget::~RenderTarget() { release(); }

// Zeroing the names makes a second call harmless and makes the next ensure() build afresh. The GL
// context must still be current, also when the destructor calls this.
void RenderTarget::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (texture_) glDeleteTextures(1, &texture_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = texture_ = depth_ = 0;
    width_ = height_ = 0;
}

bool RenderTarget::ensure(int width, int height, bool depth, GLint filter) {
    // The filter is not compared: it takes effect only when the target is made.
    if (fbo_ && width == width_ && height == height_ && depth == hasDepth_) return true;
    release();
    // Read after release(), because deleting a bound framebuffer resets the binding; read earlier,
    // this could be a name that no longer exists.
    GLuint previous = boundFramebuffer();
    bool complete = false;
    // BGRA where the driver offers it and can draw into it, else RGBA.
    for (bool bgra : {true, false}) {
        if (bgra && !bgraOffered()) continue;
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        GLenum format = bgra ? kBgra : GL_RGBA;
        // The BGRA extension wants the same unsized constant as internal format and as format,
        // while RGBA takes the sized GL_RGBA8. No pixels are passed, so the contents are undefined
        // until something is drawn or cleared.
        glTexImage2D(GL_TEXTURE_2D, 0, bgra ? static_cast<GLint>(kBgra) : GL_RGBA8, width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
        if (depth) {
            glGenRenderbuffers(1, &depth_);
            glBindRenderbuffer(GL_RENDERBUFFER, depth_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        }
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (complete) break;
        // Drops the refused BGRA attempt before RGBA is tried; after the last attempt it leaves
        // the target empty, so a later call tries again.
        release();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    if (!complete) return false;
    width_ = width;
    height_ = height;
    hasDepth_ = depth;
    return true;
}

GLuint boundFramebuffer() {
    GLint fb = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
    return static_cast<GLuint>(fb);
}

}  // namespace vr::render
