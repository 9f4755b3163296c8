/*
 * Builds triangle lists on the CPU for strips, squares and textured quads. Each function only
 * appends to the caller's vector, so many shapes can be gathered into one buffer, and none keeps
 * state between calls. Every segment or quad becomes two separate triangles, six vertices or 72
 * floats, with no index buffer.
 */
#include "engine/sdl/effects_geometry.h"

namespace engine::sdl {
namespace {

// Writes one untextured vertex: position, then zeros for the normal and uv, then colour. The count
// must stay equal to kEffectVertexFloats.
void Vertex(std::vector<float>& out, Vector3 p, const Color& c) {
  out.insert(out.end(), {p.x, p.y, p.z, 0, 0, 0, 0, 0, c.r, c.g, c.b, c.a});
}

}  // namespace

// Works in two passes: first a left and a right edge point for each path point, then two triangles
// per segment. Three points give two segments, so 12 vertices or 144 floats.
void AppendStrip(std::span<const StripPoint> points, float width, Vector3 eye, std::vector<float>& out) {
  if (points.size() < 2 || width <= 0) return;
  const float half = width * 0.5f;
  std::vector<Vector3> left(points.size()), right(points.size());
  // Used only until a point yields a usable side, for example when the first two points coincide.
  Vector3 last_side{1, 0, 0};
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The direction at a point runs from its previous to its next neighbour, which gives both
    // adjoining segments the same edge there. At either end the missing neighbour is replaced by
    // the point itself.
    const Vector3 prev = points[i == 0 ? 0 : i - 1].position;
    const Vector3 next = points[i + 1 < points.size() ? i + 1 : i].position;
    const Vector3 along = next - prev;
    // With the path along (1,0,0) and the eye at (0,0,5) from the point, the cross product is
    // (0,-5,0) and the side (0,-1,0). A usable side has squared length 1, so the 0.5 test below
    // separates it from a degenerate one.
    Vector3 side = Cross(along, eye - points[i].position).Normalized();
    // Where the path points at the eye (or repeats a point) the side of the neighbour is kept.
    if (side.SqrMagnitude() < 0.5f) side = last_side;
    last_side = side;
    left[i] = points[i].position - side * half;
    right[i] = points[i].position + side * half;
  }
  // Neighbouring segments reuse the same edge points, so they meet without gaps, and the colour
  // blends from one point to the next.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Color& a = points[i].color;
    const Color& b = points[i + 1].color;
    Vertex(out, left[i], a);
    Vertex(out, right[i], a);
    Vertex(out, right[i + 1], b);
    Vertex(out, left[i], a);
    Vertex(out, right[i + 1], b);
    Vertex(out, left[i + 1], b);
  }
}

// `right` and `up` should be unit vectors, since they are scaled by half the size: size 2 puts the
// corners one unit from the centre along each.
void AppendBillboard(Vector3 c, float size, Vector3 right, Vector3 up, const Color& color, std::vector<float>& out) {
  if (size <= 0) return;
  const Vector3 r = right * (size * 0.5f), u = up * (size * 0.5f);
  const Vector3 bl = c - r - u, br = c + r - u, tr = c + r + u, tl = c - r + u;
  Vertex(out, bl, color);
  Vertex(out, br, color);
  Vertex(out, tr, color);
  Vertex(out, bl, color);
  Vertex(out, tr, color);
  Vertex(out, tl, color);
}

void AppendQuad(Vector3 c, Vector3 r, Vector3 u, bool flip_x, bool flip_y, const Color& color,
                std::vector<float>& out) {
  // Flipping swaps texture coordinates and leaves the corners alone, so the winding does not
  // change. With flip_x, u0 is 1 and u1 is 0, and the left edge shows the texture's right edge.
  const float u0 = flip_x ? 1.0f : 0.0f, u1 = 1 - u0, v0 = flip_y ? 1.0f : 0.0f, v1 = 1 - v0;
  auto corner = [&](Vector3 p, float tu, float tv) {
    out.insert(out.end(), {p.x, p.y, p.z, 0, 0, 0, tu, tv, color.r, color.g, color.b, color.a});
  };
  const Vector3 bl = c - r - u, br = c + r - u, tr = c + r + u, tl = c - r + u;
  corner(bl, u0, v0);
  corner(br, u1, v0);
  corner(tr, u1, v1);
  corner(bl, u0, v0);
  corner(tr, u1, v1);
  corner(tl, u0, v1);
}

}  // namespace engine::sdl
