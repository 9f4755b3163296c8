#pragma once
// A mesh in world space as the boolean operations see it: vertices, one triangle list per material.

#include <memory>
#include <vector>

#include "game/csg/polygon.h"

namespace engine {
class Mesh;
class Material;
class Placement;
class SceneObject;
}  // namespace engine

namespace Holvane::CSG {

class Model {
 public:
  std::vector<Vertex> m_Vertices;
  std::vector<std::shared_ptr<engine::Material>> m_Materials;
  std::vector<std::vector<int>> m_Indices;  // one triangle list per material, in the same order

  Model() = default;
  // The shared mesh of the object's mesh filter and the shared materials of its renderer, in world space.
  // Throws std::invalid_argument("mesh") when the object has no mesh.
  explicit Model(engine::SceneObject& sceneObject);
  // Throws std::invalid_argument naming "mesh" or "transform" for a missing one. Sub-meshes that are not
  // triangle lists are skipped.
  Model(const engine::Mesh* mesh, std::vector<std::shared_ptr<engine::Material>> materials,
        const engine::Placement* transform);
  // A fan of triangles per polygon, grouped by material in order of first meeting; vertices are not shared.
  explicit Model(const std::vector<Polygon>& polygons);

  const std::vector<Vertex>& vertices() const { return m_Vertices; }
  const std::vector<std::shared_ptr<engine::Material>>& materials() const { return m_Materials; }
  const std::vector<std::vector<int>>& indices() const { return m_Indices; }

  // Every three indices of a list make a polygon with that list's material. Triangles without area and
  // vertices that are not finite numbers give none: `degenerate` (when given) counts them.
  std::vector<Polygon> ToPolygons(std::size_t* degenerate = nullptr) const;
  // A new engine mesh of the vertices, one triangle sub-mesh per index list.
  std::shared_ptr<engine::Mesh> mesh() const;
};

}  // namespace Holvane::CSG
