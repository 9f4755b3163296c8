#pragma once
// ExpandMethod: small operations on engine values: the text forms that records store, recursive layer and scale
// changes on scene objects, turns in the XZ plane, and the animator and particle helpers effects use.
//
// Numbers are written in the general number form (core/json/number_text.h): "1|2.5|-3".
// Angles are in degrees.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace engine {
class Animator;
class Placement;
class SceneObject;
}  // namespace engine

namespace core {

class ExpandMethod {
 public:
  // "x|y|z", "x|y", "r|g|b|a"; items joined with "|" (an empty list gives "").
  static std::string ToSaveString(engine::Vector3 v3);
  static std::string ToSaveString(engine::Vector2 v2);
  static std::string ToSaveString(engine::Color color);
  static std::string ToSaveString(std::span<const std::string> list);

  // Sets the layer of the object and of all its descendants.
  static void SetLayer(engine::SceneObject& sceneObject, int layer);
  // Sets the local scale, and with `recursion` that of every descendant too.
  static void SetScale(engine::Placement& transform, engine::Vector3 scale, bool recursion);
  // Changes the active state only when it differs.
  static void SetActiveOptimize(engine::SceneObject& sceneObject, bool isActive);

  // x' = x cos - z sin, z' = x sin + z cos; y kept.
  static engine::Vector3 Vector3RotateInXZ(engine::Vector3 dir, float angle);
  // The opposite turn: x' = x cos + z sin, z' = z cos - x sin.
  static engine::Vector3 Vector3RotateInXZ2(engine::Vector3 dir, float angle);
  // `pos` turned about `center` in the XZ plane by -angle (with the formula of Vector3RotateInXZ).
  static engine::Vector3 PostionRotateInXZ(engine::Vector3 pos, engine::Vector3 center, float angle);
  // The angle between two unit vectors, 0 to 180; when it is neither 0 nor 180 and
  // dir.x * aim.z - dir.z * aim.x >= 0, 360 minus it. A dot product a little outside [-1, 1] from rounding
  // counts as -1 or 1.
  static float GetRotationAngle(engine::Vector3 dir, engine::Vector3 aimDir);

  // Cross-fades to the state unless the current or the next state already is it.
  static void CustomCrossFade(engine::Animator& animator, std::string_view animName, int layer, float time);
  // While a cross-fade runs, the fractional part of the current state's normalised time; otherwise 1.
  static float GetCrossFadeProgress(const engine::Animator& animator, int layer);

  // Play, stop or pause every particle system of the object and its descendants.
  static void RecursionPlay(engine::SceneObject& sceneObject);
  static void RecursionStop(engine::SceneObject& sceneObject);
  static void RecursionPause(engine::SceneObject& sceneObject);
};

}  // namespace core
