/*
 * Gathers rectangles as triangles on the CPU and sends them to GL in batches. Begin fixes the
 * screen size and viewport, Add appends quads and flushes by itself when the texture, mode or clip
 * changes, and End sends what is left. Because a batch is only ever continued by the next matching
 * quad, later quads paint over earlier ones. Flush sets the GL state it needs on each call, so
 * other drawing may happen between batches.
 */
#include "engine/sdl/quad_batch.h"

#include <cmath>
#include <stdexcept>

namespace engine::sdl {
namespace {

// Maps screen pixels to clip space: on a screen 1080 wide, x = 540 gives 540 / 1080 * 2 - 1 = 0,
// the centre. Both spaces have y up, so nothing is flipped.
const char* const kVertex = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Mode 1 must stay equal to SampleMode::Coverage, as Flush passes the enum's number: the colour
// comes from the vertex and red scales only its alpha. Any other value multiplies texture and
// vertex colour.
const char* const kFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
uniform int u_mode;
out vec4 o_color;
void main() {
  vec4 t = texture(u_tex, v_uv);
  o_color = u_mode == 1 ? vec4(v_color.rgb, v_color.a * t.r) : t * v_color;
}
)";

}  // namespace

// Needs a current GL context. A failed shader build throws, so a constructed batch has a usable
// program.
QuadBatch::QuadBatch() {
  std::string error;
  program_ = BuildProgram(kVertex, kFragment, error);
  if (!program_) throw std::runtime_error("the UI shader does not build: " + error);
  screen_loc_ = glGetUniformLocation(program_.Get(), "u_screen");
  mode_loc_ = glGetUniformLocation(program_.Get(), "u_mode");
  tex_loc_ = glGetUniformLocation(program_.Get(), "u_tex");
  vao_ = MakeVertexArray();
  vbo_ = MakeBuffer();
  glBindVertexArray(vao_.Get());
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.Get());
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
  glBindVertexArray(0);
}

// Quads still pending from an earlier pass are discarded here, so End must come before the next
// Begin. Sizes of zero or less become 1, since both the shader and the scissor scale divide by
// them.
void QuadBatch::Begin(float screen_w, float screen_h, const PixelRect& viewport) {
  screen_w_ = screen_w > 0 ? screen_w : 1;
  screen_h_ = screen_h > 0 ? screen_h : 1;
  viewport_ = viewport;
  vertices_.clear();
  texture_ = 0;
  draw_calls_ = 0;
  clip_ = {0, 0, screen_w_, screen_h_};
}

void QuadBatch::Add(const Rect& r, float u0, float v0, float u1, float v1, const Color& c, GLuint texture,
                    SampleMode mode, const Rect& clip) {
  // Dropping empty clips here also keeps Flush from asking for a negative scissor size, which GL
  // rejects.
  if (r.width <= 0 || r.height <= 0 || clip.width <= 0 || clip.height <= 0) return;
  // The pending quads must be drawn before the three fields below change, because Flush reads its
  // texture, mode and clip from them.
  if (!vertices_.empty() && (texture != texture_ || mode != mode_ || !(clip == clip_))) Flush();
  texture_ = texture;
  mode_ = mode;
  clip_ = clip;
  const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
  // Two triangles; the top edge (y1) takes v0.
  const Vertex tl{x0, y1, u0, v0, c.r, c.g, c.b, c.a}, tr{x1, y1, u1, v0, c.r, c.g, c.b, c.a};
  const Vertex bl{x0, y0, u0, v1, c.r, c.g, c.b, c.a}, br{x1, y0, u1, v1, c.r, c.g, c.b, c.a};
  // The two triangles share the diagonal from bottom-left to top-right, and both run
  // anticlockwise.
  vertices_.insert(vertices_.end(), {bl, br, tr, bl, tr, tl});
}

// An empty batch returns before touching any GL state and is not counted as a draw call.
void QuadBatch::Flush() {
  if (vertices_.empty()) return;
  glUseProgram(program_.Get());
  glUniform2f(screen_loc_, screen_w_, screen_h_);
  glUniform1i(mode_loc_, static_cast<int>(mode_));
  glUniform1i(tex_loc_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glEnable(GL_BLEND);
  // Alpha gets its own factors so that coverage adds up: 0.5 drawn over an opaque pixel leaves 0.5
  // + 1 * 0.5 = 1, where the colour factors would leave 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glViewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
  // The clip rectangle in framebuffer pixels.
  const float kx = static_cast<float>(viewport_.width) / screen_w_, ky = static_cast<float>(viewport_.height) / screen_h_;
  glEnable(GL_SCISSOR_TEST);
  // The near edge rounds down and the far edge up, so a partly covered pixel is kept. At a scale
  // of 0.5, a clip from x = 3 to 8 covers 1.5 to 4 and becomes start 1, width 3.
  const auto sx = static_cast<GLint>(std::floor(clip_.x * kx)), sy = static_cast<GLint>(std::floor(clip_.y * ky));
  glScissor(viewport_.x + sx, viewport_.y + sy, static_cast<GLsizei>(std::ceil((clip_.x + clip_.width) * kx)) - sx,
            static_cast<GLsizei>(std::ceil((clip_.y + clip_.height) * ky)) - sy);
  glBindVertexArray(vao_.Get());
  glBindBuffer(GL_ARRAY_BUFFER, vbo_.Get());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  glBindVertexArray(0);
  // The scissor test would also cut later clears and draws, so it does not outlive the batch.
  glDisable(GL_SCISSOR_TEST);
  vertices_.clear();
  ++draw_calls_;
}

}  // namespace engine::sdl
