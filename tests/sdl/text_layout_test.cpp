#include "engine/sdl/text_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using engine::Rect;
using engine::TextAnchor;
using engine::sdl::DecodeUtf8;
using engine::sdl::LayoutText;
using engine::sdl::PlacedGlyph;
using engine::sdl::TextStyle;

// Every character 10 pixels wide; lines 20 high with the baseline 15 below the line's top.
class FixedMetrics final : public engine::sdl::TextMetrics {
 public:
  float Advance(char32_t, int) override { return 10; }
  engine::sdl::LineMetrics Metrics(int) override { return {15, 5, 20}; }
};

std::vector<PlacedGlyph> Layout(std::string_view text, Rect rect, TextAnchor anchor = TextAnchor::UpperLeft,
                                bool rich = true) {
  FixedMetrics metrics;
  TextStyle style;
  style.alignment = anchor;
  style.rich_text = rich;
  return LayoutText(text, rect, style, metrics);
}

std::u32string Codepoints(const std::vector<PlacedGlyph>& glyphs) {
  std::u32string s;
  for (const auto& g : glyphs) s.push_back(g.codepoint);
  return s;
}

TEST(Utf8Decode, WellFormedAndMalformedInput) {
  struct Case {
    const char* bytes;
    std::u32string expected;
  } cases[] = {
      {"ab", U"ab"},
      {"\xE4\xB8\xAD\xE6\x96\x87", U"中文"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"a\xE4\xB8", U"a\uFFFD\uFFFD"},           // cut short at the end
      {"\xC0\xAF", U"\uFFFD\uFFFD"},             // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},   // a surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\x80z", U"\uFFFDz"},                      // a stray continuation byte, then decoding goes on
      {"\xE4z\xB8", U"\uFFFDz\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.expected) << c.bytes;
}

TEST(TextLayout, AlignmentPlacesTheBlockInTheRectangle) {
  const Rect rect{100, 200, 100, 60};  // "abcd" is 40 wide, one line 20 high
  struct Case {
    TextAnchor anchor;
    float x, baseline;
  } cases[] = {
      {TextAnchor::UpperLeft, 100, 260 - 15},     {TextAnchor::UpperCenter, 130, 260 - 15},
      {TextAnchor::UpperRight, 160, 260 - 15},    {TextAnchor::MiddleLeft, 100, 200 + 40 - 15},
      {TextAnchor::MiddleCenter, 130, 240 - 15},  {TextAnchor::LowerRight, 160, 200 + 20 - 15},
  };
  for (const auto& c : cases) {
    auto glyphs = Layout("abcd", rect, c.anchor);
    ASSERT_EQ(glyphs.size(), 4u);
    EXPECT_FLOAT_EQ(glyphs[0].pen.x, c.x) << int(c.anchor);
    EXPECT_FLOAT_EQ(glyphs[0].pen.y, c.baseline) << int(c.anchor);
    EXPECT_FLOAT_EQ(glyphs[3].pen.x, c.x + 30);
  }
}

TEST(TextLayout, WrapsAtSpacesThenAnywhereAndAtNewlines) {
  // Words move whole to the next line; the breaking space places nothing.
  auto words = Layout("aaa bbb", {0, 0, 50, 100});
  ASSERT_EQ(Codepoints(words), U"aaabbb");
  EXPECT_FLOAT_EQ(words[3].pen.x, 0);
  EXPECT_FLOAT_EQ(words[3].pen.y, words[0].pen.y - 20);

  // Chinese has no spaces: it breaks before the character that would cross the edge.
  auto cjk = Layout("中文测试", {0, 0, 25, 100});
  ASSERT_EQ(cjk.size(), 4u);
  EXPECT_FLOAT_EQ(cjk[1].pen.x, 10);
  EXPECT_FLOAT_EQ(cjk[2].pen.x, 0);
  EXPECT_FLOAT_EQ(cjk[2].pen.y, cjk[0].pen.y - 20);

  // A word longer than the line is cut where it must be.
  auto longword = Layout("abcdefg", {0, 0, 30, 100});
  EXPECT_FLOAT_EQ(longword[3].pen.x, 0);
  EXPECT_FLOAT_EQ(longword[6].pen.y, longword[0].pen.y - 40);

  auto lines = Layout("ab\n\ncd", {0, 0, 500, 100});
  ASSERT_EQ(Codepoints(lines), U"abcd");
  EXPECT_FLOAT_EQ(lines[2].pen.y, lines[0].pen.y - 40);  // the empty line keeps its place
}

TEST(TextLayout, RichTextTagsColourOrDisappear) {
  auto glyphs = Layout("<color=#FF000080>r<b>e</b></color>x", {0, 0, 500, 100});
  ASSERT_EQ(Codepoints(glyphs), U"rex");
  EXPECT_EQ(glyphs[0].color, (engine::Color{1, 0, 0, 128 / 255.0f}));
  EXPECT_EQ(glyphs[1].color, glyphs[0].color);
  EXPECT_EQ(glyphs[2].color, (engine::Color{1, 1, 1, 1}));
  EXPECT_FLOAT_EQ(glyphs[2].pen.x, 20);  // tags take no room

  // Tags it does not know, broken ones and tags with rich text off stay as typed.
  EXPECT_EQ(Codepoints(Layout("<foo>a", {0, 0, 500, 100})), U"<foo>a");
  EXPECT_EQ(Codepoints(Layout("<color=#GG0000>a", {0, 0, 500, 100})), U"<color=#GG0000>a");
  EXPECT_EQ(Codepoints(Layout("a<b", {0, 0, 500, 100})), U"a<b");
  EXPECT_EQ(Codepoints(Layout("<b>a</b>", {0, 0, 500, 100}, TextAnchor::UpperLeft, false)), U"<b>a</b>");
  // A closing colour tag with nothing open keeps the text's own colour.
  EXPECT_EQ(Layout("</color>a", {0, 0, 500, 100})[0].color, (engine::Color{1, 1, 1, 1}));
}

}  // namespace

namespace {

// A text scales with its element: the box arrives scaled, and the letters follow the same scale, so a window
// shrinking in its animation lays its texts out as it would at full size, only smaller.
TEST(TextPlacement, LettersScaleWithTheirElement) {
  using engine::sdl::PlaceText;
  const Rect box{100, 200, 300, 60};  // on screen, scale applied
  struct Case {
    float scale;
    float raster;
    int pixel_size;
  } cases[] = {{1, 1, 40}, {0.5f, 1, 20}, {0.25f, 2, 20}, {1, 0.5f, 20}, {0.001f, 1, 1}};
  for (const auto& c : cases) {
    const auto placed = PlaceText(box, {c.scale, c.scale}, 40, c.raster);
    EXPECT_EQ(placed.pixel_size, c.pixel_size) << c.scale << " " << c.raster;
    EXPECT_FLOAT_EQ(placed.rect.x, 100 * c.raster);
    EXPECT_FLOAT_EQ(placed.rect.width, 300 * c.raster);
  }
  EXPECT_EQ(PlaceText(box, {1, 0}, 40, 1).pixel_size, 0);  // flattened: nothing drawn
  EXPECT_EQ(PlaceText(box, {1, 1}, 0, 1).pixel_size, 0);
}

}  // namespace
