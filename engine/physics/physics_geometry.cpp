/*
 * Answers geometric questions about spheres, oriented boxes and triangles with free functions that
 * keep no state between calls. Ray tests return an optional distance, empty for a miss or a hit
 * beyond the reach. Overlap tests try a fixed set of axes and report contact only when none of
 * them separates the two shapes. Box code takes dot products with the box's axes to work in its
 * own frame, so it relies on those axes being unit length and mutually perpendicular.
 */
#include "engine/physics/physics_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::geometry {
namespace {

constexpr float kEpsilon = 1e-7f;

float Component(Vector3 v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

}  // namespace

std::optional<Affine> Affine::Inverse() const {
  const float det = Determinant();
  // The determinant shrinks with the cube of a uniform scale: 1e-6 gives 1e-18 and passes, 1e-7
  // gives 1e-21 and counts as flat.
  if (std::fabs(det) < 1e-20f) return std::nullopt;
  // Rows of the inverse are the cross products of the columns, over the determinant.
  Vector3 r0 = Cross(col[1], col[2]) / det;
  Vector3 r1 = Cross(col[2], col[0]) / det;
  Vector3 r2 = Cross(col[0], col[1]) / det;
  Affine inv;
  inv.col[0] = {r0.x, r1.x, r2.x};
  inv.col[1] = {r0.y, r1.y, r2.y};
  inv.col[2] = {r0.z, r1.z, r2.z};
  // Solving x' = M x + t for x gives M^-1 x' - M^-1 t. Direction reads the columns of inv, so they
  // must be filled in before this line.
  inv.translation = -inv.Direction(translation);
  return inv;
}

Vector3 Affine::Normal(Vector3 n, const Affine& inverse) const {
  // (M^-1)^T n: the dot products of n with the columns of M^-1 are the rows of its transpose.
  Vector3 out{Dot(inverse.col[0], n), Dot(inverse.col[1], n), Dot(inverse.col[2], n)};
  return out.Normalized();
}

std::optional<float> RaySphere(Vector3 o, Vector3 d, const Sphere& s, float max_distance) {
  Vector3 m = o - s.center;
  float c = m.SqrMagnitude() - s.radius * s.radius;
  if (c <= 0) return std::nullopt;  // starts inside
  float b = Dot(m, d);
  if (b > 0) return std::nullopt;   // outside and pointing away
  float disc = b * b - c;
  if (disc < 0) return std::nullopt;
  // The smaller root of t^2 + 2bt + c = 0 is the entry point; leaving out the t^2 factor assumes d
  // has unit length. From 5 units away towards a sphere of radius 1: b = -5, c = 24, disc = 1, t =
  // 4.
  float t = -b - std::sqrt(disc);
  if (t < 0 || t > max_distance) return std::nullopt;
  return t;
}

std::optional<float> RayBox(Vector3 o, Vector3 d, const Box& b, float max_distance, Vector3* normal) {
  Vector3 rel = o - b.center;
  float t_enter = -std::numeric_limits<float>::infinity();
  float t_exit = std::numeric_limits<float>::infinity();
  int enter_axis = -1;
  float enter_sign = 0;
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    float e = Dot(rel, b.axis[i]);
    float f = Dot(d, b.axis[i]);
    float h = Component(b.half, i);
    if (std::fabs(e) > h) inside = false;
    if (std::fabs(f) < kEpsilon) {
      if (std::fabs(e) > h) return std::nullopt;  // parallel and outside this slab
      continue;
    }
    // Distances to the planes at -h and +h. With h = 1, e = -3 and f = 1 they are 2 and 4, so the
    // ray enters through the -h face and sign stays -1; a negative f swaps them and the normal
    // flips.
    float t1 = (-h - e) / f, t2 = (h - e) / f;
    float sign = -1;
    if (t1 > t2) {
      std::swap(t1, t2);
      sign = 1;
    }
    // The last slab entered is where the ray meets the box. The strict comparison lets the lower
    // axis supply the normal when two slabs are entered together at an edge.
    if (t1 > t_enter) {
      t_enter = t1;
      enter_axis = i;
      enter_sign = sign;
    }
    t_exit = std::min(t_exit, t2);
    if (t_enter > t_exit) return std::nullopt;
  }
  if (inside || enter_axis < 0 || t_enter < 0 || t_enter > max_distance) return std::nullopt;
  if (normal) *normal = b.axis[enter_axis] * enter_sign;
  return t_enter;
}

std::optional<float> RayTriangle(Vector3 o, Vector3 d, const Triangle& tri, float max_t, bool back) {
  Vector3 e1 = tri.b - tri.a, e2 = tri.c - tri.a;
  Vector3 p = Cross(d, e2);
  float det = Dot(e1, p);
  // det = -d . ((b - a) x (c - a)): positive when the ray meets the front side.
  if (back ? det > -kEpsilon * 1e-3f : det < kEpsilon * 1e-3f) return std::nullopt;
  float inv = 1.0f / det;
  Vector3 s = o - tri.a;
  float u = Dot(s, p) * inv;
  if (u < 0 || u > 1) return std::nullopt;
  Vector3 q = Cross(s, e1);
  float v = Dot(d, q) * inv;
  if (v < 0 || u + v > 1) return std::nullopt;
  float t = Dot(e2, q) * inv;
  if (t < 0 || t > max_t) return std::nullopt;
  return t;
}

