#pragma once
// TriangleTree: a bounding-volume hierarchy over the triangles of a mesh, in the mesh's own coordinates, so
// that a ray or a box asks only the few triangles near it (a ray against 80,000 triangles visits a few dozen).
//
// Built once from a copy of the positions and indices (the mesh may change afterwards without touching it).
// Nodes and triangles are stored flat, in traversal order: the hot arrays of every query.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/mesh.h"
#include "engine/physics/physics_geometry.h"

namespace engine {

class TriangleTree {
 public:
  TriangleTree() = default;
  // Triangles whose indices name no vertex, or with a corner that is not a finite point, are left out.
  TriangleTree(std::span<const Vector3> positions, std::span<const std::int32_t> triangles);

  bool Empty() const { return tris_.empty(); }
  int TriangleCount() const { return static_cast<int>(tris_.size()); }
  const Bounds& GetBounds() const { return bounds_; }

  struct Hit {
    float t;         // in lengths of the ray's direction
    int triangle;    // index of the triangle in the mesh's list (triangle i = indices 3i .. 3i+2)
    Vector3 normal;  // front normal, unit length
  };
  // The nearest triangle met within max_t; `back` asks for back faces instead of front ones.
  std::optional<Hit> Raycast(Vector3 origin, Vector3 direction, float max_t, bool back = false) const;

  // Calls fn(triangle, mesh index) for each triangle whose box meets `box`.
  template <class Fn>
  void Query(const Bounds& box, Fn&& fn) const;

 private:
  struct Node {
    Vector3 min, max;
    std::int32_t first;  // leaf: first triangle; inner: index of the right child (the left is next)
    std::int32_t count;  // triangles of a leaf; 0 for an inner node
  };
  std::int32_t Build(std::vector<std::int32_t>& order, std::vector<Vector3>& centroids, std::int32_t begin,
                     std::int32_t end, const std::vector<geometry::Triangle>& source);

  std::vector<Node> nodes_;
  std::vector<geometry::Triangle> tris_;
  std::vector<std::int32_t> ids_;  // mesh triangle index of each stored triangle
  Bounds bounds_{};
};

template <class Fn>
void TriangleTree::Query(const Bounds& box, Fn&& fn) const {
  if (nodes_.empty()) return;
  const Vector3 lo = box.Min(), hi = box.Max();
  std::int32_t stack[64];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& n = nodes_[static_cast<std::size_t>(stack[--top])];
    if (n.min.x > hi.x || n.max.x < lo.x || n.min.y > hi.y || n.max.y < lo.y || n.min.z > hi.z || n.max.z < lo.z)
      continue;
    if (n.count > 0) {
      for (std::int32_t i = n.first; i < n.first + n.count; ++i) {
        const auto& t = tris_[static_cast<std::size_t>(i)];
        if (std::min({t.a.x, t.b.x, t.c.x}) > hi.x || std::max({t.a.x, t.b.x, t.c.x}) < lo.x ||
            std::min({t.a.y, t.b.y, t.c.y}) > hi.y || std::max({t.a.y, t.b.y, t.c.y}) < lo.y ||
            std::min({t.a.z, t.b.z, t.c.z}) > hi.z || std::max({t.a.z, t.b.z, t.c.z}) < lo.z)
          continue;
        fn(t, ids_[static_cast<std::size_t>(i)]);
      }
      continue;
    }
    const auto self = static_cast<std::int32_t>(&n - nodes_.data());
    stack[top++] = n.first;
    stack[top++] = self + 1;
  }
}

}  // namespace engine
