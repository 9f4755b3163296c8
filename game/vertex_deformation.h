#pragma once
// The arithmetic of a dented planet over plain vertex arrays: pushes give vertices a velocity, and each frame
// the velocities are damped and move the vertices on. There is no spring back to the first shape.
//
// Kept apart from the component so that it runs (and is measured) over bare arrays, in index order, with no
// allocation.

#include <cstdint>
#include <limits>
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

// Boxes around fixed runs of vertices (by index), each holding every vertex of its run, and for smaller groups
// of vertices whether they may still move. A push tests a run's box before its vertices and skips the runs it
// cannot reach; the step skips the groups at rest. A box only grows as its vertices move (a dent moves them
// inwards, so it stays close); Rebuild makes the boxes tight again. A vertex that is not a number opens its box
// to everything, so a push still reaches it as it would without the boxes.
//
// A group is at rest when the last step left every velocity in it zero and every position a number: a step
// then changes nothing there. Whatever writes a velocity or a position outside the step wakes the group
// (pushes do it themselves), so the step looks at it again. Groups are smaller than runs: the vertices a
// strike sets moving are scattered over the index order, and a step costs by the vertices it looks at.
class VertexBlocks {
 public:
  static constexpr std::size_t kRun = 64;
  static constexpr std::size_t kGroup = 8;
  static_assert(kRun % kGroup == 0);

  // Tight boxes around `positions`, every group awake.
  void Rebuild(std::span<const engine::Vector3> positions);
  void Grow(std::size_t vertex, engine::Vector3 p) {
    const std::size_t b = vertex / kRun;
    if (b >= lo_.size()) return;
    engine::Vector3& lo = lo_[b];
    engine::Vector3& hi = hi_[b];
    if (p.x != p.x || p.y != p.y || p.z != p.z) {  // not a number: the box holds everything
      lo = {-kInf, -kInf, -kInf};
      hi = {kInf, kInf, kInf};
      return;
    }
    lo = {p.x < lo.x ? p.x : lo.x, p.y < lo.y ? p.y : lo.y, p.z < lo.z ? p.z : lo.z};
    hi = {p.x > hi.x ? p.x : hi.x, p.y > hi.y ? p.y : hi.y, p.z > hi.z ? p.z : hi.z};
  }
  // Grow for the `listed` vertices of the group that starts at vertex `first` (all in the group).
  void GrowGroup(std::size_t first, std::span<const std::int32_t> listed, std::span<const engine::Vector3> positions);
  void Wake(std::size_t vertex) {
    if (vertex / kGroup < awake_.size()) awake_[vertex / kGroup] = 1;
  }
  void WakeAll() { awake_.assign(awake_.size(), 1); }
  void Sleep(std::size_t group) { awake_[group] = 0; }  // the step found the group at rest
  bool Awake(std::size_t group) const { return awake_[group] != 0; }
  std::span<const std::uint8_t> AwakeGroups() const { return awake_; }  // 1 awake, 0 at rest
  std::size_t GroupCount() const { return awake_.size(); }
  std::size_t VertexCount() const { return vertices_; }
  std::size_t BlockCount() const { return lo_.size(); }
  // The squared distance from `point` to box `block`, computed so that it is never more than the squared
  // distance PushVertex computes for any vertex inside: per axis the gap to the box (rounding is monotonic, so
  // a vertex inside is never nearer on any axis).
  float SqrDistance(std::size_t block, engine::Vector3 point) const {
    const engine::Vector3 lo = lo_[block], hi = hi_[block];
    const engine::Vector3 g{Gap(lo.x, hi.x, point.x), Gap(lo.y, hi.y, point.y), Gap(lo.z, hi.z, point.z)};
    return g.SqrMagnitude();
  }

 private:
  static constexpr float kInf = std::numeric_limits<float>::infinity();
  static float Gap(float lo, float hi, float p) { return p < lo ? lo - p : p > hi ? p - hi : 0.0f; }

  std::vector<engine::Vector3> lo_, hi_;
  std::vector<std::uint8_t> awake_;  // per group
  std::size_t vertices_ = 0;
};

// The step with the moved list, over the groups of `blocks` that are awake only (the same positions,
// velocities, list and result as the step over every vertex): groups the step leaves at rest go to sleep, and the boxes grow
// by the moved vertices. Boxes made for another count are not trusted: every vertex is stepped. So is every
// vertex when the damping factor or the frame time is not finite (a velocity of zero would not stay zero).
bool IntegrateVertices(std::span<engine::Vector3> displaced, std::span<engine::Vector3> velocities, float damping,
                       float dt, std::vector<std::int32_t>& moved, VertexBlocks& blocks);

// A push at `point`: every vertex whose squared distance from the point is at most `radius` gains
// dir * ((radius - d2) * force * 0.1). The squared distance is compared with the radius itself, so the reach
// is sqrt(radius); designers' numbers are tuned to that.
void PushVertices(std::span<const engine::Vector3> displaced, std::span<engine::Vector3> velocities,
                  engine::Vector3 point, float force, engine::Vector3 dir, float radius);

// The same push, visiting only the runs whose box the push can reach (the same velocities as the plain push;
// `blocks` must hold `displaced`), and waking the groups it reached. Falls back to the plain push when the boxes
// were made for another count.
void PushVertices(std::span<const engine::Vector3> displaced, std::span<engine::Vector3> velocities,
                  engine::Vector3 point, float force, engine::Vector3 dir, float radius, VertexBlocks& blocks);

// The push of one vertex (the body of PushVertices): true when it reached the vertex.
inline bool PushVertex(engine::Vector3 position, engine::Vector3& velocity, engine::Vector3 point, float force,
                       engine::Vector3 dir, float radius) {
  const float d2 = (position - point).SqrMagnitude();
  if (d2 > radius) return false;
  velocity += dir * ((radius - d2) * force * 0.1f);
  return true;
}

// (nMax - nMin) / (oMax - oMin) * (curValue - oMin) + nMin.
float RemapValue(float oMax, float oMin, float nMax, float nMin, float curValue);

}  // namespace game
