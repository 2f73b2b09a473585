/*
 * Bakes glyphs into one shared atlas with stb_truetype and lays out text as quads that point into
 * it. `layout` decodes UTF-8, strips rich-text tags into spans (one per character, with face, size
 * and colour), breaks the spans into lines and places the glyphs in the box; `measure` runs the
 * same path without limits and takes the extent. Glyphs are baked the first time a face and pixel
 * size are asked for, which can happen during either call. When the atlas is full it is emptied
 * and started again, so `version` tells a holder of a copy that the pixels changed, and texture
 * coordinates from an earlier layout hold only until such a restart.
 */
#include "render/font.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_map>

#include "platform/runtime/log.hpp"

#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include "stb_rect_pack.h"
#include "stb_truetype.h"

namespace vr::render {
namespace {

// The characters baked for every size: ASCII, Latin-1 and a few typographic extras.
std::vector<int> bakedCodepoints() {
    // Their order is the order of the glyphs in each baked set, and `cpIndex` is built from it.
    // The check for repeats matters for 0x00D7, which the Latin-1 range already holds, leaving 207
    // characters. 0xFFFD must stay in the list: text with other characters falls back to it
    // without a further check.
    std::vector<int> cps;
    for (int c = 32; c < 127; ++c) cps.push_back(c);
    for (int c = 160; c < 256; ++c) cps.push_back(c);
    for (int c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190, 0x2192, 0x2191,
                  0x2193, 0x2605, 0x2713, 0x00D7, 0xFFFD})
        if (std::find(cps.begin(), cps.end(), c) == cps.end()) cps.push_back(c);
    return cps;
}

// `info` points into `data`, so the bytes must stay in place and unchanged for as long as the face
// is used.
struct Face {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool loaded = false;
};

// `kFaces` is the count and must stay last. `kRegular` is special: it stands in for faces that did
// not load.
enum FaceIndex { kRegular, kBold, kItalic, kBoldItalic, kMono, kMonoBold, kSerif, kSerifBold, kFaces };

const char* faceFile(int i) {
    switch (i) {
        case kRegular: return "DejaVuSans.ttf";
        case kBold: return "DejaVuSans-Bold.ttf";
        case kItalic: return "DejaVuSans-Oblique.ttf";
        case kBoldItalic: return "DejaVuSans-BoldOblique.ttf";
        case kMono: return "DejaVuSansMono.ttf";
        case kMonoBold: return "DejaVuSansMono-Bold.ttf";
        case kSerif: return "DejaVuSerif.ttf";
        default: return "DejaVuSerif-Bold.ttf";
    }
}

// Matches parts of the name, ignoring case. Mono is tested first, so "DejaVu Sans Mono" is not
// taken for the plain sans, and "sans-serif" is kept out of the serif branch. Mono and serif have
// no italic here, so that flag is dropped for them; an empty or unknown name gives the sans faces.
int faceFor(std::string_view font, bool bold, bool italic) {
    std::string f(font);
    std::transform(f.begin(), f.end(), f.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (f.find("mono") != std::string::npos) return bold ? kMonoBold : kMono;
    if (f.find("serif") != std::string::npos && f.find("sans") == std::string::npos) return bold ? kSerifBold : kSerif;
    if (bold && italic) return kBoldItalic;
    if (bold) return kBold;
    if (italic) return kItalic;
    return kRegular;
}

// A run of characters with one look.
struct Span {
    char32_t ch;
    int face;
    float size;
    Color color;
};

// Takes "#rrggbb" or "#rrggbbaa", in either case, with alpha full when absent: "#ff8000" gives 1,
// 0.502, 0, 1. `out` is written only on success, so the caller can try names next.
bool parseHexColor(std::string_view v, Color& out) {
    if (v.empty() || v[0] != '#' || (v.size() != 7 && v.size() != 9)) return false;
    unsigned vals[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (v.size() - 1) / 2; ++i) {
        unsigned x = 0;
        for (size_t k = 0; k < 2; ++k) {
            char c = v[1 + i * 2 + k];
            x *= 16;
            if (c >= '0' && c <= '9') x += static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') x += static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') x += static_cast<unsigned>(c - 'A' + 10);
            else return false;
        }
        vals[i] = x;
    }
    out = {static_cast<float>(vals[0]) / 255.0f, static_cast<float>(vals[1]) / 255.0f,
           static_cast<float>(vals[2]) / 255.0f, static_cast<float>(vals[3]) / 255.0f};
    return true;
}

bool namedColor(std::string_view v, Color& out) {
    static const std::map<std::string_view, Color> names{
        {"white", Color::white()}, {"black", Color::black()}, {"red", Color::red()},
        {"green", {0, 0.5f, 0, 1}}, {"lime", Color::green()}, {"blue", Color::blue()},
        {"yellow", {1, 0.92f, 0.016f, 1}}, {"orange", {1, 0.65f, 0, 1}}, {"grey", Color::grey()},
        {"gray", Color::grey()}, {"cyan", {0, 1, 1, 1}}, {"magenta", {1, 0, 1, 1}}};
    // The match is exact, so names must be in lower case.
    auto it = names.find(v);
    if (it == names.end()) return false;
    out = it->second;
    return true;
}

}  // namespace

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's top bits give the sequence length: 0xE2 is 1110 0010, so three bytes. 0
        // marks a byte that cannot start a character.
        int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
            // Only one byte is skipped on an error, here and below, so decoding picks up again at
            // the next valid lead byte rather than losing characters after the damage.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool bad = false;
        for (int k = 1; k < len; ++k) {
            auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((c >> 6) != 2) bad = true;
            // Each following byte adds six bits: E2 82 AC builds 0x2, then 0x82, then 0x20AC, the
            // euro sign.
            cp = (cp << 6) | (c & 0x3F);
        }
        if (bad) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

