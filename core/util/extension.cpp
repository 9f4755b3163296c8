/*
 * Reads and writes single parts of placements and UI rectangles, resets placements, and samples
 * quadratic curves. The one-axis setters all go through Replace, which is handed a getter, a
 * setter and an axis as member pointers. Getter and setter must belong to the same space, or the
 * two untouched axes would be carried from one space into the other. The size setters look up the
 * rectangle on each call and do nothing when there is none.
 */
#include "core/util/extension.h"

#include "engine/ui/rect_transform.h"

namespace core::OxCodeBase {

// The rectangle is a component of the owning object, not part of the placement, so callers must
// test the result for null.
engine::RectTransform* Extension::RectTransform(engine::Placement& transform) {
  return transform.Owner().GetComponent<engine::RectTransform>();
}

engine::Vector2 Extension::SetSizeDeltaX(engine::Placement& transform, float x) {
  auto* rect = RectTransform(transform);
  // The zero size returned here looks the same as a real size of (0, 0); a caller who needs to
  // know the difference must call RectTransform first.
  if (!rect) return {};
  rect->sizeDelta.x = x;
  // The whole size comes back, with the other component untouched: (100, 40) with x = 60 gives
  // (60, 40).
  return rect->sizeDelta;
}

engine::Vector2 Extension::SetSizeDeltaY(engine::Placement& transform, float y) {
  auto* rect = RectTransform(transform);
  if (!rect) return {};
  rect->sizeDelta.y = y;
  return rect->sizeDelta;
}

engine::Vector2 Extension::SetSizeDelta(engine::Placement& transform, engine::Vector2 sizeDelta) {
  auto* rect = RectTransform(transform);
  if (!rect) return {};
  rect->sizeDelta = sizeDelta;
  return rect->sizeDelta;
}

using engine::Placement;
using engine::Vector3;

namespace {

// Changes one axis of a vector property by a full read and a full write: (1, 2, 3) with axis y and
// value 5 is written back as (1, 5, 3). The returned reference allows chaining, but each link in
// the chain does its own read and write.
template <class Get, class Set>
Placement& Replace(Placement& t, Get get, Set set, float Vector3::*axis, float value) {
  // v is a copy, so the placement changes only when the setter is called.
  Vector3 v = (t.*get)();
  v.*axis = value;
  (t.*set)(v);
  return t;
}

}  // namespace

Placement& Extension::SetPositionX(Placement& t, float x) {
  return Replace(t, &Placement::Position, &Placement::SetPosition, &Vector3::x, x);
}
Placement& Extension::SetPositionY(Placement& t, float y) {
  return Replace(t, &Placement::Position, &Placement::SetPosition, &Vector3::y, y);
}
Placement& Extension::SetPositionZ(Placement& t, float z) {
  return Replace(t, &Placement::Position, &Placement::SetPosition, &Vector3::z, z);
}
// The local setters pair the local getter with the local setter, so the value is relative to the
// parent.
Placement& Extension::SetLocalPositionX(Placement& t, float x) {
  return Replace(t, &Placement::LocalPosition, &Placement::SetLocalPosition, &Vector3::x, x);
}
Placement& Extension::SetLocalPositionY(Placement& t, float y) {
  return Replace(t, &Placement::LocalPosition, &Placement::SetLocalPosition, &Vector3::y, y);
}
Placement& Extension::SetLocalPositionZ(Placement& t, float z) {
  return Replace(t, &Placement::LocalPosition, &Placement::SetLocalPosition, &Vector3::z, z);
}
// Since every call reads the angles back first, an earlier -30 on x may be rewritten as 330 when y
// is set next; the orientation is the same, but code comparing raw angles would see a change.
Placement& Extension::SetEulerAnglesX(Placement& t, float x) {
  return Replace(t, &Placement::EulerAngles, &Placement::SetEulerAngles, &Vector3::x, x);
}
Placement& Extension::SetEulerAnglesY(Placement& t, float y) {
  return Replace(t, &Placement::EulerAngles, &Placement::SetEulerAngles, &Vector3::y, y);
}
Placement& Extension::SetEulerAnglesZ(Placement& t, float z) {
  return Replace(t, &Placement::EulerAngles, &Placement::SetEulerAngles, &Vector3::z, z);
}
Placement& Extension::SetLocalEulerAnglesX(Placement& t, float x) {
  return Replace(t, &Placement::LocalEulerAngles, &Placement::SetLocalEulerAngles, &Vector3::x, x);
}
Placement& Extension::SetLocalEulerAnglesY(Placement& t, float y) {
  return Replace(t, &Placement::LocalEulerAngles, &Placement::SetLocalEulerAngles, &Vector3::y, y);
}
Placement& Extension::SetLocalEulerAnglesZ(Placement& t, float z) {
  return Replace(t, &Placement::LocalEulerAngles, &Placement::SetLocalEulerAngles, &Vector3::z, z);
}
// The scale setters work on the local scale, although their names do not say so.
Placement& Extension::SetScaleX(Placement& t, float x) {
  return Replace(t, &Placement::LocalScale, &Placement::SetLocalScale, &Vector3::x, x);
}
Placement& Extension::SetScaleY(Placement& t, float y) {
  return Replace(t, &Placement::LocalScale, &Placement::SetLocalScale, &Vector3::y, y);
}
Placement& Extension::SetScaleZ(Placement& t, float z) {
  return Replace(t, &Placement::LocalScale, &Placement::SetLocalScale, &Vector3::z, z);
}

void Extension::ResetTransform(Placement& transform, bool isLocal) {
  if (isLocal) {
    transform.SetLocalPosition(Vector3::Zero());
    transform.SetLocalEulerAngles(Vector3::Zero());
  } else {
    transform.SetPosition(Vector3::Zero());
    transform.SetEulerAngles(Vector3::Zero());
  }
  // The scale is local in both modes, so a parent's scale still shows after a world reset.
  transform.SetLocalScale(Vector3::One());
}

void Extension::ResetLocalPosition(Placement& transform) { transform.SetLocalPosition(Vector3::Zero()); }
// The identity rotation is the same orientation as the zero Euler angles ResetTransform sets.
void Extension::ResetLocalRotation(Placement& transform) { transform.SetLocalRotation(engine::Quaternion::Identity()); }
void Extension::ResetLocalScale(Placement& transform) { transform.SetLocalScale(Vector3::One()); }

void Extension::SetParentAndReset(Placement& transform, Placement& parent) {
  // The parent must be set before the reset, because the local values are measured from it; a
  // reset done first would not cover what the change of parent does to them.
  transform.SetParent(&parent.Owner());
  ResetTransform(transform, true);
}

// The three weights add up to 1; at t = 0.5 they are 0.25, 0.5 and 0.25, so heights 0, 10 and 0
// give 5. t is not clamped, and values outside 0 to 1 continue the curve past its ends.
Vector3 Extension::CalculateQuadraticBezierPoint(float t, Vector3 p0, Vector3 p1, Vector3 p2) {
  const float u = 1 - t;
  return p0 * (u * u) + p1 * (2 * u * t) + p2 * (t * t);
}

std::vector<Vector3> Extension::GetQuadraticBezierCurve(Vector3 startPoint, Vector3 controlPoint, Vector3 endPoint,
                                                        int segmentNum) {
  std::vector<Vector3> points;
  // This must come before reserve, where a negative count cast to size_t would become a huge
  // request.
  if (segmentNum <= 0) return points;
  points.reserve(static_cast<std::size_t>(segmentNum));
  for (int k = 0; k < segmentNum; ++k) {
    // Four segments give t = 0.25, 0.5, 0.75 and 1. The last division is of equal numbers, so t is
    // exactly 1 and the start and control points get a weight of 0.
    const float t = static_cast<float>(k + 1) / static_cast<float>(segmentNum);
    points.push_back(CalculateQuadraticBezierPoint(t, startPoint, controlPoint, endPoint));
  }
  return points;
}

}  // namespace core::OxCodeBase
