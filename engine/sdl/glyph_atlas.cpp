/*
 * Caches rendered glyphs in one square texture, filled in rows from the corner at u = v = 0. Get
 * looks a glyph up by codepoint and pixel size; on a miss it renders the bitmap, finds a place,
 * uploads it and stores the texture coordinates. When no row is left, Clear forgets the places and
 * packing begins again.
 */
#include "engine/sdl/glyph_atlas.h"

#include <vector>

namespace engine::sdl {

GlyphAtlas::GlyphAtlas(std::unique_ptr<FontFace> face, int size) : face_(std::move(face)), size_(size) {
  texture_ = MakeTexture();
  glBindTexture(GL_TEXTURE_2D, texture_.Get());
  std::vector<std::uint8_t> zero(static_cast<std::size_t>(size_) * size_, 0);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size_, size_, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void GlyphAtlas::Clear() {
  // Must come first: quads batched earlier still refer to texels that the next uploads overwrite.
  if (before_start_over_) before_start_over_();
  glyphs_.clear();
  shelf_x_ = shelf_y_ = shelf_h_ = 0;
  ++start_overs_;
}

float GlyphAtlas::Advance(char32_t codepoint, int pixel_size) {
  const auto key = Key(codepoint, pixel_size);
  // Advances do not depend on the texture, so they outlive Clear.
  if (auto it = advances_.find(key); it != advances_.end()) return it->second;
  return advances_[key] = face_->Advance(codepoint, pixel_size);
}

// The reference points into the map: later insertions leave it valid, but a start-over during a
// later Get does not.
const AtlasGlyph& GlyphAtlas::Get(char32_t codepoint, int pixel_size) {
  const auto key = Key(codepoint, pixel_size);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  GlyphBitmap bm = face_->Render(codepoint, pixel_size);
  constexpr int kPad = 1;
  // A glyph larger than the whole atlas is not drawn.
  if (bm.width + kPad > size_ || bm.height + kPad > size_) bm.width = bm.height = 0;
  // With size 1024 and shelf_x_ 1000, a glyph 30 wide needs 1031, so it opens a new row below the
  // tallest glyph of this one.
  if (shelf_x_ + bm.width + kPad > size_) {
    shelf_y_ += shelf_h_;
    shelf_x_ = 0;
    shelf_h_ = 0;
  }
  if (shelf_y_ + bm.height + kPad > size_) Clear();
  AtlasGlyph g;
  g.width = bm.width;
  g.height = bm.height;
  g.bearing_x = bm.bearing_x;
  g.bearing_y = bm.bearing_y;
  // A glyph without pixels takes no room, yet it is stored so that it is not rendered again.
  if (bm.width > 0 && bm.height > 0) {
    glBindTexture(GL_TEXTURE_2D, texture_.Get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, shelf_x_, shelf_y_, bm.width, bm.height, GL_RED, GL_UNSIGNED_BYTE,
                    bm.coverage.data());
    const float inv = 1.0f / static_cast<float>(size_);
    g.u0 = shelf_x_ * inv;
    g.v0 = shelf_y_ * inv;
    g.u1 = (shelf_x_ + bm.width) * inv;
    g.v1 = (shelf_y_ + bm.height) * inv;
    shelf_x_ += bm.width + kPad;
    if (bm.height + kPad > shelf_h_) shelf_h_ = bm.height + kPad;
  }
  return glyphs_[key] = g;
}

}  // namespace engine::sdl
