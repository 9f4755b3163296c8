#pragma once
// The arithmetic of a dented planet over plain vertex arrays: pushes give vertices a velocity, and each frame
// the velocities are damped and move the vertices on. There is no spring back to the first shape.
//
// Kept apart from the component so that it runs (and is measured) over bare arrays, in index order, with no
// allocation.

#include <span>

#include "engine/math/math.h"

namespace game {

// The factor a velocity keeps over one frame: 1 - damping * dt, never below zero. A long frame (a hitch)
// would otherwise turn the factor negative and, past -1, make every later frame amplify the motion until the
// mesh blows apart; at zero a vertex simply stops, which is what a strong damping over a long time means.
float DampingFactor(float damping, float dt);

// One integration step of every vertex: v *= k, then x += v * dt (the damped velocity). True when any vertex
// moved, so that a planet at rest need not upload its mesh again.
bool IntegrateVertices(std::span<engine::Vector3> displaced, std::span<engine::Vector3> velocities, float damping,
                       float dt);

// A push at `point`: every vertex whose squared distance from the point is at most `radius` gains
// dir * ((radius - d2) * force * 0.1). The squared distance is compared with the radius itself, so the reach
// is sqrt(radius); designers' numbers are tuned to that.
void PushVertices(std::span<const engine::Vector3> displaced, std::span<engine::Vector3> velocities,
                  engine::Vector3 point, float force, engine::Vector3 dir, float radius);

// The push of one vertex (the body of PushVertices).
inline void PushVertex(engine::Vector3 position, engine::Vector3& velocity, engine::Vector3 point, float force,
                       engine::Vector3 dir, float radius) {
  const float d2 = (position - point).SqrMagnitude();
  if (d2 > radius) return;
  velocity += dir * ((radius - d2) * force * 0.1f);
}

// (nMax - nMin) / (oMax - oMin) * (curValue - oMin) + nMin.
float RemapValue(float oMax, float oMin, float nMax, float nMin, float curValue);

}  // namespace game
