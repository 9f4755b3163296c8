/*
 * Turns a UTF-8 string into coloured glyph positions inside a rectangle whose y axis points up.
 * LayoutText decodes the bytes, strips the tags while giving each character its colour, measures
 * every character once, cuts the run into lines and then places them by the alignment. Lines are
 * index ranges into the styled characters, so the character and advance arrays must keep the same
 * indexing throughout. PlaceText is a separate earlier step that works out the pixel rectangle and
 * font size.
 */
#include "engine/sdl/text_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace engine::sdl {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Six digits are widened to eight with an opaque alpha: FF8000 becomes 0xFF8000FF, which gives red
// 1, green about 0.5, blue 0 and alpha 1.
std::optional<Color> ParseHexColor(std::u32string_view hex) {
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  std::string ascii;
  for (char32_t c : hex) {
    // Without this test the cast to char could turn a foreign character into a digit: U+0141 would
    // be cut to 0x41, an "A".
    if (c > 0x7F) return std::nullopt;
    ascii.push_back(static_cast<char>(c));
  }
  unsigned value = 0;
  auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, 16);
  // Parsing must reach the end, otherwise "12G456" would pass as 0x12.
  if (ec != std::errc{} || end != ascii.data() + ascii.size()) return std::nullopt;
  if (hex.size() == 6) value = (value << 8) | 0xFF;
  return Color{((value >> 24) & 0xFF) / 255.0f, ((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f,
               (value & 0xFF) / 255.0f};
}

struct Styled {
  char32_t c;
  Color color;
};

// The characters with their colours, the rich-text tags taken out.
std::vector<Styled> ApplyTags(const std::u32string& text, const TextStyle& style) {
  std::vector<Styled> out;
  // A stack of open colours. The style's own colour stays at the bottom, so back() is valid even
  // after surplus closing tags.
  std::vector<Color> colors{style.color};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (style.rich_text && text[i] == U'<') {
      const std::size_t close = text.find(U'>', i);
      if (close != std::u32string::npos) {
        std::u32string_view tag(text.data() + i + 1, close - i - 1);
        bool known = true;
        // These tags are accepted and dropped without effect on the characters. A bare "size=" has
        // no value and stays in the text.
        if (tag == U"b" || tag == U"/b" || tag == U"i" || tag == U"/i" || tag == U"/size" ||
            (tag.starts_with(U"size=") && tag.size() > 5)) {
        } else if (tag.starts_with(U"color=#")) {
          if (auto c = ParseHexColor(tag.substr(7))) {
            // The tag's alpha is scaled by the style's, so a text faded to 0.5 fades its coloured
            // parts as well.
            c->a *= style.color.a;
            colors.push_back(*c);
          } else {
            known = false;
          }
        } else if (tag == U"/color") {
          if (colors.size() > 1) colors.pop_back();
        } else {
          known = false;
        }
        if (known) {
          // The loop's own increment then steps past the '>'.
          i = close;
          continue;
        }
      }
    }
    // An unknown tag gives up just its '<' here and scanning goes on with the next character, so
    // in "a < b <b>" the real tag is still found.
    out.push_back({text[i], colors.back()});
  }
  return out;
}

