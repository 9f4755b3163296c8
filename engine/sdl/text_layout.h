#pragma once
// Text layout: where each character of a UI text goes inside its rectangle. Plain arithmetic over the font's
// metrics, so that it can be checked with made-up metrics.
//
// Lines break at "\n" and wrap where the next character would cross the right edge: at the last space of
// the line when there is one, else before that character (Chinese has no spaces and wraps anywhere). The
// block is placed by the alignment, lines one under the other; text beyond the rectangle's bottom still
// shows (it is not cut). With rich text on, <b> <i> <size=N> and their closing tags are dropped and
// <color=#RRGGBB> / <color=#RRGGBBAA> / </color> colour what they enclose; anything else stays as typed.

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/sdl/font_face.h"
#include "engine/ui/ui_graphic.h"

namespace engine::sdl {

// What the layout needs to know of a font at one pixel size.
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  virtual float Advance(char32_t codepoint, int pixel_size) = 0;
  virtual LineMetrics Metrics(int pixel_size) = 0;
};

struct PlacedGlyph {
  char32_t codepoint = 0;
  Vector2 pen{};  // the pen position on the baseline, y up
  Color color{};
};

struct TextStyle {
  int pixel_size = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool rich_text = true;
  Color color{1, 1, 1, 1};
};

// UTF-8 to code points; a malformed sequence becomes U+FFFD and decoding goes on after it.
std::u32string DecodeUtf8(std::string_view text);

// Where a UI text is laid out in framebuffer pixels: its element's on-screen box (`rect`, scale applied) times
// `raster_scale` (framebuffer pixels per screen pixel), and its font size times the element's scale as well,
// so that a text grows and shrinks with the element that holds it. A pixel size of 0: nothing to draw.
struct TextRaster {
  Rect rect;
  int pixel_size = 0;
};
TextRaster PlaceText(const Rect& rect, Vector2 scale, int font_size, float raster_scale);

// The glyphs of `text` laid out in `rect` (y up), in reading order. Spaces and line breaks place nothing.
std::vector<PlacedGlyph> LayoutText(std::string_view text, const Rect& rect, const TextStyle& style,
                                    TextMetrics& metrics);

}  // namespace engine::sdl
