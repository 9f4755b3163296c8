#include "game/csg/polygon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/csg/csg.h"

namespace Holvane::CSG {

using engine::Vector3;

// The normal is made of unit length, so that the tolerance is a distance whatever the polygon's size: with the
// raw cross product it would shrink with the area, and the neighbours of a small triangle on a curved surface
// would count as lying in its plane while a large triangle would be split by its own rounding noise.
Plane::Plane(Vector3 a, Vector3 b, Vector3 c) {
  const Vector3 n = engine::Cross(b - a, c - a);
  const float m = n.Magnitude();
  if (m > 0 && std::isfinite(m)) {
    normal = n / m;
    w = engine::Dot(normal, a);
  }
}

namespace {
std::string VectorText(Vector3 v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f, %.1f)", v.x, v.y, v.z);
  return buf;
}
}  // namespace

std::string Plane::ToString() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, " %g", w);
  return VectorText(normal) + buf;
}

EPolygonType Plane::SplitPolygon(Polygon polygon, std::vector<Polygon>& coplanarFront,
                                 std::vector<Polygon>& coplanarBack, std::vector<Polygon>& front,
                                 std::vector<Polygon>& back) const {
  const float eps = CSG::epsilon();
  const auto& vs = polygon.vertices;
  const std::size_t n = vs.size();
  std::uint8_t type = 0;
  // Small polygons (a triangle) stay on the stack.
  std::uint8_t small_types[8];
  std::vector<std::uint8_t> big_types;
  std::uint8_t* types = small_types;
  if (n > 8) {
    big_types.resize(n);
    types = big_types.data();
  }
  for (std::size_t i = 0; i < n; ++i) {
    const float t = engine::Dot(normal, vs[i].m_Position) - w;
    const std::uint8_t ty = t < -eps ? 2 : (t > eps ? 1 : 0);
    type |= ty;
    types[i] = ty;
  }
  switch (static_cast<EPolygonType>(type)) {
    case EPolygonType::Coplanar:
      (engine::Dot(normal, polygon.plane.normal) > 0 ? coplanarFront : coplanarBack).push_back(std::move(polygon));
      break;
    case EPolygonType::Front:
      front.push_back(std::move(polygon));
      break;
    case EPolygonType::Back:
      back.push_back(std::move(polygon));
      break;
    case EPolygonType::Spanning: {
      std::vector<Vertex> f, b;
      f.reserve(n + 1);
      b.reserve(n + 1);
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const std::uint8_t ti = types[i], tj = types[j];
        const Vertex& vi = vs[i];
        const Vertex& vj = vs[j];
        if (ti != 2) f.push_back(vi);
        if (ti != 1) b.push_back(vi);
        if ((ti | tj) == 3) {
          const float t = (w - engine::Dot(normal, vi.m_Position)) / engine::Dot(normal, vj.m_Position - vi.m_Position);
          Vertex v = VertexUtility::Mix(vi, vj, t);
          f.push_back(v);
          b.push_back(v);
        }
      }
      if (f.size() >= 3) front.emplace_back(std::move(f), polygon.material, polygon.plane);
      if (b.size() >= 3) back.emplace_back(std::move(b), polygon.material, polygon.plane);
      break;
    }
  }
  return static_cast<EPolygonType>(type);
}

Polygon::Polygon(std::vector<Vertex> vertices_, std::shared_ptr<engine::Material> material_)
    : vertices(std::move(vertices_)), material(std::move(material_)) {
  if (vertices.size() >= 3) plane = Plane(vertices[0].m_Position, vertices[1].m_Position, vertices[2].m_Position);
}

Polygon::Polygon(std::vector<Vertex> vertices_, std::shared_ptr<engine::Material> material_, const Plane& parent)
    : Polygon(std::move(vertices_), std::move(material_)) {
  if (!plane.Valid()) plane = parent;
}

void Polygon::Flip() {
  std::reverse(vertices.begin(), vertices.end());
  for (Vertex& v : vertices) v.Flip();
  plane.Flip();
}

std::string Polygon::ToString() const {
  return "[" + std::to_string(vertices.size()) + "] " + VectorText(plane.normal);
}

}  // namespace Holvane::CSG
