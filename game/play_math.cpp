/*
 * Builds a rotation between two directions and searches the scene for a tag. Empty cases get a
 * plain result instead of an error. That is identity for a zero-length direction, and null without
 * a world or a match.
 */
#include "game/play_math.h"

#include <algorithm>
#include <cmath>

#include "engine/scene_object.h"
#include "engine/world.h"

namespace game {

using engine::Quaternion;
using engine::Vector3;

Quaternion FromToRotation(Vector3 from, Vector3 to) {
  const Vector3 a = from.Normalized(), b = to.Normalized();
  if (a.SqrMagnitude() == 0 || b.SqrMagnitude() == 0) return Quaternion::Identity();
  // Rounding can carry the dot product of two unit vectors slightly past 1, where acos gives NaN.
  const float cos_angle = std::clamp(engine::Dot(a, b), -1.0f, 1.0f);
  Vector3 axis = engine::Cross(a, b);
  if (axis.SqrMagnitude() < 1e-12f) {
    if (cos_angle > 0) return Quaternion::Identity();
    // Opposite: half a turn about any axis at right angles to `from`.
    axis = engine::Cross(a, Vector3::Right());
    // For `from` along X the first cross product vanishes, so Up is used: (1, 0, 0) x (0, 1, 0) =
    // (0, 0, 1).
    if (axis.SqrMagnitude() < 1e-12f) axis = engine::Cross(a, Vector3::Up());
  }
  return Quaternion::AngleAxis(std::acos(cos_angle) * engine::kRad2Deg, axis.Normalized());
}

namespace {
engine::SceneObject* FindIn(engine::SceneObject& object, std::string_view tag) {
  // An inactive object ends the search of its whole subtree; otherwise a parent is tested before
  // its children, depth first.
  if (!object.ActiveInHierarchy()) return nullptr;
  if (object.CompareTag(tag) && !object.IsDestroyed()) return &object;
  for (engine::SceneObject* child : object.GetPlacement().Children())
    if (auto* found = FindIn(*child, tag)) return found;
  return nullptr;
}
}  // namespace

engine::SceneObject* FindActiveWithTag(std::string_view tag) {
  engine::World* world = engine::World::TryCurrent();
  if (!world) return nullptr;
  for (engine::SceneObject* root : world->RootObjects())
    if (auto* found = FindIn(*root, tag)) return found;
  return nullptr;
}

}  // namespace game
