#pragma once
// FontFace: one typeface read with FreeType, rendering glyphs to 8-bit coverage bitmaps at any pixel size.
// No GL here: the glyph atlas uploads what this renders, and the text layout needs only the metrics.
//
// The face is a system font that covers Chinese: $PLANET_FONT when set, else the first of the usual CJK fonts
// that is installed, else DejaVu Sans (Latin only).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::sdl {

struct GlyphBitmap {
  int width = 0, height = 0;
  int bearing_x = 0, bearing_y = 0;  // from the pen position to the bitmap's left and top edges, y up
  float advance = 0;                 // pixels to the next pen position
  std::vector<std::uint8_t> coverage;  // width * height, top row first
};

struct LineMetrics {
  float ascender = 0;   // above the baseline
  float descender = 0;  // below it, as a positive number
  float line_height = 0;
};

class FontFace {
 public:
  // Null with `error` set when the file cannot be read as a font.
  static std::unique_ptr<FontFace> Open(const std::string& path, std::string& error);
  // The path of the font the desktop uses; empty when none of the candidates is installed.
  static std::string FindSystemFont();
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  bool HasGlyph(char32_t codepoint) const;
  // The glyph at `pixel_size` (the em height); a missing glyph renders the face's own box.
  GlyphBitmap Render(char32_t codepoint, int pixel_size);
  // Advance only, without rendering.
  float Advance(char32_t codepoint, int pixel_size);
  LineMetrics Metrics(int pixel_size);
  const std::string& Path() const { return path_; }

 private:
  FontFace() = default;
  bool SetSize(int pixel_size);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
};

}  // namespace engine::sdl
