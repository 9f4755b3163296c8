/*
 * Turns GLSL source held in string constants into linked programs, one for each ShaderKind, and
 * feeds them material values. The library's constructor compiles the whole set up front, so a GL
 * context has to be current by then. One mesh shader pair serves three of the kinds through
 * preprocessor defines, and the full-screen passes share a vertex stage. To draw, a caller maps a
 * material's shader name to a kind, gets the program, makes it current and then applies the
 * material. Uniform locations are cached in each program as they are first asked for.
 */
#include "engine/sdl/shader_library.h"

#include <stdexcept>

#include "engine/render/material.h"

namespace engine::sdl {
namespace {

// The attribute locations 0 to 3 are fixed here, so a mesh's vertex arrays must use the same
// numbers. v_local keeps the untransformed position, which the SPHERE_UV variant needs to find its
// direction from the centre.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
uniform mat4 u_model;
uniform mat4 u_view_proj;
out vec3 v_world;
out vec3 v_local;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
  vec4 world = u_model * vec4(a_pos, 1.0);
  v_world = world.xyz;
  v_local = a_pos;
  v_normal = mat3(u_model) * a_normal;
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = u_view_proj * world;
}
)";

// LIT, MARKER and SPHERE_UV are switched on by the defines that Build puts in front. Lit
// brightness runs from 0.35 facing away from the light to 1.0 facing it. With a marker radius of 1
// the ring is full within 0.06 of distance 0.86 and gone 0.14 away from it, while the fill stays
// at 0.25 up to 0.8 and fades out at 1.
const char* const kMeshFragment = R"(
in vec3 v_world;
in vec3 v_local;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec3 u_light_dir;
#ifdef MARKER
uniform vec4 _CircleCenterPoint;
uniform float _CircleRadius;
uniform vec4 _CircleColor;
#endif
out vec4 o_color;
// Texture coordinates run up from the image's bottom row (images are uploaded top row first).
vec2 TexCoord() {
#ifdef SPHERE_UV
  // A planet maps its texture by the direction from its centre, per fragment, with the sphere's own formula
  // (u = 0.5 + atan(x, z) / 2 pi, v = 0.5 + asin(y) / pi): the same picture as its vertices' uv, without the
  // smear where u wraps from 1 back to 0 inside one triangle. Dents push along that direction and keep it.
  vec3 d = normalize(v_local);
  vec2 uv = vec2(0.5 + atan(d.x, d.z) / 6.28318531, 0.5 + asin(clamp(d.y, -1.0, 1.0)) / 3.14159265);
#else
  vec2 uv = v_uv;
#endif
  return vec2(uv.x, 1.0 - uv.y);
}

void main() {
  vec4 albedo = texture(_MainTex, TexCoord()) * _Color * v_color;
  vec3 color = albedo.rgb;
#ifdef LIT
  float len = length(v_normal);
  // A mesh without normals is drawn unlit rather than black.
  if (len > 1e-4) color *= 0.35 + 0.65 * max(dot(v_normal / len, u_light_dir), 0.0);
#endif
#ifdef MARKER
  float d = distance(v_world, _CircleCenterPoint.xyz);
  float r = max(_CircleRadius, 1e-4);
  // A ring with a faint fill: it shows where the press landed without hiding the surface under it.
  float ring = 1.0 - smoothstep(0.06 * r, 0.14 * r, abs(d - 0.86 * r));
  float fill = 0.25 * (1.0 - smoothstep(0.8 * r, r, d));
  color = mix(color, _CircleColor.rgb, max(ring, fill) * _CircleColor.a);
#endif
  o_color = vec4(color, albedo.a);
}
)";

// Needs no vertex attributes, just a draw of three vertices. IDs 0, 1 and 2 give p = (0,0), (2,0)
// and (0,2), so the positions are (-1,-1), (3,-1) and (-1,3), and v_uv runs from 0 to 1 over the
// visible part.
const char* const kFullScreenVertex = R"(
out vec2 v_uv;
void main() {
  // One triangle that covers the whole target.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Samples v_uv as it is, without the flip the mesh shader makes, so the source's first row lands
// at the bottom of the target.
const char* const kCopyFragment = R"(
in vec2 v_uv;
uniform sampler2D u_source;
out vec4 o_color;
void main() { o_color = texture(u_source, v_uv); }
)";

// Rotates in units of u_size rather than in 0 to 1 coordinates, so a target that is not square is
// turned without shear. For 800 x 600 the radius is 400: with _RotScale 10 the centre turns by 1
// radian, a point 200 away by 0.25, and points 400 or more away stay put.
const char* const kSwirlFragment = R"(
in vec2 v_uv;
uniform sampler2D u_source;
uniform vec2 u_size;
uniform float _RotScale;
out vec4 o_color;
void main() {
  vec2 p = (v_uv - 0.5) * u_size;
  float radius = 0.5 * max(u_size.x, u_size.y);
  float t = clamp(1.0 - length(p) / radius, 0.0, 1.0);
  float angle = _RotScale * 0.1 * t * t;
  float c = cos(angle), s = sin(angle);
  p = vec2(c * p.x - s * p.y, s * p.x + c * p.y);
  o_color = texture(u_source, p / u_size + 0.5);
}
)";

