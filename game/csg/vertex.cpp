/*
 * Moves vertices between engine meshes and the boolean operations, keeping track of which
 * attributes each one really has. GetVertices sets a flag for each attribute it reads,
 * TransformVertex and Mix carry the flags along, and SetMesh writes just the attributes that all
 * vertices share. Flags and fields must stay in step, since a field without its flag is ignored
 * when mixing and writing.
 */
#include "game/csg/vertex.h"

#include "engine/base/log.h"
#include "engine/render/mesh.h"
#include "engine/scene/scene_object.h"

namespace Holvane::CSG {

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

// Negation is exact, so flipping twice gives back the same vertex. The tree operations rely on
// this when they invert a tree and later invert it back.
void Vertex::Flip() {
  if (hasNormal()) m_Normal = -m_Normal;
  if (hasTangent()) m_Tangent = {-m_Tangent.x, -m_Tangent.y, -m_Tangent.z, -m_Tangent.w};
}

std::vector<Vertex> VertexUtility::GetVertices(const engine::Mesh* mesh) {
  std::vector<Vertex> out;
  if (mesh == nullptr) return out;
  const auto n = static_cast<std::size_t>(mesh->VertexCount());
  // An absent attribute comes as an empty array, which does not match n, so its flag stays unset.
  auto fits = [n](auto span) { return span.size() == n; };
  auto pos = mesh->Vertices();
  auto col = mesh->Colors();
  auto nor = mesh->Normals();
  auto tan = mesh->Tangents();
  auto uv0 = mesh->Uv2D(0), uv1 = mesh->Uv2D(1);
  auto uv2 = mesh->Uv4D(2), uv3 = mesh->Uv4D(3);
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    Vertex& v = out[i];
    // Positions are read without a size test: the mesh must have as many of them as VertexCount
    // says.
    v.set_position(pos[i]);
    if (fits(col)) v.set_color(col[i]);
    if (fits(nor)) v.set_normal(nor[i]);
    if (fits(tan)) v.set_tangent(tan[i]);
    if (fits(uv0)) v.set_uv0(uv0[i]);
    // From the second channel on, the field's number is one ahead of the mesh channel: channel 1
    // goes to m_UV2, 2 to m_UV3 and 3 to m_UV4. SetMesh maps them back the same way.
    if (fits(uv1)) v.set_uv2(uv1[i]);
    if (fits(uv2)) v.set_uv3(uv2[i]);
    if (fits(uv3)) v.set_uv4(uv3[i]);
  }
  return out;
}

bool VertexUtility::SetMesh(engine::Mesh* mesh, const std::vector<Vertex>& vertices) {
  if (mesh == nullptr) {
    engine::Debug::LogError("VertexUtility.SetMesh: mesh");
    return false;
  }
  // Only the attributes every vertex has: a mixed list never writes an array with holes.
  VertexAttributes present = VertexAttributes::All;
  // Flags are intersected: a vertex with position, color and normal (1 + 32 + 64 = 97) and one
  // with position and normal (65) leave 65, so color is written for neither. With no vertices the
  // value stays All, but the arrays are empty and no optional attribute is set.
  for (const Vertex& v : vertices) present = present & v.m_Attributes;
  auto has = [present](VertexAttributes a) { return (present & a) == a; };
  std::vector<Vector3> pos, nor;
  std::vector<engine::Color> col;
  std::vector<Vector4> tan, uv2, uv3;
  std::vector<Vector2> uv0, uv1;
  for (const Vertex& v : vertices) {
    pos.push_back(v.m_Position);
    if (has(VertexAttributes::Color)) col.push_back(v.m_Color);
    if (has(VertexAttributes::Texture0)) uv0.push_back(v.m_UV0);
    if (has(VertexAttributes::Normal)) nor.push_back(v.m_Normal);
    if (has(VertexAttributes::Tangent)) tan.push_back(v.m_Tangent);
    if (has(VertexAttributes::Texture1)) uv1.push_back(v.m_UV2);
    if (has(VertexAttributes::Texture2)) uv2.push_back(v.m_UV3);
    if (has(VertexAttributes::Texture3)) uv3.push_back(v.m_UV4);
  }
  // Only non-empty arrays are written below, so without the clear an attribute of the old mesh
  // could remain beside the new vertices.
  mesh->Clear();
  mesh->SetVertices(pos);
  if (!col.empty()) mesh->SetColors(col);
  if (!uv0.empty()) mesh->SetUv(0, std::span<const Vector2>(uv0));
  if (!nor.empty()) mesh->SetNormals(nor);
  if (!tan.empty()) mesh->SetTangents(tan);
  if (!uv1.empty()) mesh->SetUv(1, std::span<const Vector2>(uv1));
  if (!uv2.empty()) mesh->SetUv(2, std::span<const Vector4>(uv2));
  if (!uv3.empty()) mesh->SetUv(3, std::span<const Vector4>(uv3));
  return true;
}

