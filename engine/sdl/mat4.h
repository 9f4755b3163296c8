#pragma once
// Mat4: the 4x4 matrices the renderer hands to GL (column-major, column vectors), built in the engine's
// conventions: left-handed, y up, a camera looking along its local +z. Clip space is GL's, depth growing away
// from the camera.

#include <array>

#include "engine/math/math.h"

namespace engine {
class Camera;
class Placement;
}  // namespace engine

namespace engine::sdl {

struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& At(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
  float At(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
  const float* Data() const { return m.data(); }

  static Mat4 Identity() { return {}; }
  // Translation, then rotation, then scale applied to a point: T * R * S.
  static Mat4 Trs(Vector3 t, Quaternion r, Vector3 s);
  // The view matrix of an eye at `position` turned by `rotation` (its scale ignored).
  static Mat4 View(Vector3 position, Quaternion rotation);
  static Mat4 Perspective(float fov_y_degrees, float aspect, float near_plane, float far_plane);
  static Mat4 Orthographic(float half_height, float aspect, float near_plane, float far_plane);

  Vector3 TransformPoint(Vector3 p) const;  // with the perspective divide
  Vector4 Transform(Vector4 v) const;
};

Mat4 operator*(const Mat4& a, const Mat4& b);

// The object-to-world matrix of a placement: its local matrices multiplied down from the root.
Mat4 ModelMatrix(const Placement& placement);
// The camera's projection times its view.
Mat4 ViewProjection(const Camera& camera);

}  // namespace engine::sdl
