/*
 * Builds the matrices that take a point from an object's local space to clip space. Matrices
 * multiply column vectors, so the rightmost factor acts first: ViewProjection(camera) *
 * ModelMatrix(placement) places the object, moves it into the camera's space and projects it. The
 * camera looks along +z, and depth runs from -1 at the near plane to 1 at the far plane.
 */
#include "engine/sdl/mat4.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"

namespace engine::sdl {

// The sum goes into a separate result, so either operand may also be the target of the assignment.
Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.At(row, k) * b.At(k, col);
      r.At(row, col) = sum;
    }
  return r;
}

Mat4 Mat4::Trs(Vector3 t, Quaternion q, Vector3 s) {
  // The rotation's columns are the turned axes, which keeps the engine's own quaternion convention.
  const Vector3 x = q * Vector3{1, 0, 0}, y = q * Vector3{0, 1, 0}, z = q * Vector3{0, 0, 1};
  Mat4 r;
  // Each column is scaled as a whole, so scale acts along the object's own axes before the
  // rotation turns them.
  r.At(0, 0) = x.x * s.x, r.At(1, 0) = x.y * s.x, r.At(2, 0) = x.z * s.x;
  r.At(0, 1) = y.x * s.y, r.At(1, 1) = y.y * s.y, r.At(2, 1) = y.z * s.y;
  r.At(0, 2) = z.x * s.z, r.At(1, 2) = z.y * s.z, r.At(2, 2) = z.z * s.z;
  r.At(0, 3) = t.x, r.At(1, 3) = t.y, r.At(2, 3) = t.z;
  return r;
}

Mat4 Mat4::View(Vector3 p, Quaternion q) {
  // The inverse of a rotation and translation: the transposed rotation, then minus the turned position.
  const Vector3 x = q * Vector3{1, 0, 0}, y = q * Vector3{0, 1, 0}, z = q * Vector3{0, 0, 1};
  Mat4 r;
  // Axes lie in rows here, where Trs has them in columns. An unrotated camera at z = -10 sees the
  // world origin at z = 10.
  r.At(0, 0) = x.x, r.At(0, 1) = x.y, r.At(0, 2) = x.z, r.At(0, 3) = -Dot(x, p);
  r.At(1, 0) = y.x, r.At(1, 1) = y.y, r.At(1, 2) = y.z, r.At(1, 3) = -Dot(y, p);
  r.At(2, 0) = z.x, r.At(2, 1) = z.y, r.At(2, 2) = z.z, r.At(2, 3) = -Dot(z, p);
  return r;
}

Mat4 Mat4::Perspective(float fov_y, float aspect, float n, float f) {
  const float t = 1.0f / std::tan(fov_y * 0.5f * kDeg2Rad);
  Mat4 r;
  // Cleared because the bottom row must be 0, 0, 1, 0, with no constant term in w.
  r.m.fill(0);
  r.At(0, 0) = t / aspect;
  r.At(1, 1) = t;
  // With n = 1 and f = 3 these two are 2 and -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3 =
  // 1. Equal planes would divide by zero.
  r.At(2, 2) = (f + n) / (f - n);
  r.At(2, 3) = -2 * f * n / (f - n);
  r.At(3, 2) = 1;  // w = the distance along +z
  return r;
}

Mat4 Mat4::Orthographic(float half_height, float aspect, float n, float f) {
  Mat4 r;
  // With half_height 5 and aspect 2, x = 10 lands on 1, the right edge.
  r.At(0, 0) = 1 / (half_height * aspect);
  r.At(1, 1) = 1 / half_height;
  r.At(2, 2) = 2 / (f - n);
  r.At(2, 3) = -(f + n) / (f - n);
  return r;
}

Vector4 Mat4::Transform(Vector4 v) const {
  return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z + At(0, 3) * v.w,
          At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z + At(1, 3) * v.w,
          At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z + At(2, 3) * v.w,
          At(3, 0) * v.x + At(3, 1) * v.y + At(3, 2) * v.z + At(3, 3) * v.w};
}

Vector3 Mat4::TransformPoint(Vector3 p) const {
  const Vector4 v = Transform({p.x, p.y, p.z, 1});
  // A point with w = 0 has no finite projection; it is returned undivided.
  return v.w != 0 ? Vector3{v.x / v.w, v.y / v.w, v.z / v.w} : Vector3{v.x, v.y, v.z};
}

Mat4 ModelMatrix(const Placement& placement) {
  Mat4 local = Mat4::Trs(placement.LocalPosition(), placement.LocalRotation(), placement.LocalScale());
  // Recurses up to the root, with the parent on the left. A child at x = 3 under a parent at x =
  // 10 with scale 2 ends at 10 + 2 * 3 = 16.
  if (const SceneObject* parent = placement.Parent()) return ModelMatrix(parent->GetPlacement()) * local;
  return local;
}

Mat4 ViewProjection(const Camera& camera) {
  const Placement& p = camera.GetPlacement();
  const Mat4 projection = camera.orthographic ? Mat4::Orthographic(camera.orthographicSize, camera.Aspect(),
                                                                    camera.nearClipPlane, camera.farClipPlane)
                                              : Mat4::Perspective(camera.fieldOfView, camera.Aspect(),
                                                                  camera.nearClipPlane, camera.farClipPlane);
  // Only position and rotation enter the view, so the camera's scale does not stretch the picture.
  return projection * Mat4::View(p.Position(), p.Rotation());
}

}  // namespace engine::sdl
