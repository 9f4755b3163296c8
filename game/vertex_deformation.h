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
// of vertices a box of their own and whether they may still move. A push tests a run's box before its groups'
// and a group's box before its vertices, and skips what it cannot reach; the step skips the groups at rest. A
// box only grows as its vertices move (a dent moves them inwards, so it stays close); Rebuild makes the boxes
// tight again. A vertex that is not a number opens its boxes to everything, so a push still reaches it as it
// would without the boxes.
//
// A group is at rest when the last step left every velocity in it zero and every position a number: a step
// then changes nothing there. Whatever writes a velocity or a position outside the step wakes the group
// (pushes do it themselves), so the step looks at it again. Groups are smaller than runs: the vertices a
// strike sets moving are scattered over the index order, and a step costs by the vertices it looks at. For
// the same reason a run's box is wide (its vertices lie in several places), and the groups' boxes keep a push
// from testing every vertex of a run it reaches.
class VertexBlocks {
 public:
  static constexpr std::size_t kRun = 64;
  static constexpr std::size_t kGroup = 8;
  static_assert(kRun % kGroup == 0);

  // Tight boxes around `positions`, every group awake.
  void Rebuild(std::span<const engine::Vector3> positions);
  void Grow(std::size_t vertex, engine::Vector3 p) {
    if (vertex / kRun >= runs_.size()) return;
    groups_[vertex / kGroup].Grow(p);
    runs_[vertex / kRun].Grow(p);
  }
  // Grow for the `listed` vertices of the group that starts at vertex `first` (all in the group).
  void GrowGroup(std::size_t first, std::span<const std::int32_t> listed, std::span<const engine::Vector3> positions);
  // Grow group `group`'s box and its run's by the box lo .. hi around vertices of the group (numbers only; an
  // open box for a vertex that is not a number).
  void GrowGroupBox(std::size_t group, engine::Vector3 lo, engine::Vector3 hi);
  // fn(box) for the box of group `group` and then its run's, to grow them alike.
  template <class Fn>
  void ForGroupBoxes(std::size_t group, Fn&& fn) {
    if (group >= groups_.size()) return;
    fn(groups_[group]);
    fn(runs_[group / (kRun / kGroup)]);
  }
  void SetAwake(std::size_t group, bool awake) { awake_[group] = awake; }
  // A place per vertex for the step to list the moved ones in (its contents are the step's own).
  std::span<std::int32_t> Listing() { return listing_; }
  // Two places per group for the step to note the groups that moved (likewise its own).
  std::span<std::uint32_t> MovingGroups() { return moving_; }
  void Wake(std::size_t vertex) {
    if (vertex / kGroup < awake_.size()) awake_[vertex / kGroup] = 1;
  }
  void WakeAll() { awake_.assign(awake_.size(), 1); }
  void Sleep(std::size_t group) { awake_[group] = 0; }  // the step found the group at rest
  bool Awake(std::size_t group) const { return awake_[group] != 0; }
  std::span<const std::uint8_t> AwakeGroups() const { return awake_; }  // 1 awake, 0 at rest
  std::size_t GroupCount() const { return awake_.size(); }
  std::size_t VertexCount() const { return vertices_; }
  std::size_t BlockCount() const { return runs_.size(); }

  // A box, each corner padded to 16 bytes for the vector code of the push.
  struct alignas(16) Box {
    engine::Vector3 lo{kInf, kInf, kInf};
    float lo_unused = 0;
    engine::Vector3 hi{-kInf, -kInf, -kInf};
    float hi_unused = 0;

    void Grow(engine::Vector3 p) {
      if (p.x != p.x || p.y != p.y || p.z != p.z) {  // not a number: the box holds everything
        lo = {-kInf, -kInf, -kInf};
        hi = {kInf, kInf, kInf};
        return;
      }
      lo = {p.x < lo.x ? p.x : lo.x, p.y < lo.y ? p.y : lo.y, p.z < lo.z ? p.z : lo.z};
      hi = {p.x > hi.x ? p.x : hi.x, p.y > hi.y ? p.y : hi.y, p.z > hi.z ? p.z : hi.z};
    }
    void Grow(const Box& b) {  // by a box around numbers, or an open one
      lo = {b.lo.x < lo.x ? b.lo.x : lo.x, b.lo.y < lo.y ? b.lo.y : lo.y, b.lo.z < lo.z ? b.lo.z : lo.z};
      hi = {b.hi.x > hi.x ? b.hi.x : hi.x, b.hi.y > hi.y ? b.hi.y : hi.y, b.hi.z > hi.z ? b.hi.z : hi.z};
    }
    // The squared distance from `p` to the box, never more than the squared distance PushVertex computes for
    // any vertex inside: per axis the gap max(lo - p, p - hi, 0) (a gap that is not a number counts as none;
    // rounding is monotonic, so a vertex inside is never nearer on any axis), squared and summed in the order
    // SqrMagnitude sums.
    float SqrDistance(engine::Vector3 p) const {
      const engine::Vector3 g{Gap(lo.x, hi.x, p.x), Gap(lo.y, hi.y, p.y), Gap(lo.z, hi.z, p.z)};
      return g.SqrMagnitude();
    }
    static float Gap(float lo, float hi, float p) {
      const float below = lo - p, above = p - hi;
      const float gap = below > above ? below : above;
      return gap > 0.0f ? gap : 0.0f;
    }
  };
  const Box& RunBox(std::size_t block) const { return runs_[block]; }
  const Box& GroupBox(std::size_t group) const { return groups_[group]; }

 private:
  static constexpr float kInf = std::numeric_limits<float>::infinity();

  // Read by every push: the runs' boxes, then the groups' boxes of the runs it reaches.
  std::vector<Box> runs_;
  std::vector<Box> groups_;
  std::vector<std::uint8_t> awake_;  // per group
  std::size_t vertices_ = 0;
  std::vector<std::int32_t> listing_;  // the step's scratch lists
  std::vector<std::uint32_t> moving_;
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
