#pragma once
// OxCodeBase::Extension: the toolbox of small operations on scene objects, placements, animators,
// particle systems, vectors, colours and maps.
//
// The operations it shares with ExpandMethod are that class's own (forwarded, so the two never drift
// apart). Placement setters that replace one coordinate read the current value, change that coordinate
// and write the whole value back; Euler angles read back in [0, 360), so the untouched axes may come back
// as an equivalent angle. Angles are degrees.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/expand_method.h"
#include "engine/math/math.h"
#include "engine/scene/scene_object.h"

namespace engine {
class Animator;
class RectTransform;
}

namespace core::OxCodeBase {

class Extension {
 public:
  // --- rectangles of UI elements ---
  // The placement's rectangle component, or null when its object has none.
  static engine::RectTransform* RectTransform(engine::Placement& transform);
  // The size delta with one component replaced (or the whole of it); returns the new size delta. An object
  // without a rectangle changes nothing and gives (0, 0).
  static engine::Vector2 SetSizeDeltaX(engine::Placement& transform, float x);
  static engine::Vector2 SetSizeDeltaY(engine::Placement& transform, float y);
  static engine::Vector2 SetSizeDelta(engine::Placement& transform, engine::Vector2 sizeDelta);

  // --- shared with ExpandMethod ---
  static std::string ToSaveString(engine::Vector3 v3) { return ExpandMethod::ToSaveString(v3); }
  static std::string ToSaveString(engine::Vector2 v2) { return ExpandMethod::ToSaveString(v2); }
  static std::string ToSaveString(engine::Color color) { return ExpandMethod::ToSaveString(color); }
  static std::string ToSaveString(std::span<const std::string> list) { return ExpandMethod::ToSaveString(list); }
  static void SetLayer(engine::SceneObject& sceneObject, int layer) { ExpandMethod::SetLayer(sceneObject, layer); }
  static void SetActiveOptimize(engine::SceneObject& sceneObject, bool isActive) {
    ExpandMethod::SetActiveOptimize(sceneObject, isActive);
  }
  static void RecursionSetScale(engine::Placement& transform, engine::Vector3 scale, bool recursion) {
    ExpandMethod::SetScale(transform, scale, recursion);
  }
  static engine::Vector3 Vector3RotateInXZ(engine::Vector3 dir, float angle) {
    return ExpandMethod::Vector3RotateInXZ(dir, angle);
  }
  static engine::Vector3 Vector3RotateInXZ2(engine::Vector3 dir, float angle) {
    return ExpandMethod::Vector3RotateInXZ2(dir, angle);
  }
  static engine::Vector3 PostionRotateInXZ(engine::Vector3 pos, engine::Vector3 center, float angle) {
    return ExpandMethod::PostionRotateInXZ(pos, center, angle);
  }
  static float GetRotationAngle(engine::Vector3 dir, engine::Vector3 aimDir) {
    return ExpandMethod::GetRotationAngle(dir, aimDir);
  }
  static void CustomCrossFade(engine::Animator& animator, std::string_view animName, int layer, float time) {
    ExpandMethod::CustomCrossFade(animator, animName, layer, time);
  }
  static float GetCrossFadeProgress(const engine::Animator& animator, int layer) {
    return ExpandMethod::GetCrossFadeProgress(animator, layer);
  }
  static void RecursionPlay(engine::SceneObject& sceneObject) { ExpandMethod::RecursionPlay(sceneObject); }
  static void RecursionStop(engine::SceneObject& sceneObject) { ExpandMethod::RecursionStop(sceneObject); }
  static void RecursionPause(engine::SceneObject& sceneObject) { ExpandMethod::RecursionPause(sceneObject); }