// The pack context holds a pointer to `pixels` and each font info one to its file's bytes, so
// these members must not be copied or resized apart from one another.
struct FontAtlas::Impl {
    Face faces[kFaces];
    std::vector<uint8_t> pixels;
    stbtt_pack_context pack{};
    bool packing = false;
    uint64_t version = 1;
    std::vector<int> codepoints = bakedCodepoints();
    // (face, pixel size) -> glyphs in codepoint order, empty when it did not fit.
    std::map<std::pair<int, int>, std::vector<stbtt_packedchar>> baked;
    // Codepoint to its place in `codepoints`, which is also its place in each baked glyph vector.
    std::unordered_map<int, size_t> cpIndex;

    explicit Impl(const std::string& dir) {
        for (size_t i = 0; i < codepoints.size(); ++i) cpIndex[codepoints[i]] = i;
        for (int i = 0; i < kFaces; ++i) {
            std::ifstream in(dir + "/" + faceFile(i), std::ios::binary);
            // A missing file only leaves its face unloaded, and `usable` then puts the regular one
            // in its place. Without the regular face `ok` is false and layouts come out empty.
            if (!in) continue;
            faces[i].data.assign(std::istreambuf_iterator<char>(in), {});
            faces[i].loaded = !faces[i].data.empty() &&
                              stbtt_InitFont(&faces[i].info, faces[i].data.data(), stbtt_GetFontOffsetForIndex(faces[i].data.data(), 0));
        }
        if (!faces[kRegular].loaded) log::error("fonts: " + dir + "/" + faceFile(kRegular) + " cannot be read; texts are not drawn");
        resetAtlas();
    }
    ~Impl() {
        if (packing) stbtt_PackEnd(&pack);
    }
    // Ends the old packing before the pixels are cleared and a new one begins with one pixel
    // between glyphs, which keeps neighbours from bleeding into each other. The baked sets go too,
    // as their rectangles no longer match the pixels; pointers from `glyphs` are dead after this.
    void resetAtlas() {
        if (packing) stbtt_PackEnd(&pack);
        pixels.assign(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
        packing = stbtt_PackBegin(&pack, pixels.data(), kAtlasSize, kAtlasSize, 0, 1, nullptr) != 0;
        baked.clear();
        ++version;
    }
    // The face itself if it loaded, else the regular one, else -1, which callers must test before
    // indexing.
    int usable(int face) const {
        if (faces[face].loaded) return face;
        return faces[kRegular].loaded ? static_cast<int>(kRegular) : -1;
    }
    // Returns the glyph set of a face at a whole pixel size, baking it on first use, or null when
    // there is none. The face is resolved before the key is made, so faces that fell back share
    // the regular one's set. The pointer survives further insertions in the map but not a reset.
    const std::vector<stbtt_packedchar>* glyphs(int face, int px) {
        face = usable(face);
        if (face < 0 || !packing) return nullptr;
        auto key = std::make_pair(face, px);
        // An empty vector records a size that did not fit even an empty atlas, so it is not tried
        // again, at the cost of another reset, each time it is asked for.
        if (auto it = baked.find(key); it != baked.end()) return it->second.empty() ? nullptr : &it->second;
        std::vector<stbtt_packedchar> chars(codepoints.size());
        stbtt_pack_range range{};
        range.font_size = static_cast<float>(px);
        range.array_of_unicode_codepoints = codepoints.data();
        range.num_chars = static_cast<int>(codepoints.size());
        range.chardata_for_range = chars.data();
        bool fit = stbtt_PackFontRanges(&pack, faces[face].data.data(), 0, &range, 1) != 0;
        if (!fit) {
            // The atlas is full: start it again with only this size.
            resetAtlas();
            fit = stbtt_PackFontRanges(&pack, faces[face].data.data(), 0, &range, 1) != 0;
        }
        // Raised after each bake as well as by a reset, since new glyphs change the pixels too.
        ++version;
        baked[key] = fit ? chars : std::vector<stbtt_packedchar>{};
        return fit ? &baked[key] : nullptr;
    }
    struct Metrics {
        float ascent, descent, lineGap;
    };
    Metrics metrics(int face, float px) {
        face = usable(face);
        // With no font at all the line still gets a height: 80% of the size above the baseline and
        // 20% below.
        if (face < 0) return {px * 0.8f, -px * 0.2f, 0};
        int a, d, g;
        stbtt_GetFontVMetrics(&faces[face].info, &a, &d, &g);
        float s = stbtt_ScaleForPixelHeight(&faces[face].info, px);
        // Descent is negative, below the baseline, which is why the line height subtracts it.
        return {static_cast<float>(a) * s, static_cast<float>(d) * s, static_cast<float>(g) * s};
    }
    float advance(const Span& sp) {
        // Rounds the size just as the drawing loop in `layout` does. Both must agree, or line
        // breaks and alignment would rest on widths other than those drawn.
        int px = std::max(1, static_cast<int>(std::lround(sp.size)));
        const auto* g = glyphs(sp.face, px);
        if (!g) return 0;
        auto it = cpIndex.find(static_cast<int>(sp.ch));
        // Characters that were not baked take the width of 0xFFFD, the sign drawn in their place.
        if (it == cpIndex.end()) it = cpIndex.find(0xFFFD);
        return (*g)[it->second].xadvance;
    }
};

FontAtlas::FontAtlas(std::string fontDir) : impl_(std::make_unique<Impl>(fontDir)) {}
FontAtlas::~FontAtlas() = default;
bool FontAtlas::ok() const { return impl_->faces[kRegular].loaded; }
const std::vector<uint8_t>& FontAtlas::pixels() const { return impl_->pixels; }
uint64_t FontAtlas::version() const { return impl_->version; }

namespace {

// Applied to the style's size and to size tags alike, so a tag cannot ask for glyphs above 300
// pixels.
float clampSize(float px) { return std::clamp(px, 1.0f, 300.0f); }

// The text as spans, with rich-text tags applied and removed.
std::vector<Span> toSpans(std::string_view text, const TextStyle& st) {
    std::u32string s = decodeUtf8(text);
    bool baseBold = st.style == ui::FontStyle::Bold || st.style == ui::FontStyle::BoldAndItalic;
    bool baseItalic = st.style == ui::FontStyle::Italic || st.style == ui::FontStyle::BoldAndItalic;
    // Counters rather than flags, so nested tags work: after two opening b tags, one closing tag
    // leaves the text bold. Surplus closing tags stop at zero.
    int bold = 0, italic = 0;
    // Colours and sizes are stacks whose bottom entry is the style's own. Closing tags leave that
    // entry in place, so `back()` has a value to return.
    std::vector<Color> colors{st.color};
    std::vector<float> sizes{clampSize(st.fontSize * st.scale)};
    std::vector<Span> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (st.richText && s[i] == U'<') {
            size_t end = s.find(U'>', i);
            if (end != std::u32string::npos) {
                std::string tag;
                // Characters outside ASCII become '?', which matches no tag name.
                for (size_t k = i + 1; k < end; ++k) tag.push_back(s[k] < 128 ? static_cast<char>(s[k]) : '?');
                bool known = true;
                if (tag == "b") ++bold;
                else if (tag == "/b") bold = std::max(0, bold - 1);
                else if (tag == "i") ++italic;
                else if (tag == "/i") italic = std::max(0, italic - 1);
                else if (tag.rfind("color=", 0) == 0) {
                    std::string v = tag.substr(6);
                    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
                    Color c;
                    // The tag's alpha is multiplied by the style's, so text that is fading out
                    // takes its coloured parts with it: half-transparent text keeps a red word at
                    // half.
                    if (parseHexColor(v, c) || namedColor(v, c)) colors.push_back({c.r, c.g, c.b, c.a * st.color.a});
                    else known = false;
                } else if (tag == "/color") {
                    if (colors.size() > 1) colors.pop_back();
                } else if (tag.rfind("size=", 0) == 0) {
                    char* endp = nullptr;
                    float v = std::strtof(tag.c_str() + 5, &endp);
                    // A size tag is in the text's own units, like its font size.
                    if (endp && *endp == '\0' && v > 0) sizes.push_back(clampSize(v * st.scale));
                    else known = false;
                } else if (tag == "/size") {
                    if (sizes.size() > 1) sizes.pop_back();
                } else {
                    known = false;
                }
                // A known tag is skipped up to its '>'. With an unknown one only the '<' is
                // handled now, as a plain character, so the text between the brackets is shown as
                // written.
                if (known) {
                    i = end;
                    continue;
                }
            }
        }
        out.push_back({s[i], faceFor(st.font, baseBold || bold > 0, baseItalic || italic > 0), sizes.back(), colors.back()});
    }
    return out;
}

}  // namespace

