#pragma once
// The geometry of lines, trails and particles: camera-facing triangles in world space, in the renderer's
// vertex layout (position, normal, uv, colour: 12 floats a vertex; no normal, so they are drawn unlit).
//
// A strip through points turns each segment's width towards the eye: at every point the strip spreads across
// both the path and the line of sight, `width` wide in all. A particle is a square `size` wide facing the eye.

#include <span>
#include <vector>

#include "engine/math/math.h"

namespace engine::sdl {

struct StripPoint {
  Vector3 position;
  Color color;
};

// Appends the triangles of a strip (nothing for fewer than two points or no width).
void AppendStrip(std::span<const StripPoint> points, float width, Vector3 eye, std::vector<float>& out);
// Appends one camera-facing square; `up` is the camera's up direction, `right` its right.
void AppendBillboard(Vector3 center, float size, Vector3 right, Vector3 up, const Color& color, std::vector<float>& out);

// Appends a textured quad about `center` spanning `half_right` and `half_up` each way, texture coordinates 0..1
// from its bottom-left corner (mirrored on an axis when flipped).
void AppendQuad(Vector3 center, Vector3 half_right, Vector3 half_up, bool flip_x, bool flip_y, const Color& color,
                std::vector<float>& out);

inline constexpr int kEffectVertexFloats = 12;

}  // namespace engine::sdl