Vector3 ClosestPointOnTriangle(Vector3 p, const Triangle& t) {
  // By the region of the triangle's plane that p projects into (vertex, edge or face).
  Vector3 ab = t.b - t.a, ac = t.c - t.a, ap = p - t.a;
  float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return t.a;
  Vector3 bp = p - t.b;
  float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return t.b;
  float vc = d1 * d4 - d3 * d2;
  // d1 - d3 is |ab|^2, so the quotient is the fraction along ab. With ab 4 long and p projecting 1
  // unit from a: d1 = 4, d3 = -12, fraction 4 / 16.
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return t.a + ab * (d1 / (d1 - d3));
  Vector3 cp = p - t.c;
  float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return t.c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return t.a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return t.b + (t.c - t.b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  float denom = va + vb + vc;
  if (std::fabs(denom) < 1e-30f) return t.a;  // a triangle without area
  float v = vb / denom, w = vc / denom;
  return t.a + ab * v + ac * w;
}

Vector3 ClosestPointInBox(Vector3 p, const Box& b) {
  Vector3 rel = p - b.center, out = b.center;
  for (int i = 0; i < 3; ++i) {
    float h = Component(b.half, i);
    out += b.axis[i] * std::clamp(Dot(rel, b.axis[i]), -h, h);
  }
  return out;
}

Vector3 ClosestPointOnBoxSurface(Vector3 p, const Box& b, Vector3* normal) {
  Vector3 rel = p - b.center;
  float local[3];
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    local[i] = Dot(rel, b.axis[i]);
    // The strict comparison counts a point exactly on a face as inside. It then gets that face's
    // normal with a gap of 0, where the outside branch would have to normalise a zero vector.
    if (std::fabs(local[i]) > Component(b.half, i)) inside = false;
  }
  if (!inside) {
    Vector3 q = ClosestPointInBox(p, b);
    if (normal) *normal = (p - q).Normalized();
    return q;
  }
  // Inside: out through the nearest face.
  int best = 0;
  float gap = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 3; ++i) {
    // With half sizes (2, 1, 1) and local point (1.5, 0.2, 0) the gaps are 0.5, 0.8 and 1, so the
    // point leaves through +x by 0.5.
    float g = Component(b.half, i) - std::fabs(local[i]);
    if (g < gap) {
      gap = g;
      best = i;
    }
  }
  float sign = local[best] >= 0 ? 1.0f : -1.0f;
  if (normal) *normal = b.axis[best] * sign;
  return p + b.axis[best] * (sign * gap);
}

namespace {

// Projected radius of a box on an axis.
float BoxRadius(const Box& b, Vector3 axis) {
  return b.half.x * std::fabs(Dot(b.axis[0], axis)) + b.half.y * std::fabs(Dot(b.axis[1], axis)) +
         b.half.z * std::fabs(Dot(b.axis[2], axis));
}

// The axis need not be unit length: distance and radii all scale with it, so the comparison holds.
// Touching boxes are not separated, as two boxes of half size 1 with centres 2 apart give 2 > 1 +
// 1, which is false.
bool Separated(const Box& a, const Box& b, Vector3 axis) {
  if (axis.SqrMagnitude() < 1e-12f) return false;  // parallel edges give no axis
  float dist = std::fabs(Dot(b.center - a.center, axis));
  return dist > BoxRadius(a, axis) + BoxRadius(b, axis);
}

}  // namespace

// Fifteen candidates suffice for two boxes: three face normals of each and the nine cross products
// of their edges. The cheaper face axes come first and often settle the answer.
bool BoxesOverlap(const Box& a, const Box& b) {
  for (const auto& ax : a.axis)
    if (Separated(a, b, ax)) return false;
  for (const auto& bx : b.axis)
    if (Separated(a, b, bx)) return false;
  for (const auto& ax : a.axis)
    for (const auto& bx : b.axis)
      if (Separated(a, b, Cross(ax, bx))) return false;
  return true;
}

bool BoxTriangleOverlap(const Box& box, const Triangle& t) {
  // Relative to the box centre the box projects to the symmetric interval [-r, r], so only the
  // triangle's extremes need comparing with it.
  const Vector3 v[3] = {t.a - box.center, t.b - box.center, t.c - box.center};
  auto separated = [&](Vector3 axis) {
    if (axis.SqrMagnitude() < 1e-12f) return false;
    float p0 = Dot(v[0], axis), p1 = Dot(v[1], axis), p2 = Dot(v[2], axis);
    float r = BoxRadius(box, axis);
    return std::min({p0, p1, p2}) > r || std::max({p0, p1, p2}) < -r;
  };
  for (const auto& ax : box.axis)
    if (separated(ax)) return false;
  const Vector3 edges[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
  if (separated(Cross(edges[0], edges[1]))) return false;
  for (const auto& ax : box.axis)
    for (const auto& e : edges)
      if (separated(Cross(ax, e))) return false;
  return true;
}

Bounds SphereBounds(const Sphere& s) {
  return {s.center, {s.radius, s.radius, s.radius}};
}

Bounds BoxBounds(const Box& b) {
  Vector3 e{};
  for (int i = 0; i < 3; ++i) {
    // Absolute values make the extents cover all eight corners. A square of half size 1 turned by
    // 45 degrees reaches 0.707 + 0.707 = 1.414 along each axis of its plane.
    Vector3 a = b.axis[i] * Component(b.half, i);
    e += Vector3{std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)};
  }
  return {b.center, e};
}

// The extents go through the linear part alone, since translation moves only the centre. The
// result encloses the mapped box, so under rotation it can be larger than the contents need.
Bounds TransformBounds(const Bounds& b, const Affine& to) {
  Vector3 e{};
  for (int i = 0; i < 3; ++i) {
    Vector3 a = to.col[i] * Component(b.extents, i);
    e += Vector3{std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)};
  }
  return {to.Point(b.center), e};
}

}  // namespace engine::geometry
