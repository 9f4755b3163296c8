#pragma once
// OpenGL 3.3 core entry points. On Linux the GL library (through its vendor-neutral dispatch) exports every
// core function, so they are called directly instead of through a loader; a context must be current.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <string>
#include <utility>

namespace engine::sdl {

// One GL object name with its delete function: move-only, deleted when it goes.
template <void (*Delete)(GLuint)>
class GlName {
 public:
  GlName() = default;
  explicit GlName(GLuint name) : name_(name) {}
  GlName(GlName&& o) noexcept : name_(std::exchange(o.name_, 0)) {}
  GlName& operator=(GlName&& o) noexcept {
    if (this != &o) {
      Reset();
      name_ = std::exchange(o.name_, 0);
    }
    return *this;
  }
  GlName(const GlName&) = delete;
  GlName& operator=(const GlName&) = delete;
  ~GlName() { Reset(); }

  GLuint Get() const { return name_; }
  explicit operator bool() const { return name_ != 0; }
  void Reset() {
    if (name_) Delete(name_);
    name_ = 0;
  }

 private:
  GLuint name_ = 0;
};

namespace gl_detail {
inline void DeleteBuffer(GLuint n) { glDeleteBuffers(1, &n); }
inline void DeleteVertexArray(GLuint n) { glDeleteVertexArrays(1, &n); }
inline void DeleteTexture(GLuint n) { glDeleteTextures(1, &n); }
inline void DeleteFramebuffer(GLuint n) { glDeleteFramebuffers(1, &n); }
inline void DeleteRenderbuffer(GLuint n) { glDeleteRenderbuffers(1, &n); }
inline void DeleteProgram(GLuint n) { glDeleteProgram(n); }
}  // namespace gl_detail

using GlBuffer = GlName<gl_detail::DeleteBuffer>;
using GlVertexArray = GlName<gl_detail::DeleteVertexArray>;
using GlTexture = GlName<gl_detail::DeleteTexture>;
using GlFramebuffer = GlName<gl_detail::DeleteFramebuffer>;
using GlRenderbuffer = GlName<gl_detail::DeleteRenderbuffer>;
using GlProgram = GlName<gl_detail::DeleteProgram>;

inline GlBuffer MakeBuffer() {
  GLuint n = 0;
  glGenBuffers(1, &n);
  return GlBuffer(n);
}
inline GlVertexArray MakeVertexArray() {
  GLuint n = 0;
  glGenVertexArrays(1, &n);
  return GlVertexArray(n);
}
inline GlTexture MakeTexture() {
  GLuint n = 0;
  glGenTextures(1, &n);
  return GlTexture(n);
}

// Compiles and links a program from vertex and fragment sources; an empty program with `error` set when either
// stage does not compile or the program does not link.
GlProgram BuildProgram(const char* vertex_source, const char* fragment_source, std::string& error);

}  // namespace engine::sdl
