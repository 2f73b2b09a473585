/*
 * Turns the scene's UI into one list of coloured, textured triangles and draws it over the
 * rendered scene. prepare() fills the list from the UI graphics in their order, cut into runs that
 * share a texture; occlude() can then use the opaque rectangles found on the way to mask the
 * scene's depth; draw() lets the overlays append more and hands the list to present(). present()
 * either draws the runs straight to the window or keeps the UI in an offscreen picture, redrawing
 * just the tiles whose signature changed since the last frame. The drawing helpers share the
 * vertex list, the current texture and the GL state set by begin(), so prepare(), occlude() and
 * draw() must run in that order within a frame.
 */
#include "render/ui_pass.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ui/animator.hpp"
#include "render/icons.hpp"
#include "render/mat4.hpp"
#include "render/shaders.hpp"

namespace vr::render {
namespace {

constexpr float kCornerUnits = 12;  // rounded corners of sliced sprites, in canvas units

// The scene stretched over the window, and the kept UI laid over it, as a
// plain read of one texture: the shape Mesa's software rasteriser runs by
// its fast 8-bit path (nothing but the read, which a lowp sampler, the
// default, would turn into a half-float read and a conversion).
constexpr const char* kCopyFragment = R"(#version 300 es
precision highp float;
precision highp sampler2D;
in vec2 vUv;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUv);
}
)";

}  // namespace

// Needs a current GL context, as does the destructor. Either program may come out as 0: a missing
// copy program is made up for in useCopy(), while a missing UI program is left to the ok() checks.
UiPass::UiPass(FontAtlas& fonts) : fonts_(fonts) {
    program_ = buildProgram("ui", shaders::kUiVertex, shaders::kUiFragment);
    copy_ = buildProgram("ui copy", shaders::kUiVertex, kCopyFragment);
    if (copy_) {
        // A sampler uniform is stored in its program, so setting it once here is enough; the
        // projection depends on the window and is set at each use.
        glUseProgram(copy_);
        glUniform1i(glGetUniformLocation(copy_, "uTex"), 0);
        glUseProgram(0);
    }
    // The attribute numbers 0 to 3 must match the inputs of kUiVertex, and V must keep position,
    // texture coordinates, colour and kind as floats. glVertexAttribPointer records the buffer
    // bound at that moment, so the buffer has to be bound first.
    auto layout = [](GLuint& vao, GLuint& vbo) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        const GLsizei stride = sizeof(V);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V, u)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V, r)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V, kind)));
    };
    // Two buffers with the same layout: vbo_ holds the frame's UI and is still needed after the
    // scene has been stretched, so the helper rectangles in side_ go through a buffer of their
    // own.
    layout(vao_, vbo_);
    layout(sideVao_, sideVbo_);
    glBindVertexArray(0);
    white_ = whiteTexture();
}

UiPass::~UiPass() {
    for (auto& [k, t] : sprites_) glDeleteTextures(1, &t);
    glDeleteTextures(1, &white_);
    if (atlas_) glDeleteTextures(1, &atlas_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &sideVbo_);
    glDeleteVertexArrays(1, &sideVao_);
    if (program_) glDeleteProgram(program_);
    if (copy_) glDeleteProgram(copy_);
}

// Makes the sprite's texture the first time its name is asked for and returns the same one from
// then on. The map owns the textures until the destructor, so callers must not delete them.
GLuint UiPass::spriteTexture(const std::string& name) {
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
    GLuint t = uploadTexture(generateSprite(name), false, true);
    sprites_.emplace(name, t);
    return t;
}

// Call this after fonts_.layout(), which may add glyphs. The texture keeps its GL name when
// uploaded again, so runs already recorded with it stay valid and find the new glyphs when they
// are drawn.
GLuint UiPass::atlasTexture() {
    if (!atlas_) glGenTextures(1, &atlas_);
    if (atlasVersion_ != fonts_.version()) {
        // Glyphs were added since the last upload (nothing is drawn before the pass submits).
        atlasVersion_ = fonts_.version();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, atlas_);
        // The atlas has one byte a pixel with its rows packed. The default alignment of 4 would
        // expect padding after any row whose length is not a multiple of 4; it is put back after
        // the upload for the other uploads.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasSize, FontAtlas::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                     fonts_.pixels().data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // One filter both ways: glyphs drawn at their own size sit where the
        // driver may take either, and the window and the kept picture must agree.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return atlas_;
}

// ---------------------------------------------------------------- batching

void UiPass::use(GLuint tex) {
    // Must be called before the vertices that need the texture are appended, since endRun() gives
    // everything added so far to the old one.
    if (tex != current_) {
        endRun();
        current_ = tex;
    }
}

// Closes the run that began at runStart_; with no new vertices it records nothing. With runStart_
// at 12 and 30 vertices in the list, the run is first 12, count 18.
void UiPass::endRun() {
    if (verts_.size() > runStart_)
        runs_.push_back({current_, static_cast<GLsizei>(runStart_), static_cast<GLsizei>(verts_.size() - runStart_)});
    runStart_ = verts_.size();
}

