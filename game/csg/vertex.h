#pragma once
// The vertex the boolean operations carry: every attribute a mesh may have, with flags saying which are present,
// so a cut through a triangle can mix whatever the source mesh had and write back only that.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/math.h"

namespace engine {
class Mesh;
class Placement;
}  // namespace engine

namespace Holvane::CSG {

enum class VertexAttributes : std::uint32_t {
  Position = 1,
  Texture0 = 2,
  Texture1 = 4,
  Lightmap = 4,
  Texture2 = 8,
  Texture3 = 16,
  Color = 32,
  Normal = 64,
  Tangent = 128,
  All = 255,
};
constexpr VertexAttributes operator|(VertexAttributes a, VertexAttributes b) {
  return static_cast<VertexAttributes>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr VertexAttributes operator&(VertexAttributes a, VertexAttributes b) {
  return static_cast<VertexAttributes>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}

struct Vertex {
  engine::Vector3 m_Position{};
  engine::Color m_Color{};
  engine::Vector3 m_Normal{};
  engine::Vector4 m_Tangent{};
  engine::Vector2 m_UV0{};
  engine::Vector2 m_UV2{};
  engine::Vector4 m_UV3{};
  engine::Vector4 m_UV4{};
  VertexAttributes m_Attributes{};

  bool HasArrays(VertexAttributes attribute) const { return (m_Attributes & attribute) == attribute; }
  bool hasPosition() const { return HasArrays(VertexAttributes::Position); }
  bool hasColor() const { return HasArrays(VertexAttributes::Color); }
  bool hasNormal() const { return HasArrays(VertexAttributes::Normal); }
  bool hasTangent() const { return HasArrays(VertexAttributes::Tangent); }
  bool hasUV0() const { return HasArrays(VertexAttributes::Texture0); }
  bool hasUV2() const { return HasArrays(VertexAttributes::Texture1); }
  bool hasUV3() const { return HasArrays(VertexAttributes::Texture2); }
  bool hasUV4() const { return HasArrays(VertexAttributes::Texture3); }

  engine::Vector3 position() const { return m_Position; }
  void set_position(engine::Vector3 v) { m_Position = v; Mark(VertexAttributes::Position); }
  engine::Color color() const { return m_Color; }
  void set_color(engine::Color v) { m_Color = v; Mark(VertexAttributes::Color); }
  engine::Vector3 normal() const { return m_Normal; }
  void set_normal(engine::Vector3 v) { m_Normal = v; Mark(VertexAttributes::Normal); }
  engine::Vector4 tangent() const { return m_Tangent; }
  void set_tangent(engine::Vector4 v) { m_Tangent = v; Mark(VertexAttributes::Tangent); }
  engine::Vector2 uv0() const { return m_UV0; }
  void set_uv0(engine::Vector2 v) { m_UV0 = v; Mark(VertexAttributes::Texture0); }
  engine::Vector2 uv2() const { return m_UV2; }
  void set_uv2(engine::Vector2 v) { m_UV2 = v; Mark(VertexAttributes::Texture1); }
  engine::Vector4 uv3() const { return m_UV3; }
  void set_uv3(engine::Vector4 v) { m_UV3 = v; Mark(VertexAttributes::Texture2); }
  engine::Vector4 uv4() const { return m_UV4; }
  void set_uv4(engine::Vector4 v) { m_UV4 = v; Mark(VertexAttributes::Texture3); }

  // Turns the vertex round: the normal and all four tangent components negated, where present.
  void Flip();

 private:
  void Mark(VertexAttributes a) { m_Attributes = m_Attributes | a; }
};

struct VertexUtility {
  // One vertex per mesh vertex; an attribute is taken only when its array has one element per vertex. Empty for
  // no mesh.
  static std::vector<Vertex> GetVertices(const engine::Mesh* mesh);
  // Clears the mesh and writes the attributes the vertices have (those of the first vertex: all of one mesh share
  // them). False, with an error line, for a missing mesh.
  static bool SetMesh(engine::Mesh* mesh, const std::vector<Vertex>& vertices);
  // Every attribute mixed x * (1 - weight) + y * weight where both have it, the one value where one has it.
  static Vertex Mix(const Vertex& x, const Vertex& y, float weight);
  // Into world space: the position as a point, the normal as a direction, the tangent's direction rotated.
  static Vertex TransformVertex(const engine::Placement& transform, const Vertex& v);
};

}  // namespace Holvane::CSG
