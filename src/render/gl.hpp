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

// Throws away GL errors raised so far, logging the first (debug aid).
void drainGlErrors(const char* where);

}  // namespace vr::render
