/*
 * Stateless helpers over engine values: number text for records, changes to whole object trees,
 * turns in the XZ plane, and animator queries. The layer, recursive scale and particle calls share
 * one depth-first walk and differ only in the lambda run at each object. Turning a point about a
 * centre reduces to turning its offset with the direction formula. The animator helpers look at
 * the current and next state of one layer before they act or answer.
 */
#include "core/util/expand_method.h"

#include <algorithm>
#include <cmath>

#include "core/json/number_text.h"
#include "engine/render/animator.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"

namespace core {
namespace {

// Visits the parent before its children. The children are read after fn has run on their parent,
// and the same callable is passed down by reference, so state it captures is shared by the whole
// walk.
template <class Fn>
void EachInTree(engine::SceneObject& object, Fn&& fn) {
  fn(object);
  for (engine::SceneObject* child : object.GetPlacement().Children()) EachInTree(*child, fn);
}

template <class Fn>
void EachParticleSystem(engine::SceneObject& object, Fn&& fn) {
  EachInTree(object, [&](engine::SceneObject& o) {
    for (engine::ParticleSystem* ps : o.GetComponents<engine::ParticleSystem>()) fn(*ps);
  });
}

}  // namespace

std::string ExpandMethod::ToSaveString(engine::Vector3 v3) {
  return GeneralFloatText(v3.x) + "|" + GeneralFloatText(v3.y) + "|" + GeneralFloatText(v3.z);
}

std::string ExpandMethod::ToSaveString(engine::Vector2 v2) { return GeneralFloatText(v2.x) + "|" + GeneralFloatText(v2.y); }

std::string ExpandMethod::ToSaveString(engine::Color color) {
  return GeneralFloatText(color.r) + "|" + GeneralFloatText(color.g) + "|" + GeneralFloatText(color.b) + "|" + GeneralFloatText(color.a);
}

std::string ExpandMethod::ToSaveString(std::span<const std::string> list) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += '|';
    out += list[i];
  }
  return out;
}

void ExpandMethod::SetLayer(engine::SceneObject& sceneObject, int layer) {
  EachInTree(sceneObject, [layer](engine::SceneObject& o) { o.SetLayer(layer); });
}

// Descendants get the same local scale, not a share of it, and local scales multiply down the
// hierarchy: with 2 on an object, its child and its grandchild, the grandchild ends up 8 times its
// size.
void ExpandMethod::SetScale(engine::Placement& transform, engine::Vector3 scale, bool recursion) {
  transform.SetLocalScale(scale);
  if (!recursion) return;
  for (engine::SceneObject* child : transform.Children())
    EachInTree(*child, [scale](engine::SceneObject& o) { o.GetPlacement().SetLocalScale(scale); });
}

void ExpandMethod::SetActiveOptimize(engine::SceneObject& sceneObject, bool isActive) {
  if (sceneObject.ActiveSelf() != isActive) sceneObject.SetActive(isActive);
}

// (1, 0, 0) turned by 90 gives (0, 0, 1) within rounding; Vector3RotateInXZ2 gives (0, 0, -1).
engine::Vector3 ExpandMethod::Vector3RotateInXZ(engine::Vector3 dir, float angle) {
  const float r = angle * engine::kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {dir.x * c - dir.z * s, dir.y, dir.x * s + dir.z * c};
}

engine::Vector3 ExpandMethod::Vector3RotateInXZ2(engine::Vector3 dir, float angle) {
  const float r = angle * engine::kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {dir.x * c + dir.z * s, dir.y, dir.z * c - dir.x * s};
}

// Subtracting and re-adding the centre leaves the height as it was. With pos (2, 0, 0), center (1,
// 0, 0) and 90, the offset (1, 0, 0) turns by -90 to (0, 0, -1), giving (1, 0, -1).
engine::Vector3 ExpandMethod::PostionRotateInXZ(engine::Vector3 pos, engine::Vector3 center, float angle) {
  return center + Vector3RotateInXZ(pos - center, -angle);
}

float ExpandMethod::GetRotationAngle(engine::Vector3 dir, engine::Vector3 aimDir) {
  // acos returns NaN outside [-1, 1], which rounding can reach even for unit vectors.
  const float dot = std::clamp(engine::Dot(dir, aimDir), -1.0f, 1.0f);
  const float angle = std::acos(dot) * engine::kRad2Deg;
  // acos cannot tell the two sides apart, so the sign of the XZ cross term does: from (1, 0, 0) to
  // (0, 0, 1) it is 1, giving 270; the other way it is -1, giving 90. Without the exclusions, an
  // angle of 0 would come back as 360.
  if (angle != 0 && angle != 180 && dir.x * aimDir.z - dir.z * aimDir.x >= 0) return 360 - angle;
  return angle;
}

void ExpandMethod::CustomCrossFade(engine::Animator& animator, std::string_view animName, int layer, float time) {
  if (animator.GetCurrentAnimatorStateInfo(layer).IsName(animName)) return;
  // During a blend the target is still the next state, so without this test a repeated call would
  // start the same fade again.
  if (animator.GetNextAnimatorStateInfo(layer).IsName(animName)) return;
  animator.CrossFade(animName, time, layer);
}

float ExpandMethod::GetCrossFadeProgress(const engine::Animator& animator, int layer) {
  // A hash of 0 is taken to mean that there is no next state, hence no fade.
  if (animator.GetNextAnimatorStateInfo(layer).shortNameHash == 0) return 1;
  // Whole loops are dropped, so 2.25 gives 0.25. This is the position within the outgoing state,
  // not the share of the fade time that has passed.
  return std::fmod(animator.GetCurrentAnimatorStateInfo(layer).normalizedTime, 1.0f);
}

void ExpandMethod::RecursionPlay(engine::SceneObject& sceneObject) {
  EachParticleSystem(sceneObject, [](engine::ParticleSystem& ps) { ps.Play(false); });
}

void ExpandMethod::RecursionStop(engine::SceneObject& sceneObject) {
  EachParticleSystem(sceneObject, [](engine::ParticleSystem& ps) { ps.Stop(false); });
}

void ExpandMethod::RecursionPause(engine::SceneObject& sceneObject) {
  EachParticleSystem(sceneObject, [](engine::ParticleSystem& ps) { ps.Pause(false); });
}

}  // namespace core