struct Line {
  std::size_t begin, end;  // [begin, end) of the styled characters, the breaking space left out
  float width;
};

}  // namespace

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    std::size_t extra = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
      extra = 1, cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, cp = b0 & 0x07;
    }
    // A stray continuation byte leaves extra at 0, and a sequence cut off by the end of the string
    // fails the length test. For C3 A9, cp starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
    bool ok = extra > 0 && i + extra < s.size();
    for (std::size_t k = 1; ok && k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      ok = (b & 0xC0) == 0x80;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(kReplacement);
      // One byte is skipped, not the whole sequence, so a truncated E2 82 yields two replacement
      // characters.
      ++i;  // resynchronise on the next byte
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

std::vector<PlacedGlyph> LayoutText(std::string_view text, const Rect& rect, const TextStyle& style,
                                    TextMetrics& metrics) {
  const int px = std::max(1, style.pixel_size);
  const std::vector<Styled> chars = ApplyTags(DecodeUtf8(text), style);
  std::vector<float> advance(chars.size());
  for (std::size_t i = 0; i < chars.size(); ++i)
    advance[i] = chars[i].c == U'\n' ? 0 : metrics.Advance(chars[i].c, px);

  // Break into lines.
  std::vector<Line> lines;
  std::size_t begin = 0;
  float width = 0;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t last_space = kNone;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i].c == U'\n') {
      lines.push_back({begin, i, width});
      begin = i + 1;
      width = 0;
      last_space = kNone;
      continue;
    }
    // A space never starts a new line but hangs past the edge. Requiring i > begin puts at least
    // one character on each wrapped line, however narrow the rectangle. With width 30 and advances
    // of 10, "ab cd" breaks at 'c': the first line is "ab", 20 wide, and the next begins at 'c'.
    if (width + advance[i] > rect.width && i > begin && chars[i].c != U' ') {
      if (last_space != kNone && last_space > begin) {
        float w = 0;
        for (std::size_t k = begin; k < last_space; ++k) w += advance[k];
        lines.push_back({begin, last_space, w});
        begin = last_space + 1;
      } else {
        lines.push_back({begin, i, width});
        begin = i;
      }
      width = 0;
      // The characters between the new start and i were already passed, so their widths are
      // counted again for the new line.
      for (std::size_t k = begin; k < i; ++k) width += advance[k];
      last_space = kNone;
    }
    if (chars[i].c == U' ') last_space = i;
    width += advance[i];
  }
  // The last line is added even when empty, so a trailing line break adds to the block's height.
  lines.push_back({begin, chars.size(), width});

  // Place the block and each line.
  const LineMetrics lm = metrics.Metrics(px);
  const float line_h = lm.line_height > 0 ? lm.line_height : static_cast<float>(px);
  const float block_h = line_h * static_cast<float>(lines.size());
  // Relies on the anchors being numbered in rows of three from the upper left: 5 gives column 2
  // and row 1, the middle right.
  const int a = static_cast<int>(style.alignment);
  const int column = a % 3, row = a / 3;  // 0 left / upper, 1 centre / middle, 2 right / lower
  // In a rectangle 100 high at y 0, a middle block of 40 has its top at 70 and its bottom at 30.
  const float top = row == 0   ? rect.y + rect.height
                    : row == 1 ? rect.y + (rect.height + block_h) * 0.5f
                               : rect.y + block_h;
  std::vector<PlacedGlyph> out;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const Line& line = lines[l];
    float x = column == 0 ? rect.x : column == 1 ? rect.x + (rect.width - line.width) * 0.5f
                                                 : rect.x + rect.width - line.width;
    const float baseline = top - line_h * static_cast<float>(l) - lm.ascender;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      // Blanks place nothing, but their advance still moves the pen.
      if (chars[i].c != U' ' && chars[i].c != U'\t') out.push_back({chars[i].c, {x, baseline}, chars[i].color});
      x += advance[i];
    }
  }
  return out;
}

}  // namespace engine::sdl

namespace engine::sdl {

TextRaster PlaceText(const Rect& rect, Vector2 scale, int font_size, float raster_scale) {
  TextRaster out;
  // The height's scale sizes the letters (a text is as tall as its lines); a flattened element draws none.
  const float k = raster_scale * scale.y;
  // Written as !(k > 0) so that NaN is turned away too. The pixel size then stays 0; LayoutText
  // would raise that to 1, so the caller has to test for it.
  if (!(k > 0) || font_size <= 0 || !(raster_scale > 0)) return out;
  out.rect = {rect.x * raster_scale, rect.y * raster_scale, rect.width * raster_scale, rect.height * raster_scale};
  // Font size 14 with scale 1.5 and raster scale 2 gives 42. The lower bound keeps tiny text from
  // rounding to 0, which means nothing to draw.
  out.pixel_size = std::clamp(static_cast<int>(std::lround(static_cast<float>(font_size) * k)), 1, 512);
  return out;
}

}  // namespace engine::sdl
