/*
 * Checks text layout through the glyph quads FontAtlas returns, without drawing anything. Position
 * and wrapping are judged by the rectangle around all quads, truncation and tag handling by how
 * many quads there are, so few expectations depend on exact glyph shapes. The layout tests are
 * skipped where the fonts are missing; the UTF-8 test uses no font and runs regardless.
 */
#include <gtest/gtest.h>

#include "render/font.hpp"

namespace vr::render {
namespace {

// Starts from inside-out limits, so the first quad replaces all four. An empty list leaves them as
// they are and yields a hugely negative width and height, which a lone upper limit on size would
// let through.
Rect boundsOf(const std::vector<GlyphQuad>& q) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& g : q) {
        x0 = std::min(x0, g.screen.x);
        y0 = std::min(y0, g.screen.y);
        x1 = std::max(x1, g.screen.xMax());
        y1 = std::max(y1, g.screen.yMax());
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

class TextLayout : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so no test lays out text with
        // an atlas that failed to load.
        if (!atlas.ok()) GTEST_SKIP() << "the DejaVu fonts are not installed";
    }
    FontAtlas atlas;
    TextStyle style(ui::TextAnchor a = ui::TextAnchor::UpperLeft, float size = 20) {
        TextStyle s;
        s.fontSize = size;
        s.alignment = a;
        return s;
    }
};

TEST_F(TextLayout, AlignmentPlacesTheTextInItsBox) {
    Rect box{100, 100, 400, 200};
    Rect centre = boundsOf(atlas.layout("Level 12", style(ui::TextAnchor::MiddleCenter), box));
    EXPECT_NEAR(centre.center().x, box.center().x, 3);
    // The tolerance is wider than across, because the bounds follow the glyphs' own heights and
    // not the full line height.
    EXPECT_NEAR(centre.center().y, box.center().y, 8);
    Rect ul = boundsOf(atlas.layout("Level 12", style(ui::TextAnchor::UpperLeft), box));
    EXPECT_NEAR(ul.x, box.x, 3);
    // y grows upwards, so the top of the box is yMax, here 300: the text's top must lie above 292
    // and no higher than 301.
    EXPECT_GT(ul.yMax(), box.yMax() - 8);
    EXPECT_LE(ul.yMax(), box.yMax() + 1);
    Rect lr = boundsOf(atlas.layout("Level 12", style(ui::TextAnchor::LowerRight), box));
    EXPECT_NEAR(lr.xMax(), box.xMax(), 3);
    EXPECT_LT(lr.y, box.y + 8);
}

TEST_F(TextLayout, WrapsAtSpacesTruncatesBelowAndOverflowsWhenAsked) {
    const std::string s = "Watch a short video to double your coins";
    Rect narrow{0, 0, 120, 400};
    Rect wrapped = boundsOf(atlas.layout(s, style(), narrow));
    EXPECT_LE(wrapped.width, narrow.width + 1);
    EXPECT_GT(wrapped.height, 60) << "several lines";
    TextStyle over = style();
    over.horizontalOverflow = ui::HorizontalWrapMode::Overflow;
    Rect one = boundsOf(atlas.layout(s, over, narrow));
    EXPECT_GT(one.width, narrow.width) << "one long line";
    EXPECT_LT(one.height, 30);
    // A box two lines tall keeps two lines of the wrapped text.
    size_t all = atlas.layout(s, style(), narrow).size();
    size_t kept = atlas.layout(s, style(), {0, 0, 120, 50}).size();
    EXPECT_LT(kept, all);
    EXPECT_GT(kept, 0u);
    TextStyle spill = style();
    spill.verticalOverflow = ui::VerticalWrapMode::Overflow;
    // With vertical overflow the short box drops nothing, so the count equals that of the tall
    // box.
    EXPECT_EQ(atlas.layout(s, spill, {0, 0, 120, 50}).size(), all);
}

TEST_F(TextLayout, RichTextTagsStyleAndDisappear) {
    auto plain = atlas.layout("Coins 250", style(), {0, 0, 500, 100});
    auto tagged = atlas.layout("<b>Coins</b> <color=#ff0000>250</color>", style(), {0, 0, 500, 100});
    ASSERT_EQ(tagged.size(), plain.size()) << "tags draw nothing";
    // The last quad is the 0 inside the colour tag. The first is the bold C, which keeps the
    // default white because a bold tag sets no colour.
    EXPECT_EQ(tagged.back().color, Color(1, 0, 0, 1));
    EXPECT_EQ(tagged.front().color, Color::white());
    TextStyle raw = style();
    raw.richText = false;
    // The string has 12 characters, of which only the 5 letters of the word would be left if the
    // tags were still read.
    EXPECT_GT(atlas.layout("<b>Coins</b>", raw, {0, 0, 500, 100}).size(), 5u) << "without rich text the tags are text";
    // An unknown tag stays as text.
    EXPECT_EQ(atlas.layout("<x>", style(), {0, 0, 500, 100}).size(), 3u);
}

TEST(Utf8, DecodesAndReplacesBadBytes) {
    EXPECT_EQ(decodeUtf8("a\xc3\xa9\xe2\x82\xac"), std::u32string(U"a\u00e9\u20ac"));
    // The literal is split because a hex escape takes in every hex digit after it, and b is one.
    EXPECT_EQ(decodeUtf8("a\xff" "b"), std::u32string(U"a\ufffd" "b"));
    // A sequence cut off by the end of the text gives one replacement character for each of its
    // bytes, here two, not one for the whole.
    EXPECT_EQ(decodeUtf8("\xe2\x82"), std::u32string(U"\ufffd\ufffd"));
}

}  // namespace
}  // namespace vr::render
