/*
 * Wraps one FreeType face and hands out glyph bitmaps, advances and line metrics in pixels. Open
 * must succeed before any of these can be asked for. The face holds one current size and one glyph
 * slot, which every measuring or rendering call reuses: each sets the size first and copies its
 * results out before returning. Calls on the same object must therefore not overlap between
 * threads.
 */
#include "engine/sdl/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace engine::sdl {

// Keeps the FreeType types out of the header. The face is released before the library because
// closing the library also destroys its faces. A size of 0 means none has been set yet.
struct FontFace::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int size = 0;
  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

// A non-empty PLANET_FONT is returned without checking that the file exists; a bad path shows up
// when Open fails, and the list is not tried then.
std::string FontFace::FindSystemFont() {
  if (const char* env = std::getenv("PLANET_FONT"); env && *env) return env;
  static const char* const kCandidates[] = {
      "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
      "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
  };
  // Passing an error code makes a failed lookup count as "not there" instead of throwing.
  std::error_code ec;
  for (const char* path : kCandidates)
    if (std::filesystem::is_regular_file(path, ec)) return path;
  return {};
}

// Each early return destroys `font`, and Impl then releases whatever had been created so far.
std::unique_ptr<FontFace> FontFace::Open(const std::string& path, std::string& error) {
  std::unique_ptr<FontFace> font(new FontFace());
  font->impl_ = std::make_unique<Impl>();
  font->path_ = path;
  if (FT_Init_FreeType(&font->impl_->library) != 0) {
    error = "FreeType does not start";
    return nullptr;
  }
  // Index 0 picks the first face, which matters for .ttc files, as they hold several.
  if (path.empty() || FT_New_Face(font->impl_->library, path.c_str(), 0, &font->impl_->face) != 0) {
    error = "cannot read the font \"" + path + "\"";
    return nullptr;
  }
  // Bitmap-only fonts come in fixed sizes, while SetSize has to accept any pixel size.
  if (!FT_IS_SCALABLE(font->impl_->face)) {
    error = "the font \"" + path + "\" is not scalable";
    return nullptr;
  }
  return font;
}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
FontFace::~FontFace() = default;

// Requests are limited to 1..1024, so 0 becomes 1 and 5000 becomes 1024. The last size is
// remembered, which spares FreeType the work when the same one is asked for again.
bool FontFace::SetSize(int pixel_size) {
  pixel_size = std::clamp(pixel_size, 1, 1024);
  if (impl_->size == pixel_size) return true;
  if (FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(pixel_size)) != 0) return false;
  impl_->size = pixel_size;
  return true;
}

// FreeType gives index 0 for a character the face does not have.
bool FontFace::HasGlyph(char32_t codepoint) const { return FT_Get_Char_Index(impl_->face, codepoint) != 0; }

// On a failed size or load the result is empty with zero advance. A space has no pixels but still
// returns its advance, since that is filled in before the bitmap is checked.
GlyphBitmap FontFace::Render(char32_t codepoint, int pixel_size) {
  GlyphBitmap out;
  if (!SetSize(pixel_size)) return out;
  FT_Face face = impl_->face;
  if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER) != 0) return out;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  // FreeType counts in 64ths of a pixel: 832 means 13 pixels.
  out.advance = static_cast<float>(slot->advance.x) / 64.0f;
  out.bearing_x = slot->bitmap_left;
  out.bearing_y = slot->bitmap_top;
  // Only 8-bit grey bitmaps are taken (what FT_LOAD_RENDER gives for outline fonts).
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return out;
  out.width = static_cast<int>(bm.width);
  out.height = static_cast<int>(bm.rows);
  out.coverage.resize(static_cast<std::size_t>(out.width) * out.height);
  for (int row = 0; row < out.height; ++row) {
    // Source rows are `pitch` bytes apart, which can be more than the width. With width 5 and
    // pitch 8, rows start at 0, 8, 16 and are packed to 0, 5, 10.
    const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
    std::copy(src, src + out.width, out.coverage.begin() + static_cast<std::ptrdiff_t>(row) * out.width);
  }
  return out;
}

// Loads with the default hinting, as Render does, so measured and drawn text advance alike. A
// failure gives 0.
float FontFace::Advance(char32_t codepoint, int pixel_size) {
  if (!SetSize(pixel_size)) return 0;
  if (FT_Load_Char(impl_->face, codepoint, FT_LOAD_DEFAULT) != 0) return 0;
  return static_cast<float>(impl_->face->glyph->advance.x) / 64.0f;
}

// The metrics belong to the face's current size, so SetSize must come first; if it fails, all
// values stay 0.
LineMetrics FontFace::Metrics(int pixel_size) {
  LineMetrics m;
  if (!SetSize(pixel_size)) return m;
  const FT_Size_Metrics& sm = impl_->face->size->metrics;
  m.ascender = static_cast<float>(sm.ascender) / 64.0f;
  // FreeType gives the descender as negative below the baseline: -256 becomes 4 pixels.
  m.descender = -static_cast<float>(sm.descender) / 64.0f;
  m.line_height = static_cast<float>(sm.height) / 64.0f;
  return m;
}

}  // namespace engine::sdl
