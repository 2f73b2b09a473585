#pragma once
// Text for the UI: DejaVu faces rasterised with stb_truetype into one glyph
// atlas (a size is baked the first time it is asked for), and the layout of a
// UI text into glyph quads: alignment, wrapping, truncation, line spacing and
// the rich-text tags <b>, <i>, <color=...> and <size=...>.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/geometry.hpp"
#include "platform/ui/graphics.hpp"

namespace vr::render {

// Where the DejaVu fonts live (fonts-dejavu-core).
constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu";

struct GlyphQuad {
    Rect screen;   // pixels, lower-left origin
    Rect uv;       // atlas coordinates 0..1: y is v at the quad's lower edge, y + height at its upper edge
    Color color;
};

struct TextStyle {
    std::string font = ui::Text::kDefaultFont;
    float fontSize = 14;   // in the text's units
    float scale = 1;       // screen pixels per unit (the canvas's scale factor)
    ui::FontStyle style = ui::FontStyle::Normal;
    ui::TextAnchor alignment = ui::TextAnchor::UpperLeft;
    ui::HorizontalWrapMode horizontalOverflow = ui::HorizontalWrapMode::Wrap;
    ui::VerticalWrapMode verticalOverflow = ui::VerticalWrapMode::Truncate;
    float lineSpacing = 1;
    bool richText = true;
    Color color = Color::white();
};

class FontAtlas {
public:
    static constexpr int kAtlasSize = 2048;
    // Loads the faces; ok() is false (and the log says why) when the regular face is missing.
    explicit FontAtlas(std::string fontDir = kFontDir);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    bool ok() const;
    // Glyph quads of `text` laid out in `box` (pixels, lower-left origin).
    std::vector<GlyphQuad> layout(std::string_view text, const TextStyle& style, Rect box);
    // Width and height in pixels of the text on one line per hard break (no wrapping).
    Vec2 measure(std::string_view text, const TextStyle& style);

    // One byte of coverage a pixel, rows top first; `version` changes when glyphs are added.
    const std::vector<uint8_t>& pixels() const;
    uint64_t version() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Decodes UTF-8; invalid bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view s);

}  // namespace vr::render
