#pragma once
// Draws the UI model over the scene: every canvas in sorting order, images
// (plain, sprite, nine-sliced, filled), texts, and sliders' fill and handle
// placed at their values. Overlays (the ad stand-in's banner and cards) draw
// through the same quads after the canvases.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/runtime/runtime.hpp"
#include "platform/ui/ui.hpp"
#include "render/font.hpp"
#include "render/gl.hpp"

namespace vr::render {

struct UiStats {
    int graphics = 0;
    int quads = 0;
    int drawCalls = 0;
    int redrawnTiles = 0;  // tiles of the kept picture drawn again this frame
    int covers = 0;        // opaque rectangles the scene was told it need not shade
    bool direct = false;   // drawn straight into the window, not through the kept picture
};

class UiPass {
public:
    explicit UiPass(FontAtlas& fonts);  // needs a current GL ES 3 context
    ~UiPass();
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    bool ok() const { return program_ != 0; }
    // Lays out this frame's canvases; called before the scene is drawn so
    // what they cover is known then. draw() calls it when nobody did.
    void prepare(Runtime& rt, int width, int height);
    // Into the bound framebuffer (the scene at targetW x targetH for a window
    // of width x height): the nearest depth, colour untouched, where this
    // frame's opaque UI will cover the picture, so the scene's pixels there
    // fail the depth test instead of being shaded and then painted over.
    void occlude(int targetWidth, int targetHeight, int width, int height);
    // Whether occlude() marks anything (on unless turned off; for comparisons).
    void setCovering(bool on) { covering_ = on; }
    // Draws the UI over the window. `scene`, when given, is the scene drawn
    // smaller: it is stretched over the whole window (filtered as the texture
    // is set) under the UI, in the same pass where the kept picture is used.
    void draw(Runtime& rt, int width, int height, GLuint scene = 0);
    const UiStats& stats() const { return stats_; }

    // Drawing primitives for overlays, in screen pixels (lower-left origin).
    void rect(Rect r, Color c);
    void sprite(const std::string& name, Rect r, Color c);
    void text(std::string_view s, Rect box, float pixelSize, Color c, ui::TextAnchor align, bool bold = false);
    // Whether the pass keeps its picture between frames (on unless turned off):
    // then only the tiles whose quads changed are drawn again, and the kept
    // picture is laid over the scene where the UI covers it. Off, frames are
    // drawn straight and the kept picture waits, unchanged, for it to be on.
    void setCaching(bool on);
    // Overlays draw after the canvases, every frame, in the order added.
    void addOverlay(std::function<void(UiPass&, Runtime&, int width, int height)> f) { overlays_.push_back(std::move(f)); }

private:
    struct V {
        float x, y, u, v, r, g, b, a, kind;
    };
    // x' = s x + t: what the animated elements above obj (and obj) do to its rectangle.
    struct Affine {
        float s = 1, tx = 0, ty = 0;
        Rect apply(Rect r) const { return {s * r.x + tx, s * r.y + ty, s * r.width, s * r.height}; }
    };
    struct SliderPart {
        const ui::Slider* slider;
        bool handle;
    };
    void drawImage(const ui::Image& img, Rect r, Color c, float scale);
    void drawText(const ui::Text& t, Rect r, Color c, float scale, const Affine& anim);
    void quad(Rect r, Rect uv, Color c, GLuint tex, float kind);
    void triangle(const float* xy, const float* uv, Color c, GLuint tex);
    void nineSlice(Rect r, float border, Color c, GLuint tex);
    void radial(Rect r, const ui::Image& img, Color c, GLuint tex);
    void begin(int width, int height);  // the pass's state, program and projection
    void use(GLuint tex);
    void endRun();   // closes the run of quads that share a texture
    void submit();   // uploads the pass's vertices and draws its runs
    void drawSide(GLuint tex);  // side_'s triangles, apart from the pass's own quads
    void drawRuns();
    // Draws the frame's quads through the kept picture, or straight when
    // they change over most of the area they cover.
    void present(int width, int height, GLuint scene);
    void stretchScene(GLuint scene, int width, int height);  // no scene: nothing
    void useCopy(int width, int height);  // the plain texture read, in pixels
    void tileSignatures(int width, int height);
    GLuint spriteTexture(const std::string& name);
    GLuint atlasTexture();
    Rect sliderAdjusted(const SliderPart& part, const SceneObject& obj, Rect r) const;
    // Scales of the UI elements whose Animator plays now, and the product of
    // those above a graphic applied to its rectangle.
    void animate(Runtime& rt);
    Affine animation(const SceneObject& obj) const;

    FontAtlas& fonts_;
    GLuint copy_ = 0;  // the stretched scene and the kept picture over it
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, white_ = 0, atlas_ = 0;
    uint64_t atlasVersion_ = 0;
    GLuint current_ = 0;
    std::vector<V> verts_;  // the whole pass, uploaded once and drawn in runs
    GLuint sideVao_ = 0, sideVbo_ = 0;
    std::vector<V> side_;       // a draw of its own: the stretched scene, the cover
    bool covering_ = true;
    bool prepared_ = false;     // this frame's canvases are laid out in verts_
    bool gathering_ = false;    // laying out canvases (overlays are drawn over the cover, not part of it)
    std::vector<Rect> opaque_;  // pixels: plain quads of full opacity among this frame's canvases
    struct Run {
        GLuint texture;
        GLsizei first, count;
    };
    std::vector<Run> runs_;
    size_t runStart_ = 0;
    std::unordered_map<std::string, GLuint> sprites_;
    std::unordered_map<const SceneObject*, SliderPart> sliderParts_;
    struct AnimState {
        Ref<ui::Animator> animator;
        size_t seen = 0;          // fired triggers already answered
        double popStart = -1e9;   // real time of the last trigger
    };
    std::unordered_map<uint64_t, AnimState> anims_;
    struct Animated {
        float scale;
        Vec2 centre;  // pixels
    };
    std::unordered_map<const SceneObject*, Animated> animated_;
    std::vector<std::function<void(UiPass&, Runtime&, int, int)>> overlays_;
    // The kept picture: premultiplied colour, transparent where no UI is.
    static constexpr int kTile = 32;  // pixels
    bool caching_ = true;
    RenderTarget cache_;
    bool cacheValid_ = false;
    uint64_t cachedAtlas_ = 0;  // the glyph atlas's version the kept picture was drawn with
    int tilesX_ = 0, tilesY_ = 0;
    std::vector<uint64_t> signatures_, previous_;  // per tile: the quads over it, in order
    struct TileRect {
        int x0, y0, x1, y1;  // tiles, end exclusive
    };
    std::vector<TileRect> dirty_;
    UiStats stats_;
};

}  // namespace vr::render
