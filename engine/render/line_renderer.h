#pragma once
// Lines as state: what a desktop renderer draws as strips of camera-facing quads.
//
// LineRenderer: a polyline through `positions` (world points, or the object's local ones when
// `useWorldSpace` is off), `widthMultiplier` wide, coloured along its length by `colorGradient`. A width below
// zero is drawn as zero (an effect that shrinks a line in steps may overshoot).
//
// TrailRenderer: the path its object moved along in the last `time` seconds (scaled), one point each late frame
// in which the object has moved at least `minVertexDistance` since the last point, while it is emitting and the
// renderer enabled. Clear forgets the path (a pooled object taken out again starts without one).

#include <boost/describe/class.hpp>
#include <span>
#include <vector>

#include "engine/math/gradient.h"
#include "engine/math/math.h"
#include "engine/render/renderer.h"

namespace engine {

class LineRenderer : public Renderer {
 public:
  std::vector<Vector3> positions;
  float widthMultiplier = 1;
  bool useWorldSpace = true;
  bool loop = false;
  Gradient colorGradient;

  int PositionCount() const { return static_cast<int>(positions.size()); }
  // New points are at the origin; points beyond the count are dropped.
  void SetPositionCount(int count);
  // An index outside the points is reported and ignored (reads give the origin).
  void SetPosition(int index, Vector3 position);
  Vector3 GetPosition(int index) const;
  void SetPositions(std::span<const Vector3> points) { positions.assign(points.begin(), points.end()); }
  // The width a renderer uses: never below zero.
  float DrawnWidth() const { return widthMultiplier > 0 ? widthMultiplier : 0.0f; }
  // A point in world space, whatever `useWorldSpace` says.
  Vector3 WorldPosition(int index) const;

  BOOST_DESCRIBE_CLASS(LineRenderer, (Renderer), (positions, widthMultiplier, useWorldSpace, loop, colorGradient), (),
                       ())
};

class TrailRenderer : public Renderer {
 public:
  float time = 5;                  // seconds a point stays
  float minVertexDistance = 0.1f;  // world units between points
  float widthMultiplier = 1;
  bool emitting = true;
  Gradient colorGradient;

  struct Point {
    Vector3 position;
    double time;  // scaled time it was added
  };
  const std::vector<Point>& Points() const { return points_; }
  int PositionCount() const { return static_cast<int>(points_.size()); }
  void Clear() { points_.clear(); }
  float DrawnWidth() const { return widthMultiplier > 0 ? widthMultiplier : 0.0f; }

  BOOST_DESCRIBE_CLASS(TrailRenderer, (Renderer), (time, minVertexDistance, widthMultiplier, emitting, colorGradient),
                       (), ())

 protected:
  void OnLateFrame() override;

 private:
  std::vector<Point> points_;
};

}  // namespace engine
