#pragma once
// Planes and convex polygons, and the split of a polygon by a plane: the one geometric step the trees are made of.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/csg/vertex.h"

namespace engine {
class Material;
}

namespace Holvane::CSG {

enum class EPolygonType : std::uint8_t { Coplanar = 0, Front = 1, Back = 2, Spanning = 3 };

struct Polygon;

// The points p with normal . p = w; a unit normal (from three points without area: none, and not valid).
struct Plane {
  engine::Vector3 normal{};
  float w = 0;

  Plane() = default;
  Plane(engine::Vector3 normal_, float w_) : normal(normal_), w(w_) {}
  Plane(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c);

  bool Valid() const { return normal.Magnitude() > 0; }
  void Flip() {
    normal = -normal;
    w = -w;
  }
  // Sorts `polygon` into one of the four lists, cutting it in two when it spans the plane. Returns its type.
  // (Taken by value: callers that own their lists move the polygons along instead of copying them.)
  EPolygonType SplitPolygon(Polygon polygon, std::vector<Polygon>& coplanarFront,
                            std::vector<Polygon>& coplanarBack, std::vector<Polygon>& front,
                            std::vector<Polygon>& back) const;
  std::string ToString() const;
};

struct Polygon {
  std::vector<Vertex> vertices;  // at least 3, convex, in one plane
  Plane plane;
  std::shared_ptr<engine::Material> material;

  // The plane from the first three vertices.
  Polygon(std::vector<Vertex> vertices_, std::shared_ptr<engine::Material> material_);
  // A piece of a polygon of `parent` plane: it keeps the parent's plane when its own first three vertices are
  // too close together to give one (a sliver cut near a corner).
  Polygon(std::vector<Vertex> vertices_, std::shared_ptr<engine::Material> material_, const Plane& parent);

  void Flip();
  std::string ToString() const;
};

}  // namespace Holvane::CSG