// One upload for the whole pass: a buffer refilled between draws would make
// the driver finish the queued ones first.
void UiPass::submit() {
    endRun();
    if (!verts_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(V)), verts_.data(), GL_STREAM_DRAW);
        drawRuns();
    }
    // glBufferData has copied the vertices, so the lists can be emptied at once, ready for the
    // next use.
    verts_.clear();
    runs_.clear();
    runStart_ = 0;
}

// Expects the vertices already in vbo_, with the UI program and vao_ bound. It leaves the runs in
// place, because present() replays them once for each rectangle it redraws.
void UiPass::drawRuns() {
    glActiveTexture(GL_TEXTURE0);
    for (const Run& r : runs_) {
        glBindTexture(GL_TEXTURE_2D, r.texture);
        glDrawArrays(GL_TRIANGLES, r.first, r.count);
        ++stats_.drawCalls;
    }
}

// Takes effect at the next present(). Nothing is thrown away, so switching back on compares
// against the signatures of the picture still kept.
void UiPass::setCaching(bool on) { caching_ = on; }

namespace {
// The result depends on the order of the calls, which matters here: the same two overlapping
// triangles drawn the other way round look different and must give another signature. Overflow
// simply wraps, as the type is unsigned.
uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h * 0xff51afd7ed558ccdull;
}
}  // namespace

// Each tile's signature: every triangle over it, in drawing order, with its texture.
void UiPass::tileSignatures(int width, int height) {
    // Rounded up, so a width one pixel over three tiles gives four columns, the last one mostly
    // outside the window.
    int tx = (width + kTile - 1) / kTile, ty = (height + kTile - 1) / kTile;
    if (tx != tilesX_ || ty != tilesY_) {
        tilesX_ = tx;
        tilesY_ = ty;
        // Another grid gives the old signatures no tile to belong to. They start again at 0,
        // meaning empty, and the kept picture is dropped with them.
        previous_.assign(static_cast<size_t>(tx) * static_cast<size_t>(ty), 0);
        cacheValid_ = false;
    }
    signatures_.assign(previous_.size(), 0);
    for (const Run& run : runs_) {
        for (GLsizei t = run.first; t + 2 < run.first + run.count; t += 3) {
            const V* v = &verts_[static_cast<size_t>(t)];
            // Starting from the texture name makes a swapped sprite count as a change even when
            // the geometry is the same. What is inside the texture is not hashed; present() checks
            // the atlas version for that.
            uint64_t h = run.texture;
            float x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
            for (int k = 0; k < 3; ++k) {
                // Walks the vertex as a plain array of floats, which holds only while V is nothing
                // but floats with x first. Its nine floats are taken in pairs, the last one paired
                // with 0.
                const float* f = &v[k].x;
                for (size_t i = 0; i < sizeof(V) / sizeof(float); i += 2) {
                    uint32_t a, b;
                    // Copies the bits rather than the value, so the smallest change in a position
                    // or colour counts as different.
                    std::memcpy(&a, f + i, 4);
                    if (i + 1 < sizeof(V) / sizeof(float)) std::memcpy(&b, f + i + 1, 4);
                    else b = 0;
                    h = mix(h, (static_cast<uint64_t>(a) << 32) | b);
                }
                x0 = std::min(x0, v[k].x), x1 = std::max(x1, v[k].x);
                y0 = std::min(y0, v[k].y), y1 = std::max(y1, v[k].y);
            }
            // Triangles wholly outside the window touch no tile. Written as a negated test, it
            // also drops bounds that came out as NaN, which must not reach the casts to int below.
            if (!(x1 > 0 && y1 > 0 && x0 < static_cast<float>(width) && y0 < static_cast<float>(height))) continue;
            // Uses the triangle's bounding box, so a tile may be counted that the triangle does
            // not really touch. That costs a needless redraw at worst, while missing a tile would
            // leave old pixels in the kept picture.
            int c0 = std::clamp(static_cast<int>(x0) / kTile, 0, tx - 1), c1 = std::clamp(static_cast<int>(x1) / kTile, 0, tx - 1);
            int r0 = std::clamp(static_cast<int>(y0) / kTile, 0, ty - 1), r1 = std::clamp(static_cast<int>(y1) / kTile, 0, ty - 1);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) {
                    uint64_t& sig = signatures_[static_cast<size_t>(r * tx + c)];
                    sig = mix(sig, h) | 1;  // never 0: 0 is a tile with nothing on it
                }
        }
    }
}

