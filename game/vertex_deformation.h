#pragma once
// The arithmetic of a dented planet over plain vertex arrays: pushes give vertices a velocity, and each frame
// the velocities are damped and move the vertices on. There is no spring back to the first shape.
//
// Kept apart from the component so that it runs (and is measured) over bare arrays, in index order, with no
// allocation.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/math.h"

namespace game {

// The factor a velocity keeps over one frame: 1 - damping * dt, never below zero. A long frame (a hitch)
// would otherwise turn the factor negative and, past -1, make every later frame amplify the motion until the
// mesh blows apart; at zero a vertex simply stops, which is what a strong damping over a long time means.
float DampingFactor(float damping, float dt);

// One integration step of every vertex: v *= k, then x += v * dt (the damped velocity). A velocity component
// that decays so far that its step would be below the smallest normal float becomes zero (such a step moves
// nothing). True when any vertex took a step, so that a planet at rest need not upload its mesh again.
bool IntegrateVertices(std::span<engine::Vector3> displaced, std::span<engine::Vector3> velocities, float damping,
                       float dt);

// The same step, also listing in `moved` (emptied first) every vertex whose position changed (a step can be too
// small to change it).
bool IntegrateVertices(std::span<engine::Vector3> displaced, std::span<engine::Vector3> velocities, float damping,
                       float dt, std::vector<std::int32_t>& moved);

// Boxes around fixed runs of vertices (by index), each holding every vertex of its run: a push tests a run's
// box before its vertices and skips the runs it cannot reach. A box only grows as its vertices move (a dent
// moves them inwards, so it stays close); Rebuild makes the boxes tight again. A vertex that is not a number
// opens its box to everything, so a push still reaches it as it would without the boxes.
class VertexBlocks {
 public:
  static constexpr std::size_t kRun = 32;

  void Rebuild(std::span<const engine::Vector3> positions);
  void Grow(std::size_t vertex, engine::Vector3 position);
  std::size_t VertexCount() const { return vertices_; }
  std::size_t BlockCount() const { return lo_.size(); }
  // The squared distance from `point` to box `block`, computed so that it is never more than the squared
  // distance PushVertex computes for any vertex inside.
  float SqrDistance(std::size_t block, engine::Vector3 point) const;

 private:
  std::vector<engine::Vector3> lo_, hi_;
  std::size_t vertices_ = 0;
};

// A push at `point`: every vertex whose squared distance from the point is at most `radius` gains
// dir * ((radius - d2) * force * 0.1). The squared distance is compared with the radius itself, so the reach
// is sqrt(radius); designers' numbers are tuned to that.
void PushVertices(std::span<const engine::Vector3> displaced, std::span<engine::Vector3> velocities,
                  engine::Vector3 point, float force, engine::Vector3 dir, float radius);

// The same push, visiting only the runs whose box the push can reach (the same velocities as the plain push;
// `blocks` must hold `displaced`). Falls back to the plain push when the boxes were made for another count.
void PushVertices(std::span<const engine::Vector3> displaced, std::span<engine::Vector3> velocities,
                  engine::Vector3 point, float force, engine::Vector3 dir, float radius, const VertexBlocks& blocks);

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