namespace {
// With a = 2, b = 10 and w = 0.25 this gives 1.5 + 2.5 = 4. A weight of 0 gives a and 1 gives b.
float L(float a, float b, float w) { return a * (1 - w) + b * w; }
Vector2 L(Vector2 a, Vector2 b, float w) { return {L(a.x, b.x, w), L(a.y, b.y, w)}; }
// Each component is mixed alone and the length is not restored: (1,0,0) and (0,1,0) at 0.5 give
// (0.5,0.5,0), about 0.71 long.
Vector3 L(Vector3 a, Vector3 b, float w) { return {L(a.x, b.x, w), L(a.y, b.y, w), L(a.z, b.z, w)}; }
Vector4 L(Vector4 a, Vector4 b, float w) { return {L(a.x, b.x, w), L(a.y, b.y, w), L(a.z, b.z, w), L(a.w, b.w, w)}; }
engine::Color L(engine::Color a, engine::Color b, float w) {
  return {L(a.r, b.r, w), L(a.g, b.g, w), L(a.b, b.b, w), L(a.a, b.a, w)};
}

// The flag and the field pointer must name the same attribute, as nothing here checks that they
// match. When neither vertex has it, out keeps its default value and no flag.
template <class T>
void MixOne(const Vertex& x, const Vertex& y, float w, VertexAttributes flag, T Vertex::*field, Vertex& out) {
  const bool hx = x.HasArrays(flag), hy = y.HasArrays(flag);
  if (hx && hy) out.*field = L(x.*field, y.*field, w);
  else if (hx) out.*field = x.*field;
  else if (hy) out.*field = y.*field;
  else return;
  // Set when even one side has the attribute, so a cut vertex can carry more flags than one of its
  // ends.
  out.m_Attributes = out.m_Attributes | flag;
}
}  // namespace

// The weight runs from x to y, so a plane split passes the fraction of the edge at which the plane
// is met. The position is mixed without looking at its flag.
Vertex VertexUtility::Mix(const Vertex& x, const Vertex& y, float weight) {
  Vertex v;
  v.set_position(L(x.m_Position, y.m_Position, weight));
  MixOne(x, y, weight, VertexAttributes::Color, &Vertex::m_Color, v);
  MixOne(x, y, weight, VertexAttributes::Normal, &Vertex::m_Normal, v);
  MixOne(x, y, weight, VertexAttributes::Tangent, &Vertex::m_Tangent, v);
  MixOne(x, y, weight, VertexAttributes::Texture0, &Vertex::m_UV0, v);
  MixOne(x, y, weight, VertexAttributes::Texture1, &Vertex::m_UV2, v);
  MixOne(x, y, weight, VertexAttributes::Texture2, &Vertex::m_UV3, v);
  MixOne(x, y, weight, VertexAttributes::Texture3, &Vertex::m_UV4, v);
  return v;
}

Vertex VertexUtility::TransformVertex(const engine::Placement& transform, const Vertex& v) {
  // Starting from a copy keeps color, texture coordinates and flags, so the fields below can be
  // assigned directly without marking them again.
  Vertex out = v;
  out.m_Position = transform.TransformPoint(v.m_Position);
  if (v.hasNormal()) out.m_Normal = transform.TransformDirection(v.m_Normal);
  if (v.hasTangent()) {
    // Only the rotation is applied to x, y and z. The w component is not part of the direction and
    // passes through unchanged.
    Vector3 d = transform.Rotation() * Vector3{v.m_Tangent.x, v.m_Tangent.y, v.m_Tangent.z};
    out.m_Tangent = {d.x, d.y, d.z, v.m_Tangent.w};
  }
  return out;
}

}  // namespace Holvane::CSG