// Expects the state set by begin() and draw(): UI program and vao_ bound, blending on. Each way
// out puts the scene down first, lays the UI over it and leaves the vertex and run lists empty.
// The last run is closed at the top because tileSignatures() reads only recorded runs.
void UiPass::present(int width, int height, GLuint scene) {
    endRun();
    if (!caching_) {
        // The kept picture stays as it is, with the signatures it was drawn from.
        stats_.direct = !verts_.empty();
        stretchScene(scene, width, height);
        submit();
        return;
    }
    if (verts_.empty()) {
        // With no UI there is nothing to keep. Zeroed signatures make every covered tile count as
        // changed when the UI comes back, so its first frame is drawn straight.
        cacheValid_ = false;
        std::fill(previous_.begin(), previous_.end(), 0);
        stretchScene(scene, width, height);
        submit();
        return;
    }
    tileSignatures(width, height);
    // The signatures hash the atlas by its texture name, which stays the same after an upload, so
    // a new version has to force a full redraw by itself.
    if (fonts_.version() != cachedAtlas_) {
        // New glyphs: the atlas was uploaded again.
        cachedAtlas_ = fonts_.version();
        cacheValid_ = false;
    }
    // A tile that has just become empty counts as changed but not as covered. With 40 covered
    // tiles, 20 changes still go through the kept picture and 21 do not.
    size_t covered = 0, changed = 0;
    for (size_t i = 0; i < signatures_.size(); ++i) {
        covered += signatures_[i] != 0;
        changed += signatures_[i] != previous_[i];
    }
    // The swap comes before the choice below so that a frame drawn straight is remembered too. A
    // UI that has just appeared is drawn straight once; if it then holds still, nothing differs in
    // the next frame and the picture is built.
    previous_.swap(signatures_);  // previous_ now holds this frame's
    // Changing over most of what it covers (the text of a running clock is
    // not that; a panel sliding in is): drawn straight, as the kept picture
    // would cost a second pass.
    bool churning = changed * 2 > covered;
    if (churning || !cache_.ensure(width, height, false, GL_NEAREST)) {
        // previous_ already describes this frame, but the picture was not updated to match. Left
        // valid, it would be shown with old content as soon as the UI stopped changing.
        cacheValid_ = false;
        stats_.direct = true;
        stretchScene(scene, width, height);
        submit();
        return;
    }
    // The tiles to draw again, as rectangles: runs of a row, merged with the
    // same run in the row below.
    dirty_.clear();
    if (!cacheValid_) {
        dirty_.push_back({0, 0, tilesX_, tilesY_});
    } else {
        // From here signatures_ holds the last frame's values. If columns 2 to 4 changed in rows 5
        // and 6, row 5 adds {2, 5, 5, 6} and row 6 stretches it to {2, 5, 5, 7}; the upper ends
        // are exclusive.
        for (int r = 0; r < tilesY_; ++r) {
            for (int c = 0; c < tilesX_;) {
                size_t i = static_cast<size_t>(r * tilesX_ + c);
                if (previous_[i] == signatures_[i]) {
                    ++c;
                    continue;
                }
                int end = c + 1;
                while (end < tilesX_ && previous_[static_cast<size_t>(r * tilesX_ + end)] != signatures_[static_cast<size_t>(r * tilesX_ + end)]) ++end;
                // Merges only with a rectangle that ends at this row and has exactly the same
                // columns, so the rectangles never overlap and no tile is drawn twice.
                auto above = std::find_if(dirty_.begin(), dirty_.end(), [&](const TileRect& d) { return d.y1 == r && d.x0 == c && d.x1 == end; });
                if (above != dirty_.end()) above->y1 = r + 1;
                else dirty_.push_back({c, r, end, r + 1});
                c = end;
            }
        }
        // Each rectangle replays the whole list of runs, so many small ones cost more than some
        // unchanged tiles inside a single large one.
        if (dirty_.size() > 16) {
            // Scattered changes: one rectangle around them all.
            TileRect all = dirty_.front();
            for (const TileRect& d : dirty_) all = {std::min(all.x0, d.x0), std::min(all.y0, d.y0), std::max(all.x1, d.x1), std::max(all.y1, d.y1)};
            dirty_.assign(1, all);
        }
    }
    // The kept picture laid over the window: each row's runs of covered tiles.
    const size_t uiVerts = verts_.size();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    for (int r = 0; r < tilesY_; ++r) {
        for (int c = 0; c < tilesX_;) {
            // A signature of 0 means nothing was drawn over the tile, so the kept picture is
            // transparent there and need not be blended.
            if (previous_[static_cast<size_t>(r * tilesX_ + c)] == 0) {
                ++c;
                continue;
            }
            int end = c + 1;
            while (end < tilesX_ && previous_[static_cast<size_t>(r * tilesX_ + end)] != 0) ++end;
            float x0 = static_cast<float>(c * kTile), y0 = static_cast<float>(r * kTile);
            // The last column and row may reach past the window, so they are cut at its edge,
            // where the texture coordinates become exactly 1.
            float x1 = std::min(w, static_cast<float>(end * kTile)), y1 = std::min(h, static_cast<float>((r + 1) * kTile));
            V a{x0, y0, x0 / w, y0 / h, 1, 1, 1, 1, 0}, b{x1, y0, x1 / w, y0 / h, 1, 1, 1, 1, 0};
            V cc{x1, y1, x1 / w, y1 / h, 1, 1, 1, 1, 0}, d{x0, y1, x0 / w, y1 / h, 1, 1, 1, 1, 0};
            // These quads go behind the UI's vertices without being recorded as a run. drawRuns()
            // therefore skips them, and they are drawn by themselves further down, starting at
            // uiVerts.
            verts_.insert(verts_.end(), {a, b, cc, a, cc, d});
            c = end;
        }
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(V)), verts_.data(), GL_STREAM_DRAW);
    if (!dirty_.empty()) {
        // Remembers whichever framebuffer is bound instead of assuming the default one, so the
        // pass can also draw into another target.
        GLuint window = boundFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, cache_.framebuffer());
        glEnable(GL_SCISSOR_TEST);
        // Drawn over a transparent clear, the blend set in draw() leaves premultiplied colours and
        // the coverage in alpha. White at half alpha becomes 0.5 in each channel, which later
        // gives 0.5 plus half the scene, the same as drawing it straight.
        glClearColor(0, 0, 0, 0);
        for (const TileRect& d : dirty_) {
            int x = d.x0 * kTile, y = d.y0 * kTile;
            // The scissor limits the clear as well as the draws, so it must be set before glClear
            // or the unchanged tiles would be wiped too.
            glScissor(x, y, std::min(width, d.x1 * kTile) - x, std::min(height, d.y1 * kTile) - y);
            glClear(GL_COLOR_BUFFER_BIT);
            drawRuns();
            stats_.redrawnTiles += (d.x1 - d.x0) * (d.y1 - d.y0);
        }
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, window);
    }
    cacheValid_ = true;
    // The scene, then the kept picture over it: two plain copies of whole
    // rectangles, which the software rasteriser runs by its fast path, cost
    // less than one pass that reads both through its general shading.
    stretchScene(scene, width, height);
    if (verts_.size() > uiVerts) {
        // The blend function is not put back afterwards; draw() sets its own again before the next
        // frame is blended.
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the kept colours are premultiplied
        useCopy(width, height);
        glActiveTexture(GL_TEXTURE0);
        // vao_ and vbo_ still hold the list uploaded above, because stretchScene() draws from the
        // side buffer and binds vao_ again when it is done.
        glBindTexture(GL_TEXTURE_2D, cache_.texture());
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(uiVerts), static_cast<GLsizei>(verts_.size() - uiVerts));
        ++stats_.drawCalls;
        glUseProgram(program_);
    }
    verts_.clear();
    runs_.clear();
    runStart_ = 0;
}

