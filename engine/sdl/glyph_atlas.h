#pragma once
// GlyphAtlas: the glyphs drawn so far, rendered by the font face into one single-channel GL texture, packed
// in shelves. Glyphs are added as texts need them; when the texture is full it starts over, first telling its
// user, who draws what it has batched from the old contents.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "engine/sdl/font_face.h"
#include "engine/sdl/gl.h"
#include "engine/sdl/text_layout.h"

namespace engine::sdl {

struct AtlasGlyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // v0 is the bitmap's top row
  int width = 0, height = 0;
  int bearing_x = 0, bearing_y = 0;
};

class GlyphAtlas final : public TextMetrics {
 public:
  explicit GlyphAtlas(std::unique_ptr<FontFace> face, int size = 1024);

  const AtlasGlyph& Get(char32_t codepoint, int pixel_size);
  GLuint Texture() const { return texture_.Get(); }
  // Runs just before the atlas starts over (the glyphs fetched so far are then gone).
  void SetBeforeStartOver(std::function<void()> fn) { before_start_over_ = std::move(fn); }
  int StartOvers() const { return start_overs_; }

  float Advance(char32_t codepoint, int pixel_size) override;
  LineMetrics Metrics(int pixel_size) override { return face_->Metrics(pixel_size); }

 private:
  void Clear();
  static std::uint64_t Key(char32_t c, int px) { return (static_cast<std::uint64_t>(px) << 32) | c; }

  std::unique_ptr<FontFace> face_;
  int size_;
  GlTexture texture_;
  std::map<std::uint64_t, AtlasGlyph> glyphs_;
  std::map<std::uint64_t, float> advances_;
  int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
  int start_overs_ = 0;
  std::function<void()> before_start_over_;
};

}  // namespace engine::sdl