// Gives the extent of the drawn glyphs, not of the pen's travel: spaces at the ends add nothing,
// and text made only of spaces measures 0 by 0. The box is empty and overflow is on, so no line is
// wrapped or cut, and the extremes are taken over all quads because alignment shifts lines against
// each other.
Vec2 FontAtlas::measure(std::string_view text, const TextStyle& style) {
    TextStyle st = style;
    st.horizontalOverflow = ui::HorizontalWrapMode::Overflow;
    st.verticalOverflow = ui::VerticalWrapMode::Overflow;
    std::vector<GlyphQuad> quads = layout(text, st, {0, 0, 0, 0});
    if (quads.empty()) return {0, 0};
    float x0 = quads[0].screen.x, x1 = quads[0].screen.xMax(), y0 = quads[0].screen.y, y1 = quads[0].screen.yMax();
    for (const auto& q : quads) {
        x0 = std::min(x0, q.screen.x);
        x1 = std::max(x1, q.screen.xMax());
        y0 = std::min(y0, q.screen.y);
        y1 = std::max(y1, q.screen.yMax());
    }
    return {x1 - x0, y1 - y0};
}

std::vector<GlyphQuad> FontAtlas::layout(std::string_view text, const TextStyle& style, Rect box) {
    std::vector<GlyphQuad> out;
    if (!ok() || text.empty()) return out;
    std::vector<Span> spans = toSpans(text, style);

    // Break into lines: hard breaks always; soft breaks at spaces (or inside
    // a word too long for a line) when wrapping.
    struct Line {
        size_t begin, end;  // spans, end exclusive, trailing spaces excluded
        float width;
        float height;       // tallest span's line height
        float ascent;
    };
    std::vector<Line> lines;
    bool wrap = style.horizontalOverflow == ui::HorizontalWrapMode::Wrap && box.width > 0;
    // The largest span sets the whole line's height and ascent. An empty line has no spans and
    // keeps the style's own face and size, so blank lines still take up room.
    auto lineMetrics = [&](size_t b, size_t e, Line& l) {
        float best = 0;
        int face = faceFor(style.font, false, false);
        float size = clampSize(style.fontSize * style.scale);
        for (size_t k = b; k < e; ++k)
            if (spans[k].size > best) {
                best = spans[k].size;
                face = spans[k].face;
                size = spans[k].size;
            }
        auto m = impl_->metrics(face, size);
        l.ascent = m.ascent;
        l.height = (m.ascent - m.descent + m.lineGap) * style.lineSpacing;
    };
    size_t start = 0;
    // The test includes `spans.size()`, so text ending in a line break gets a last empty line. The
    // default `next`, one past the size, is what ends the loop.
    while (start <= spans.size()) {
        float x = 0;
        size_t i = start, lastSpace = std::string::npos;
        float widthAtSpace = 0;
        size_t breakAt = spans.size(), next = spans.size() + 1;
        for (; i < spans.size(); ++i) {
            if (spans[i].ch == U'\n') {
                breakAt = i;
                next = i + 1;
                break;
            }
            float adv = impl_->advance(spans[i]);
            // `i > start` puts at least one character on each line, so a box narrower than a glyph
            // cannot stall the loop. A space does not cause a break; it may hang over the edge and
            // is trimmed afterwards.
            if (wrap && x + adv > box.width && i > start && spans[i].ch != U' ') {
                if (lastSpace != std::string::npos) {
                    // The space itself is dropped at the break. With advances of 10 and a width of
                    // 40, "ab cd" overflows at the d and becomes "ab" and "cd".
                    breakAt = lastSpace;
                    next = lastSpace + 1;
                    x = widthAtSpace;
                } else {
                    // No space to break at, so the word is split and this character opens the next
                    // line: a width of 50 with advances of 10 takes five characters.
                    breakAt = i;
                    next = i;
                }
                break;
            }
            if (spans[i].ch == U' ') {
                lastSpace = i;
                widthAtSpace = x;
            }
            x += adv;
        }
        if (i == spans.size()) {
            breakAt = spans.size();
            next = spans.size() + 1;
        }
        Line l{start, breakAt, 0, 0, 0};
        while (l.end > l.begin && spans[l.end - 1].ch == U' ') --l.end;
        // Summed again after the trailing spaces are gone, so centred and right-aligned lines are
        // placed by their visible text.
        for (size_t k = l.begin; k < l.end; ++k) l.width += impl_->advance(spans[k]);
        lineMetrics(l.begin, l.end, l);
        lines.push_back(l);
        start = next;
    }

    // Vertical placement: lines from the top of the box, the block aligned by the anchor.
    float total = 0;
    size_t shown = lines.size();
    if (style.verticalOverflow == ui::VerticalWrapMode::Truncate) {
        shown = 0;
        float h = 0;
        for (const Line& l : lines) {
            // The first line always shows when it fits by most of its height.
            if (h + l.height > box.height + 0.5f && !(shown == 0 && l.height * 0.6f <= box.height)) break;
            h += l.height;
            ++shown;
        }
    }
    for (size_t k = 0; k < shown; ++k) total += lines[k].height;
    int a = static_cast<int>(style.alignment);
    // Alignment counts row by row, three to a row: 5 gives column 2 and row 1, middle right.
    int col = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    // y runs upward, so `top` is the block's upper edge and lines step down from it. A block 40
    // high centred in a box from 0 to 100 starts at 70.
    float top = box.yMax();
    if (row == 1) top = box.y + box.height / 2 + total / 2;
    if (row == 2) top = box.y + total;

    float y = top;
    for (size_t k = 0; k < shown; ++k) {
        const Line& l = lines[k];
        float baseline = y - l.ascent;
        float x = box.x;
        if (col == 1) x = box.x + (box.width - l.width) / 2;
        if (col == 2) x = box.xMax() - l.width;
        // Whole pixels keep glyphs crisp.
        x = std::round(x);
        baseline = std::round(baseline);
        float pen = 0;
        for (size_t s = l.begin; s < l.end; ++s) {
            const Span& sp = spans[s];
            int px = std::max(1, static_cast<int>(std::lround(sp.size)));
            const auto* g = impl_->glyphs(sp.face, px);
            // Skips without moving the pen, matching the zero that `advance` returned for the same
            // span.
            if (!g) continue;
            auto it = impl_->cpIndex.find(static_cast<int>(sp.ch));
            if (it == impl_->cpIndex.end()) it = impl_->cpIndex.find(0xFFFD);
            const stbtt_packedchar& pc = (*g)[it->second];
            // Spaces and glyphs without pixels make no quad but still move the pen below.
            if (sp.ch != U' ' && pc.x1 > pc.x0) {
                // stb's quads run y down from the baseline; ours run y up.
                float gx0 = x + pen + pc.xoff, gx1 = x + pen + pc.xoff2;
                float gy0 = baseline - pc.yoff2, gy1 = baseline - pc.yoff;
                const float inv = 1.0f / static_cast<float>(kAtlasSize);
                // The atlas stores rows from the top down, so v starts at the glyph's lower edge
                // and the height is negative. That turns the glyph upright on a quad whose y runs
                // upward.
                Rect uv{pc.x0 * inv, pc.y1 * inv, (pc.x1 - pc.x0) * inv, -(pc.y1 - pc.y0) * inv};
                out.push_back({{gx0, gy0, gx1 - gx0, gy1 - gy0}, uv, sp.color});
            }
            pen += pc.xadvance;
        }
        y -= l.height;
    }
    return out;
}

}  // namespace vr::render
