/*
 * Turns scene meshes into world-space polygons for the tree operations, and turns the resulting
 * polygons back into an engine mesh. On the way in, a constructor reads vertices, materials and
 * triangle lists, and ToPolygons then filters out triangles that would give no usable plane. On
 * the way out, the polygon constructor regroups the pieces by material and mesh() writes one
 * sub-mesh for each group.
 */
#include "game/csg/model.h"

#include <cmath>
#include <stdexcept>

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"

namespace Holvane::CSG {

namespace {
// An object without a filter gives null just like a filter without a mesh, so the constructor's
// one check throws for both. The raw pointer does not own the mesh.
const engine::Mesh* MeshOf(engine::SceneObject& o) {
  auto* filter = o.GetComponent<engine::MeshFilter>();
  return filter != nullptr ? filter->SharedMesh().get() : nullptr;
}
// Without a renderer the list is empty, and ToPolygons then gives its polygons a null material.
std::vector<std::shared_ptr<engine::Material>> MaterialsOf(engine::SceneObject& o) {
  auto* renderer = o.GetComponent<engine::MeshRenderer>();
  if (renderer == nullptr) return {};
  return renderer->SharedMaterials();
}
bool Finite(engine::Vector3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
}  // namespace

Model::Model(engine::SceneObject& sceneObject) : Model(MeshOf(sceneObject), MaterialsOf(sceneObject), &sceneObject.GetPlacement()) {}

Model::Model(const engine::Mesh* mesh, std::vector<std::shared_ptr<engine::Material>> materials,
             const engine::Placement* transform) {
  if (mesh == nullptr) throw std::invalid_argument("mesh");
  if (transform == nullptr) throw std::invalid_argument("transform");
  m_Vertices = VertexUtility::GetVertices(mesh);
  for (Vertex& v : m_Vertices) v = VertexUtility::TransformVertex(*transform, v);
  m_Materials = std::move(materials);
  for (int s = 0; s < mesh->SubMeshCount(); ++s) {
    if (mesh->GetTopology(s) != engine::MeshTopology::Triangles) continue;
    auto idx = mesh->GetIndices(s);
    m_Indices.emplace_back(idx.begin(), idx.end());
  }
}

Model::Model(const std::vector<Polygon>& polygons) {
  for (const Polygon& p : polygons) {
    // Materials are compared by pointer, so null forms a group of its own and two equal but
    // separate materials stay apart.
    std::size_t list = 0;
    while (list < m_Materials.size() && m_Materials[list] != p.material) ++list;
    if (list == m_Materials.size()) {
      m_Materials.push_back(p.material);
      m_Indices.emplace_back();
    }
    auto& indices = m_Indices[list];
    // A polygon of 5 vertices gives (0,1,2), (0,2,3) and (0,3,4), so 9 new vertices. The fan fills
    // the shape exactly only because polygons are convex.
    for (std::size_t k = 2; k < p.vertices.size(); ++k) {
      for (std::size_t i : {std::size_t{0}, k - 1, k}) {
        // The index is taken before the push, so it is the position the new vertex is about to
        // get.
        indices.push_back(static_cast<int>(m_Vertices.size()));
        m_Vertices.push_back(p.vertices[i]);
      }
    }
  }
}

std::vector<Polygon> Model::ToPolygons(std::size_t* degenerate) const {
  std::vector<Polygon> out;
  // Counts triangles with an index out of range too, not just those without area or with
  // non-finite positions.
  std::size_t bad = 0;
  for (std::size_t i = 0; i < m_Indices.size(); ++i) {
    const auto& list = m_Indices[i];
    auto material = i < m_Materials.size() ? m_Materials[i] : nullptr;
    // One or two left-over indices at the end are ignored and not counted: with 7 indices, t takes
    // 0 and 3 and the last index is unused.
    for (std::size_t t = 0; t + 2 < list.size(); t += 3) {
      bool ok = true;
      for (std::size_t k = 0; k < 3; ++k) {
        const int index = list[t + k];
        // The order matters: the range tests stop the expression before a bad index can reach
        // m_Vertices.
        ok = ok && index >= 0 && static_cast<std::size_t>(index) < m_Vertices.size() &&
             Finite(m_Vertices[static_cast<std::size_t>(index)].m_Position);
      }
      if (!ok) {
        ++bad;
        continue;
      }
      Polygon p({m_Vertices[static_cast<std::size_t>(list[t])], m_Vertices[static_cast<std::size_t>(list[t + 1])],
                 m_Vertices[static_cast<std::size_t>(list[t + 2])]},
                material);
      // Finite positions can still be so large that the cross product or w overflows, so the plane
      // is tested as well as the points.
      if (!p.plane.Valid() || !Finite(p.plane.normal) || !std::isfinite(p.plane.w)) {
        ++bad;
        continue;
      }
      out.push_back(std::move(p));
    }
  }
  if (degenerate != nullptr) *degenerate = bad;
  return out;
}

std::shared_ptr<engine::Mesh> Model::mesh() const {
  auto m = std::make_shared<engine::Mesh>();
  // SetMesh clears the mesh, so it has to come before the sub-meshes are set.
  VertexUtility::SetMesh(m.get(), m_Vertices);
  m->SetSubMeshCount(static_cast<int>(m_Indices.size()));
  for (std::size_t i = 0; i < m_Indices.size(); ++i) {
    std::vector<std::int32_t> tri(m_Indices[i].begin(), m_Indices[i].end());
    m->SetTriangles(tri, static_cast<int>(i));
  }
  return m;
}

}  // namespace Holvane::CSG
