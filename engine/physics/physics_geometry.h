#pragma once
// The geometry under the physics: affine placements, shapes in world space and their tests against rays and
// against each other. Plain functions over plain values; no engine objects.
//
// Triangles face the side from which their corners a, b, c run clockwise: their front normal is
// (b - a) x (c - a), the convention of the meshes.

#include <optional>

#include "engine/math/math.h"
#include "engine/render/mesh.h"

namespace engine::geometry {

// x' = linear * x + translation, the linear part by columns.
struct Affine {
  Vector3 col[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vector3 translation{};

  Vector3 Point(Vector3 p) const { return col[0] * p.x + col[1] * p.y + col[2] * p.z + translation; }
  Vector3 Direction(Vector3 d) const { return col[0] * d.x + col[1] * d.y + col[2] * d.z; }
  float Determinant() const { return Dot(col[0], Cross(col[1], col[2])); }
  // The inverse; a placement squashed flat (a zero scale) has none.
  std::optional<Affine> Inverse() const;
  // The direction a surface normal takes under this map (the inverse transpose), normalised.
  Vector3 Normal(Vector3 n, const Affine& inverse) const;
};

struct Sphere {
  Vector3 center;
  float radius;
};

// An oriented box: centre, three unit axes and half the size along each.
struct Box {
  Vector3 center;
  Vector3 axis[3];
  Vector3 half;
};

struct Triangle {
  Vector3 a, b, c;
  Vector3 FrontNormal() const { return Cross(b - a, c - a).Normalized(); }
};

// Distance along a ray (origin, unit direction) to where it enters the shape, within max_distance. A ray that
// starts inside a shape does not hit it (a surface is only hit from outside).
std::optional<float> RaySphere(Vector3 origin, Vector3 direction, const Sphere& s, float max_distance);
// Also gives the outward normal of the face entered.
std::optional<float> RayBox(Vector3 origin, Vector3 direction, const Box& b, float max_distance, Vector3* normal);
// A triangle is hit only on its front side (or only on its back side when `back` is set). `direction` need not
// be unit length: the result counts in its lengths.
std::optional<float> RayTriangle(Vector3 origin, Vector3 direction, const Triangle& t, float max_t, bool back = false);

Vector3 ClosestPointOnTriangle(Vector3 p, const Triangle& t);
// The closest point of the solid box (p itself when inside).
Vector3 ClosestPointInBox(Vector3 p, const Box& b);
// The closest point of the box's surface and its outward normal there.
Vector3 ClosestPointOnBoxSurface(Vector3 p, const Box& b, Vector3* normal);

bool BoxesOverlap(const Box& a, const Box& b);
bool BoxTriangleOverlap(const Box& box, const Triangle& t);

Bounds SphereBounds(const Sphere& s);
Bounds BoxBounds(const Box& b);
// The axis-aligned box, in the space `to` maps into, of a box given in the space `to` maps from.
Bounds TransformBounds(const Bounds& b, const Affine& to);

}  // namespace engine::geometry