// Adds a rectangle as two triangles. Empty or invisible ones are dropped here, so callers may pass
// zero sizes freely, as nineSlice() does with a middle strip that has vanished.
void UiPass::quad(Rect r, Rect uv, Color c, GLuint tex, float kind) {
    if (r.width <= 0 || r.height <= 0 || c.a <= 0.001f) return;
    // Only plain white-texture fills at full alpha are sure to hide the scene; a sprite may have
    // see-through corners. Whatever is drawn on top later does not matter, as the scene stays
    // hidden underneath.
    if (gathering_ && tex == white_ && kind == 0 && c.a >= 1) opaque_.push_back(r);
    use(tex);
    float x0 = r.x, y0 = r.y, x1 = r.xMax(), y1 = r.yMax();
    float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.width, v1 = uv.y + uv.height;
    V a{x0, y0, u0, v0, c.r, c.g, c.b, c.a, kind}, b{x1, y0, u1, v0, c.r, c.g, c.b, c.a, kind};
    V cc{x1, y1, u1, v1, c.r, c.g, c.b, c.a, kind}, d{x0, y1, u0, v1, c.r, c.g, c.b, c.a, kind};
    verts_.insert(verts_.end(), {a, b, cc, a, cc, d});
    ++stats_.quads;
}

void UiPass::triangle(const float* xy, const float* uv, Color c, GLuint tex) {
    use(tex);
    for (int i = 0; i < 3; ++i) verts_.push_back({xy[2 * i], xy[2 * i + 1], uv[2 * i], uv[2 * i + 1], c.r, c.g, c.b, c.a, 0});
}