std::unique_ptr<ShaderProgram> Build(const char* vertex, const char* fragment, const std::string& defines,
                                     std::map<std::string, Vector4, std::less<>> floats,
                                     std::map<std::string, Vector4, std::less<>> vectors) {
  // GLSL wants #version ahead of any other code, so the defines come after it and before the
  // shared source. Each define must end in a newline or it would run into what follows.
  const std::string head = "#version 330 core\n" + defines;
  const std::string vs = head + vertex, fs = head + fragment;
  std::string error;
  GlProgram program = BuildProgram(vs.c_str(), fs.c_str(), error);
  if (!program) throw std::runtime_error("a shader does not build: " + error);
  return std::make_unique<ShaderProgram>(std::move(program), std::move(floats), std::move(vectors));
}

}  // namespace

// The match is case-sensitive and the first hit wins, so a name with both "Planet" and "Unlit" is
// a Planet. Copy is never returned; callers ask for it by kind.
ShaderKind ShaderKindFor(std::string_view name) {
  auto has = [&](std::string_view part) { return name.find(part) != std::string_view::npos; };
  if (has("Swirl")) return ShaderKind::Swirl;
  if (has("Planet")) return ShaderKind::Planet;
  if (has("Unlit") || has("Particle") || has("Line") || has("Trail")) return ShaderKind::Unlit;
  return ShaderKind::Standard;
}

ShaderProgram::ShaderProgram(GlProgram program, std::map<std::string, Vector4, std::less<>> float_defaults,
                             std::map<std::string, Vector4, std::less<>> vector_defaults)
    : program_(std::move(program)),
      float_defaults_(std::move(float_defaults)),
      vector_defaults_(std::move(vector_defaults)) {}

// A location of -1, for a name the program does not use, is cached like any other, so the driver
// is asked once per name.
GLint ShaderProgram::Uniform(std::string_view name) {
  if (auto it = locations_.find(name); it != locations_.end()) return it->second;
  // GL needs a null-terminated name, which a string_view does not promise.
  const std::string key(name);
  return locations_[key] = glGetUniformLocation(program_.Get(), key.c_str());
}

// The program must already be current, since glUniform writes to the program in use. Uniform
// values stay in a program between draws, so the defaults are written first to clear what an
// earlier material left under those names.
void ShaderProgram::ApplyMaterial(const Material* material) {
  for (const auto& [name, v] : float_defaults_)
    if (GLint at = Uniform(name); at >= 0) glUniform1f(at, v.x);
  for (const auto& [name, v] : vector_defaults_)
    if (GLint at = Uniform(name); at >= 0) glUniform4f(at, v.x, v.y, v.z, v.w);
  if (!material) return;
  // Only the names this program declares are looked up, so unknown values cost one failed lookup, once.
  for (const auto& [name, v] : material->floats)
    if (GLint at = Uniform(name); at >= 0) glUniform1f(at, v);
  for (const auto& [name, v] : material->vectors)
    if (GLint at = Uniform(name); at >= 0) glUniform4f(at, v.x, v.y, v.z, v.w);
}

ShaderLibrary::ShaderLibrary() {
  const std::map<std::string, Vector4, std::less<>> none;
  // White leaves the product of texture and vertex colour unchanged when a material has no _Color.
  const std::map<std::string, Vector4, std::less<>> colour{{"_Color", {1, 1, 1, 1}}};
  programs_[ShaderKind::Standard] = Build(kMeshVertex, kMeshFragment, "#define LIT\n", none, colour);
  programs_[ShaderKind::Unlit] = Build(kMeshVertex, kMeshFragment, "", none, colour);
  // The marker's uniforms exist just in this variant. SPHERE_UV takes the mesh's local origin as
  // the sphere's centre, so the mesh has to be modelled around it.
  programs_[ShaderKind::Planet] =
      Build(kMeshVertex, kMeshFragment, "#define LIT\n#define MARKER\n#define SPHERE_UV\n", {{"_CircleRadius", {1, 0, 0, 0}}},
            {{"_Color", {1, 1, 1, 1}}, {"_CircleCenterPoint", {0, 0, 0, 0}}, {"_CircleColor", {1, 0.45f, 0.1f, 1}}});
  programs_[ShaderKind::Swirl] = Build(kFullScreenVertex, kSwirlFragment, "", {{"_RotScale", {0, 0, 0, 0}}}, none);
  programs_[ShaderKind::Copy] = Build(kFullScreenVertex, kCopyFragment, "", none, none);
}

}  // namespace engine::sdl
