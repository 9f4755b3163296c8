#pragma once
// The shaders the desktop draws with, chosen by a material's shader name:
//   "Standard" (and any name not listed)  lit by one light from the camera's side: _Color x _MainTex x the
//                                         vertex colour
//   names with "Planet"                   Standard plus the marker: a soft disc of radius _CircleRadius
//                                         (default 1) in _CircleColor (default orange) around the world point
//                                         _CircleCenterPoint
//   names with "Unlit", "Particle", "Line" or "Trail"   the same colours without light (effects)
//   names with "Swirl"                    the full-screen image pass: turns the image about its centre, most at
//                                         the centre and not at all at the edge, by _RotScale (0: unchanged)
//   the plain copy                        the image pass without a material
// A material's floats and vectors reach the shader's uniforms of the same names; values it lacks take the
// shader's defaults.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/math.h"
#include "engine/sdl/gl.h"

namespace engine {
class Material;
}

namespace engine::sdl {

enum class ShaderKind { Standard, Planet, Unlit, Swirl, Copy };

ShaderKind ShaderKindFor(std::string_view shader_name);

class ShaderProgram {
 public:
  ShaderProgram(GlProgram program, std::map<std::string, Vector4, std::less<>> float_defaults,
                std::map<std::string, Vector4, std::less<>> vector_defaults);
  GLuint Get() const { return program_.Get(); }
  GLint Uniform(std::string_view name);
  // Every default, then the material's own values (null: defaults only).
  void ApplyMaterial(const Material* material);

 private:
  GlProgram program_;
  std::map<std::string, GLint, std::less<>> locations_;
  std::map<std::string, Vector4, std::less<>> float_defaults_;   // value in x
  std::map<std::string, Vector4, std::less<>> vector_defaults_;
};

class ShaderLibrary {
 public:
  // Builds every program; throws with the driver's message when one does not build.
  ShaderLibrary();
  ShaderProgram& Get(ShaderKind kind) { return *programs_.at(kind); }

 private:
  std::map<ShaderKind, std::unique_ptr<ShaderProgram>> programs_;
};

}  // namespace engine::sdl