void UiPass::nineSlice(Rect r, float border, Color c, GLuint tex) {
    // The border is at most half of either side, so opposite corners never overlap. A 20 by 10
    // rectangle with a border of 12 gets 5, and its middle row has no height left.
    float b = std::min({border, r.width / 2, r.height / 2});
    if (b < 1) {
        quad(r, {0, 0, 1, 1}, c, tex, 0);
        return;
    }
    // The border as a share of the sprite: 16 of 64 pixels is 0.25, which cuts the texture at 0,
    // 0.25, 0.75 and 1 however large the corners are on screen.
    const float tb = static_cast<float>(kSpriteBorder) / kSpriteSize;
    float xs[4] = {r.x, r.x + b, r.xMax() - b, r.xMax()}, ys[4] = {r.y, r.y + b, r.yMax() - b, r.yMax()};
    float us[4] = {0, tb, 1 - tb, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            quad({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, {us[i], us[j], us[i + 1] - us[i], us[j + 1] - us[j]}, c, tex, 0);
}

// A radial fill: the part of the rectangle swept clockwise from the origin's
// direction by fillAmount of the method's full turn.
void UiPass::radial(Rect r, const ui::Image& img, Color c, GLuint tex) {
    float full = img.fillMethod == ui::FillMethod::Radial360 ? 360.0f : img.fillMethod == ui::FillMethod::Radial180 ? 180.0f : 90.0f;
    float sweep = full * img.fillAmount();
    if (sweep <= 0) return;
    Vec2 centre = r.center();
    float start = 90;  // degrees, counter-clockwise from +x; the sweep runs clockwise
    int origin = img.fillOrigin;
    if (img.fillMethod == ui::FillMethod::Radial360) {
        const float starts[4] = {270, 180, 90, 0};  // bottom, right, top, left (clockwise sweeps)
        start = starts[std::clamp(origin, 0, 3)];
    } else if (img.fillMethod == ui::FillMethod::Radial180) {
        // Pivot on the middle of an edge: bottom, left, top, right.
        const Vec2 pivots[4] = {{r.center().x, r.y}, {r.x, r.center().y}, {r.center().x, r.yMax()}, {r.xMax(), r.center().y}};
        // From the bottom pivot the sweep starts pointing left and turns through up to the right,
        // so an amount of 0.5 fills the left half.
        const float starts[4] = {180, 90, 0, 270};
        centre = pivots[std::clamp(origin, 0, 3)];
        start = starts[std::clamp(origin, 0, 3)];
    } else {
        // Pivot on a corner: bottom-left, top-left, top-right, bottom-right.
        const Vec2 pivots[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
        // Each start lies along one edge of the pivot's corner, so a quarter turn clockwise ends
        // on the other edge: from bottom-left it goes from straight up to straight right.
        const float starts[4] = {90, 0, 270, 180};
        centre = pivots[std::clamp(origin, 0, 3)];
        start = starts[std::clamp(origin, 0, 3)];
    }
    // Where a ray from the centre at angle a leaves the rectangle.
    auto hit = [&](float deg) {
        // Takes the nearest of the sides the ray is heading for. The 1e-6 threshold matters for a
        // pivot on an edge: at 180 degrees the sine comes out near 1e-7 instead of 0, and counting
        // that edge as a hit would shrink the ray to nothing.
        float a = deg * kDeg2Rad, dx = std::cos(a), dy = std::sin(a);
        float t = INFINITY;
        if (dx > 1e-6f) t = std::min(t, (r.xMax() - centre.x) / dx);
        if (dx < -1e-6f) t = std::min(t, (r.x - centre.x) / dx);
        if (dy > 1e-6f) t = std::min(t, (r.yMax() - centre.y) / dy);
        if (dy < -1e-6f) t = std::min(t, (r.y - centre.y) / dy);
        if (!std::isfinite(t)) t = 0;
        return Vec2{centre.x + dx * t, centre.y + dy * t};
    };
    // Corner angles inside the sweep split the fan so each edge is straight.
    std::vector<float> cuts{0, sweep};
    for (Vec2 corner : {Vec2{r.x, r.y}, Vec2{r.xMax(), r.y}, Vec2{r.xMax(), r.yMax()}, Vec2{r.x, r.yMax()}}) {
        Vec2 d = corner - centre;
        // A corner that is the pivot itself has no direction to measure.
        if (d.magnitude() < 1e-3f) continue;
        float deg = std::atan2(d.y, d.x) * kRad2Deg;
        // Degrees clockwise from the start to the corner; adding 720 keeps the value positive for
        // fmod. In a square filled from the top, the top-right corner at 45 degrees lies 90 - 45 =
        // 45 along, so a quarter fill has cuts at 0, 45 and 90 and becomes two triangles.
        float along = std::fmod(start - deg + 720.0f, 360.0f);
        if (along > 0 && along < sweep) cuts.push_back(along);
    }
    // The corners were found in the rectangle's order, but the fan joins neighbouring cuts and
    // needs them by angle.
    std::sort(cuts.begin(), cuts.end());
    // Texture coordinates follow the position in the full rectangle, so a growing fill uncovers
    // the picture instead of squeezing it.
    auto uvOf = [&](Vec2 p) { return Vec2{(p.x - r.x) / r.width, (p.y - r.y) / r.height}; };
    Vec2 cuv = uvOf(centre);
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        Vec2 a = hit(start - cuts[i]), b = hit(start - cuts[i + 1]);
        Vec2 ua = uvOf(a), ub = uvOf(b);
        float xy[6] = {centre.x, centre.y, a.x, a.y, b.x, b.y};
        float uv[6] = {cuv.x, cuv.y, ua.x, ua.y, ub.x, ub.y};
        triangle(xy, uv, c, tex);
    }
}

// ---------------------------------------------------------------- elements

Rect UiPass::sliderAdjusted(const SliderPart& part, const SceneObject& obj, Rect r) const {
    // Works out the rectangle from the slider's value at drawing time without writing to the
    // scene's own transforms.
    const ui::Slider& s = *part.slider;
    float t = s.normalizedValue();
    bool horizontal = s.direction == ui::SliderDirection::LeftToRight || s.direction == ui::SliderDirection::RightToLeft;
    bool reversed = s.direction == ui::SliderDirection::RightToLeft || s.direction == ui::SliderDirection::TopToBottom;
    if (!part.handle) {
        // The fill runs from the minimum end to the value.
        if (horizontal) {
            // A fill 200 wide at 0.25 becomes 50 wide, held at the left end, or at the right end
            // when the direction is reversed.
            float w = r.width * t;
            return {reversed ? r.xMax() - w : r.x, r.y, w, r.height};
        }
        float h = r.height * t;
        return {r.x, reversed ? r.yMax() - h : r.y, r.width, h};
    }
    // The handle centres on the value along the area it slides in (its parent).
    Rect area = r;
    // Without a parent rectangle the handle slides within its own.
    if (const ui::RectTransform* own = obj.get<ui::RectTransform>())
        if (const ui::RectTransform* pr = own->parentRect()) area = pr->screenRect();
    float f = reversed ? 1 - t : t;
    // In an area 200 wide starting at 0, a handle 20 wide at 0.25 is placed at x = 40 so that its
    // middle is at 50. At either end half of it sticks out of the area.
    if (horizontal) return {area.x + area.width * f - r.width / 2, r.y, r.width, r.height};
    return {r.x, area.y + area.height * f - r.height / 2, r.width, r.height};
}

// Rebuilds animated_ for this frame from the state kept in anims_. It must run before the graphics
// are drawn, as animation() reads the result.
void UiPass::animate(Runtime& rt) {
    animated_.clear();
    double now = rt.realtime();
    for (ui::Animator* a : rt.findBehaviours<ui::Animator>()) {
        ui::RectTransform* r = a->object()->get<ui::RectTransform>();
        if (!r) continue;  // scene animators (the rider) belong to the scene pass
        // Slot and generation together tell a new animator in a reused slot from the one that was
        // there before, so it does not inherit its state.
        uint64_t key = (static_cast<uint64_t>(a->slot()) << 32) | a->generation();
        AnimState& st = anims_[key];
        // Triggers fired before the animator was first seen here are taken as already handled, so
        // they do not make the element pop.
        if (!st.animator) {
            st.animator = a;
            st.seen = a->fired().size();
        }
        if (a->fired().size() < st.seen) st.seen = 0;  // the record was cleared
        if (a->fired().size() > st.seen) {
            // Any trigger pops the element: a quick swell and settle.
            if (a->fired().back().enabled) st.popStart = now;
            st.seen = a->fired().size();
        }
        float scale = 1;
        double since = now - st.popStart;
        constexpr double kPop = 0.35;
        // Half a sine wave over 0.35 seconds: scale 1 at the start, 1.25 at 0.175 seconds, and 1
        // again at the end, so there is no jump.
        if (since >= 0 && since < kPop) scale *= 1 + 0.25f * std::sin(static_cast<float>(since / kPop) * kPi);
        // An animated button is a hint: it breathes while its Animator runs.
        if (a->isActiveAndEnabled() && a->object()->get<ui::Selectable>())
            scale *= 1 + 0.05f * std::sin(static_cast<float>(now) * 2 * kPi * 1.2f);
        if (scale != 1) animated_[a->object()] = {scale, r->screenRect().center()};
    }
    // Without this, entries of animators that are gone would pile up, since their keys are not
    // looked up again.
    std::erase_if(anims_, [](const auto& kv) { return !kv.second.animator; });
}

// Combines the scales of the element and its ancestors, so the children of a popping panel move
// with it. The result is the identity when none of them is animated.
UiPass::Affine UiPass::animation(const SceneObject& obj) const {
    Affine f;
    if (animated_.empty()) return f;
    for (const SceneObject* o = &obj; o; o = o->parent()) {
        auto it = animated_.find(o);
        if (it == animated_.end()) continue;
        // Scale about the element's centre, after what the nearer ones did.
        float s = it->second.scale;
        Vec2 c = it->second.centre;
        // Keeps the centre in place: with a scale of 1.25 about x = 100 the shift is -25, so 100
        // stays at 100 and 140 moves to 150.
        f = {s * f.s, s * f.tx + c.x * (1 - s), s * f.ty + c.y * (1 - s)};
    }
    return f;
}

void UiPass::drawImage(const ui::Image& img, Rect r, Color c, float scale) {
    bool hasSprite = !img.sprite.empty();
    GLuint tex = hasSprite ? spriteTexture(img.sprite) : white_;
    // Icons keep their shape whatever rectangle holds them.
    if (hasSprite && (img.preserveAspect || isIconName(img.sprite))) {
        // The largest square that fits, in the middle of the rectangle. This comes before the fill
        // below, so a partial fill is measured on the square.
        float side = std::min(r.width, r.height);
        r = {r.center().x - side / 2, r.center().y - side / 2, side, side};
    }
    if (img.type == ui::ImageType::Filled) {
        float f = img.fillAmount();
        switch (img.fillMethod) {
            case ui::FillMethod::Horizontal: {
                float w = r.width * f;
                bool fromRight = img.fillOrigin == 1;
                Rect part{fromRight ? r.xMax() - w : r.x, r.y, w, r.height};
                // The texture is cut by the same share as the rectangle: 0.25 from the right shows
                // the last quarter, with u from 0.75 to 1, at its normal size.
                quad(part, {fromRight ? 1 - f : 0, 0, f, 1}, c, tex, 0);
                return;
            }
            case ui::FillMethod::Vertical: {
                float h = r.height * f;
                bool fromTop = img.fillOrigin == 1;
                Rect part{r.x, fromTop ? r.yMax() - h : r.y, r.width, h};
                quad(part, {0, fromTop ? 1 - f : 0, 1, f}, c, tex, 0);
                return;
            }
            default: radial(r, img, c, tex); return;
        }
    }
    // The corner size is in canvas units, so the scale turns it into pixels: 12 units at a scale
    // of 2 give 24.
    if (hasSprite && spriteIsSliced(img.sprite)) nineSlice(r, kCornerUnits * scale, c, tex);
    else quad(r, {0, 0, 1, 1}, c, tex, 0);
}

void UiPass::drawText(const ui::Text& t, Rect r, Color c, float scale, const Affine& anim) {
    if (t.text.empty()) return;
    TextStyle st;
    st.font = t.font;
    st.fontSize = static_cast<float>(t.fontSize);
    st.scale = scale;
    st.style = t.fontStyle;
    st.alignment = t.alignment;
    st.horizontalOverflow = t.horizontalOverflow;
    st.verticalOverflow = t.verticalOverflow;
    st.lineSpacing = t.lineSpacing;
    st.richText = t.richText;
    st.color = c;
    // Laid out at the text's own size: an animation moves the glyphs, it does
    // not bake new sizes of them every frame.
    std::vector<GlyphQuad> quads = fonts_.layout(t.text, st, r);
    // Taken after the layout, so glyphs the layout has just added are uploaded before they are
    // drawn.
    GLuint atlas = atlasTexture();
    for (const GlyphQuad& q : quads) quad(anim.apply(q.screen), q.uv, q.color, atlas, 1);
}

void UiPass::rect(Rect r, Color c) { quad(r, {0, 0, 1, 1}, c, white_, 0); }

void UiPass::sprite(const std::string& name, Rect r, Color c) {
    GLuint tex = spriteTexture(name);
    // There is no canvas scale here, so the corners follow the shorter side: a 200 by 40 sprite
    // gets 6 pixels.
    if (spriteIsSliced(name)) nineSlice(r, std::min(r.width, r.height) * 0.15f, c, tex);
    else quad(r, {0, 0, 1, 1}, c, tex, 0);
}

// Works like drawText() but takes its size in pixels, with no canvas scale or animation. Like
// rect() and sprite(), it only appends to the list, which prepare() empties, so calls made before
// prepare() are lost.
void UiPass::text(std::string_view s, Rect box, float pixelSize, Color c, ui::TextAnchor align, bool bold) {
    TextStyle st;
    st.fontSize = pixelSize;
    st.alignment = align;
    st.color = c;
    st.style = bold ? ui::FontStyle::Bold : ui::FontStyle::Normal;
    std::vector<GlyphQuad> quads = fonts_.layout(s, st, box);
    GLuint atlas = atlasTexture();
    for (const GlyphQuad& q : quads) quad(q.screen, q.uv, q.color, atlas, 1);
}

// Sets the state the rest of the frame's drawing relies on. With the depth test off, the order in
// the list alone decides what is on top. The projection is set every frame because occlude() gives
// the same program another one.
void UiPass::begin(int width, int height) {
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(program_);
    Mat4 proj = Mat4::pixels(static_cast<float>(width), static_cast<float>(height));
    glUniformMatrix4fv(glGetUniformLocation(program_, "uProj"), 1, GL_FALSE, proj.data());
    glUniform1i(glGetUniformLocation(program_, "uTex"), 0);
    glBindVertexArray(vao_);
}

// Draws side_ with whichever program and state the caller has set, then empties it. No vertex
// array is bound afterwards, so a caller that goes on with the UI must bind vao_ again.
void UiPass::drawSide(GLuint tex) {
    glBindVertexArray(sideVao_);
    glBindBuffer(GL_ARRAY_BUFFER, sideVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(side_.size() * sizeof(V)), side_.data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(side_.size()));
    glBindVertexArray(0);
    side_.clear();
}

void UiPass::useCopy(int width, int height) {
    if (!copy_) return;  // the UI's own program reads textures as they are too
    glUseProgram(copy_);
    Mat4 proj = Mat4::pixels(static_cast<float>(width), static_cast<float>(height));
    glUniformMatrix4fv(glGetUniformLocation(copy_, "uProj"), 1, GL_FALSE, proj.data());
}

// With no scene texture it does nothing, and the target keeps what it already shows.
void UiPass::stretchScene(GLuint scene, int width, int height) {
    if (!scene) return;
    // Blending is off so the scene replaces what was there, whatever its alpha; it is switched on
    // again at the end for the UI.
    glDisable(GL_BLEND);
    useCopy(width, height);
    float w = static_cast<float>(width), h = static_cast<float>(height);
    V a{0, 0, 0, 0, 1, 1, 1, 1, 0}, b{w, 0, 1, 0, 1, 1, 1, 1, 0}, c{w, h, 1, 1, 1, 1, 1, 1, 0}, d{0, h, 0, 1, 1, 1, 1, 1, 0};
    side_.assign({a, b, c, a, c, d});
    drawSide(scene);
    ++stats_.drawCalls;
    glUseProgram(program_);
    glBindVertexArray(vao_);
    glEnable(GL_BLEND);
}

// Writes the nearest depth wherever opaque UI will cover the scene, so the depth test can reject
// scene pixels nobody would see. Call it after prepare(), which collects the rectangles, with the
// scene's target bound and its depth already cleared, and before the scene is drawn.
void UiPass::occlude(int targetWidth, int targetHeight, int width, int height) {
    if (!ok() || !covering_ || opaque_.empty() || targetWidth <= 0 || targetHeight <= 0 || width <= 0 || height <= 0) return;
    const float tw = static_cast<float>(targetWidth), th = static_cast<float>(targetHeight);
    const float fx = tw / static_cast<float>(width), fy = th / static_cast<float>(height);
    // Only pixels wholly inside; a stretched picture's filter also reads the
    // texels next to the ones it lands on, so those stay shaded.
    const float margin = targetWidth != width || targetHeight != height ? 2.0f : 0.0f;
    side_.clear();
    for (const Rect& r : opaque_) {
        // Rounds inwards and then applies the margin. For a 640 wide target in a 1280 wide window,
        // a rectangle from 101 to 301 scales to 50.5 and 150.5, is rounded to 51 and 150, and ends
        // up as 53 to 148.
        float x0 = std::max(0.0f, std::ceil(r.x * fx) + margin), y0 = std::max(0.0f, std::ceil(r.y * fy) + margin);
        float x1 = std::min(tw, std::floor(r.xMax() * fx) - margin), y1 = std::min(th, std::floor(r.yMax() * fy) - margin);
        if (x1 - x0 < 8 || y1 - y0 < 8) continue;  // not worth a rectangle
        V a{x0, y0, 0, 0, 1, 1, 1, 1, 0}, b{x1, y0, 0, 0, 1, 1, 1, 1, 0}, c{x1, y1, 0, 0, 1, 1, 1, 1, 0}, d{x0, y1, 0, 0, 1, 1, 1, 1, 0};
        side_.insert(side_.end(), {a, b, c, a, c, d});
        ++stats_.covers;
    }
    if (side_.empty()) return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glViewport(0, 0, targetWidth, targetHeight);
    glUseProgram(program_);
    Mat4 proj = Mat4::pixels(tw, th);
    glUniformMatrix4fv(glGetUniformLocation(program_, "uProj"), 1, GL_FALSE, proj.data());
    glUniform1i(glGetUniformLocation(program_, "uTex"), 0);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // GL writes depth only while the depth test is enabled, so it is switched on with GL_ALWAYS,
    // which lets every pixel through.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glDepthRangef(0, 0);  // the nearest depth: nothing of the scene passes in front
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    drawSide(white_);
    ++stats_.drawCalls;
    // Colour writes, depth range and viewport are put back, but not everything is: the depth test
    // stays on with GL_LEQUAL, blending and culling stay off, and the UI program stays bound.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthRangef(0, 1);
    glDepthFunc(GL_LEQUAL);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// Fills the list and the opaque rectangles. The old content is cleared before the early return, so
// a frame without a UI system still leaves draw() with empty lists rather than last frame's.
void UiPass::prepare(Runtime& rt, int width, int height) {
    stats_ = {};
    verts_.clear();
    runs_.clear();
    runStart_ = 0;
    current_ = 0;
    opaque_.clear();
    prepared_ = true;
    ui::UiSystem* uis = rt.service<ui::UiSystem>();
    if (!ok() || width <= 0 || height <= 0 || !uis) return;
    // Rebuilt every frame, as the keys are plain object pointers that must not outlive their
    // objects.
    sliderParts_.clear();
    for (ui::Slider* s : rt.findBehaviours<ui::Slider>()) {
        if (SceneObject* f = s->fillRect.get()) sliderParts_[f] = {s, false};
        if (SceneObject* h = s->handleRect.get()) sliderParts_[h] = {s, true};
    }
    animate(rt);
    gathering_ = true;
    // The order of this loop becomes the drawing order, so later graphics cover earlier ones.
    for (ui::Graphic* g : uis->graphicsInOrder()) {
        ui::RectTransform* rtf = g->rectTransform();
        if (!rtf) continue;
        Color c = g->drawColor();
        if (c.a <= 0.001f) continue;
        Rect r = rtf->screenRect();
        if (auto it = sliderParts_.find(g->object()); it != sliderParts_.end()) r = sliderAdjusted(it->second, *g->object(), r);
        ui::Canvas* canvas = rtf->canvas();
        float scale = canvas ? canvas->scaleFactor() : 1.0f;
        Affine anim = animation(*g->object());
        ++stats_.graphics;
        // Images are scaled by the animation before they are drawn; text gets its resting
        // rectangle and the animation apart, so that its layout does not change with the scale.
        if (auto* img = dynamic_cast<ui::Image*>(g)) drawImage(*img, anim.apply(r), c, scale * anim.s);
        else if (auto* txt = dynamic_cast<ui::Text*>(g)) drawText(*txt, r, c, scale, anim);
    }
    // Overlays are added during draw(), too late for occlude(), so their rectangles are not
    // collected.
    gathering_ = false;
}

void UiPass::draw(Runtime& rt, int width, int height, GLuint scene) {
    // Calling prepare() beforehand is needed only for occlude(). The flag is cleared straight away
    // so the next frame builds its list afresh.
    if (!prepared_) prepare(rt, width, height);
    prepared_ = false;
    if (!ok() || width <= 0 || height <= 0) return;
    begin(width, height);
    glEnable(GL_BLEND);
    // Alpha uses GL_ONE for the source so that the kept picture gathers true coverage. With
    // GL_SRC_ALPHA, half alpha over a clear pixel would be stored as 0.25 instead of 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Overlays append to the same list after the scene's graphics, so they end up on top and are
    // covered by the tile signatures as well.
    for (auto& o : overlays_) o(*this, rt, width, height);
    present(width, height, scene);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace vr::render
