/*
 * Turns a pair of shader sources into a linked program. BuildProgram compiles the vertex stage,
 * then the fragment stage, and links them into an owning GlProgram. The first failure ends the
 * work, releases what was made so far and leaves the GL log in `error`, prefixed with the step
 * that failed.
 */
#include "engine/sdl/gl.h"

#include <vector>

namespace engine::sdl {
namespace {

std::string InfoLog(GLuint object, bool is_program) {
  GLint length = 0;
  if (is_program)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return {};
  // GL's length already counts the terminating zero; the extra byte keeps the text terminated
  // whatever the driver writes.
  std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
  if (is_program)
    glGetProgramInfoLog(object, length, nullptr, text.data());
  else
    glGetShaderInfoLog(object, length, nullptr, text.data());
  return text.data();
}

GLuint CompileStage(GLenum stage, const char* source, std::string& error) {
  GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    // The log belongs to the shader object, so it is read before the delete.
    error = (stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + InfoLog(shader, false);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

GlProgram BuildProgram(const char* vertex_source, const char* fragment_source, std::string& error) {
  GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex_source, error);
  if (!vs) return {};
  GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment_source, error);
  if (!fs) {
    glDeleteShader(vs);
    return {};
  }
  // Owned from here on, so the early return after a failed link deletes the program too.
  GlProgram program(glCreateProgram());
  glAttachShader(program.Get(), vs);
  glAttachShader(program.Get(), fs);
  glLinkProgram(program.Get());
  // The program keeps the compiled stages; the shader objects themselves are no longer needed.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program.Get(), GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    error = "link: " + InfoLog(program.Get(), true);
    return {};
  }
  return program;
}

}  // namespace engine::sdl