  // --- maps (any map with find, insert_or_assign and iteration) ---
  // The value under `key`, or the value type's default.
  template <class Map, class Key>
  static typename Map::mapped_type TryGetValue(const Map& map, const Key& key) {
    auto it = map.find(key);
    return it == map.end() ? typename Map::mapped_type{} : it->second;
  }
  // Adds the entry only when `key` is missing; an existing value stays.
  template <class Map, class Key, class V>
  static Map& TryAdd(Map& map, const Key& key, V&& value) {
    if (map.find(key) == map.end()) map[key] = std::forward<V>(value);
    return map;
  }
  template <class Map, class Key, class V>
  static Map& TryAddOrReplace(Map& map, const Key& key, V&& value) {
    map[key] = std::forward<V>(value);
    return map;
  }
  // The keys of every entry holding a value equal to `value`, in the map's order.
  template <class Map, class V>
  static std::vector<typename Map::key_type> GetKeyFromValue(const Map& map, const V& value) {
    std::vector<typename Map::key_type> keys;
    for (const auto& [k, v] : map) {
      if (v == value) keys.push_back(k);
    }
    return keys;
  }

  // --- components ---
  // The object's component of type T, or a new one added to it.
  template <class T>
  static T& GetOrAdd(engine::SceneObject& sceneObject) {
    if (T* existing = sceneObject.GetComponent<T>()) return *existing;
    return sceneObject.AddComponent<T>();
  }
  template <class T>
  static T& GetOrAdd(engine::Placement& transform) {
    return GetOrAdd<T>(transform.Owner());
  }
  template <class T>
  static T& GetOrAddComponent(engine::Placement& transform) {
    return GetOrAdd<T>(transform.Owner());
  }

  // --- one coordinate at a time; each returns the placement given ---
  static engine::Placement& SetPositionX(engine::Placement& t, float x);
  static engine::Placement& SetPositionY(engine::Placement& t, float y);
  static engine::Placement& SetPositionZ(engine::Placement& t, float z);
  static engine::Placement& SetLocalPositionX(engine::Placement& t, float x);
  static engine::Placement& SetLocalPositionY(engine::Placement& t, float y);
  static engine::Placement& SetLocalPositionZ(engine::Placement& t, float z);
  static engine::Placement& SetEulerAnglesX(engine::Placement& t, float x);
  static engine::Placement& SetEulerAnglesY(engine::Placement& t, float y);
  static engine::Placement& SetEulerAnglesZ(engine::Placement& t, float z);
  static engine::Placement& SetLocalEulerAnglesX(engine::Placement& t, float x);
  static engine::Placement& SetLocalEulerAnglesY(engine::Placement& t, float y);
  static engine::Placement& SetLocalEulerAnglesZ(engine::Placement& t, float z);
  static engine::Placement& SetScaleX(engine::Placement& t, float x);
  static engine::Placement& SetScaleY(engine::Placement& t, float y);
  static engine::Placement& SetScaleZ(engine::Placement& t, float z);

  // --- resets ---
  // With `isLocal` the local position and Euler angles to zero, otherwise the world ones; the local
  // scale to one in both cases.
  static void ResetTransform(engine::Placement& transform, bool isLocal);
  static void ResetLocalPosition(engine::Placement& transform);
  static void ResetLocalRotation(engine::Placement& transform);
  static void ResetLocalScale(engine::Placement& transform);
  // A child of `parent` at its origin, with its orientation and local scale one.
  static void SetParentAndReset(engine::Placement& transform, engine::Placement& parent);

  // --- curves and colours ---
  // (1 - t)^2 p0 + 2 (1 - t) t p1 + t^2 p2, in single precision.
  static engine::Vector3 CalculateQuadraticBezierPoint(float t, engine::Vector3 p0, engine::Vector3 p1,
                                                       engine::Vector3 p2);
  // `segmentNum` points at t = (k + 1) / segmentNum: the start point is left out, the last point is the end
  // point; no points for a count of 0 or less.
  static std::vector<engine::Vector3> GetQuadraticBezierCurve(engine::Vector3 startPoint, engine::Vector3 controlPoint,
                                                              engine::Vector3 endPoint, int segmentNum);
  // Red, green and blue from x, y and z; alpha 1.
  static engine::Color ToColor(engine::Vector3 v) { return {v.x, v.y, v.z, 1}; }
  // x, y and z from red, green and blue.
  static engine::Vector3 ToVector3(engine::Color c) { return {c.r, c.g, c.b}; }
};

}  // namespace core::OxCodeBase
