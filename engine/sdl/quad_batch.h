#pragma once
// QuadBatch: textured, coloured rectangles in screen pixels (origin bottom-left), drawn in the order given.
// Quads that share a texture, a sampling mode and a clip rectangle go to GL in one call.

#include <vector>

#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/sdl/gl.h"
#include "engine/sdl/screen_mapping.h"

namespace engine::sdl {

enum class SampleMode : int { Rgba = 0, Coverage = 1 };  // coverage: the texture's red channel is the alpha

class QuadBatch {
 public:
  QuadBatch();

  // Starts a pass over a `screen_w` x `screen_h` screen drawn into the `viewport` of the framebuffer.
  void Begin(float screen_w, float screen_h, const PixelRect& viewport);
  // `uv` corners: (u0, v0) at the rectangle's top-left, (u1, v1) at its bottom-right.
  void Add(const Rect& rect, float u0, float v0, float u1, float v1, const Color& color, GLuint texture,
           SampleMode mode, const Rect& clip);
  void Flush();
  void End() { Flush(); }
  std::size_t DrawCalls() const { return draw_calls_; }

 private:
  struct Vertex {
    float x, y, u, v, r, g, b, a;
  };
  GlProgram program_;
  GlVertexArray vao_;
  GlBuffer vbo_;
  GLint screen_loc_ = -1, mode_loc_ = -1, tex_loc_ = -1;
  std::vector<Vertex> vertices_;
  GLuint texture_ = 0;
  SampleMode mode_ = SampleMode::Rgba;
  Rect clip_{};
  float screen_w_ = 1, screen_h_ = 1;
  PixelRect viewport_;
  std::size_t draw_calls_ = 0;
};

}  // namespace engine::sdl
