#pragma once
// Ray: a half-line from an origin along a unit direction; points along it are measured in world units.

#include "engine/math/math.h"

namespace engine {

struct Ray {
  Vector3 origin{};
  Vector3 direction{0, 0, 1};

  Ray() = default;
  // The direction is normalised.
  Ray(Vector3 o, Vector3 d) : origin(o), direction(d.Normalized()) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
