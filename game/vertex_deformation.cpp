#include "game/vertex_deformation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace game {

float DampingFactor(float damping, float dt) { return std::max(0.0f, 1.0f - damping * dt); }

namespace {
// A velocity component whose step (v * dt) would fall below the smallest normal float is dropped to zero: such a
// step moves a vertex by less than any normal number, and arithmetic on subnormal numbers costs the processor
// about a hundred times a normal multiply.
float TinyVelocity(float dt) {
  const float min = std::numeric_limits<float>::min();
  return dt > 0 && dt < 1 ? min / dt : min;
}
float FlushTiny(float c, float tiny) { return std::fabs(c) < tiny ? 0.0f : c; }
engine::Vector3 FlushTiny(engine::Vector3 v, float tiny) {
  return {FlushTiny(v.x, tiny), FlushTiny(v.y, tiny), FlushTiny(v.z, tiny)};
}
}  // namespace

bool IntegrateVertices(std::span<engine::Vector3> displaced, std::span<engine::Vector3> velocities, float damping,
                       float dt) {
  const float k = DampingFactor(damping, dt);
  const float tiny = TinyVelocity(dt);
  const std::size_t n = std::min(displaced.size(), velocities.size());
  engine::Vector3* x = displaced.data();
  engine::Vector3* v = velocities.data();
  bool moved = false;
  for (std::size_t i = 0; i < n; ++i) {
    v[i] = FlushTiny(v[i] * k, tiny);
    const engine::Vector3 step = v[i] * dt;
    x[i] += step;
    moved |= (step.x != 0) | (step.y != 0) | (step.z != 0);
  }
  return moved;
}

namespace {

// What one run of the step found.
struct RunStep {
  std::size_t listed = 0;   // moved vertices appended to the list
  bool stepped = false;     // a step was taken, even one too small to move anything
  bool at_rest = false;     // every velocity is zero and no position changed: the next step changes nothing
};

// The step of vertices [first, first + count) (count <= kMaxRun), listing the moved ones at `out`. The step
// treats every component alike, so it runs over the components as one flat array that the compiler turns into
// vector code; a vertex at rest gets v * k = 0 and x + 0 = x, its place unchanged, so it needs no test of its
// own. The run notes which components changed and, only when something did, lists its vertices through a
// cursor without branches (whether the next vertex moved is a coin toss: struck regions are patches, the vertex
// order is not).
constexpr std::size_t kMaxRun = 64;
RunStep StepRun(float* x, float* v, std::size_t first, std::size_t count, float k, float dt, float tiny,
                std::int32_t* out) {
  const std::size_t components = 3 * count;
  float* xb = x + 3 * first;
  float* vb = v + 3 * first;
  std::uint8_t changed[3 * kMaxRun];
  std::uint8_t any = 0, stepped = 0, live = 0;
  for (std::size_t j = 0; j < components; ++j) {
    const float vj = FlushTiny(vb[j] * k, tiny);
    const float before = xb[j];
    const float step = vj * dt;
    const float after = before + step;
    stepped |= step != 0;
    live |= vj != 0;
    vb[j] = vj;
    xb[j] = after;
    // Only a vertex whose place changed needs its normals again: a step far below the position's precision
    // leaves it where it was. (A position that is not a number never compares equal, so it counts as changed.)
    changed[j] = after != before;
    any |= changed[j];
  }
  RunStep r;
  r.stepped = stepped != 0;
  r.at_rest = !any && !live;
  if (!any) return r;
  std::size_t listed = 0;
  for (std::size_t i = 0; i < count; ++i) {
    out[listed] = static_cast<std::int32_t>(first + i);
    listed += static_cast<std::size_t>(changed[3 * i] | changed[3 * i + 1] | changed[3 * i + 2]);
  }
  r.listed = listed;
  return r;
}

}  // namespace

bool IntegrateVertices(std::span<engine::Vector3> displaced, std::span<engine::Vector3> velocities, float damping,
                       float dt, std::vector<std::int32_t>& moved) {
  static_assert(sizeof(engine::Vector3) == 3 * sizeof(float), "a vertex array is read as its components");
  const float k = DampingFactor(damping, dt);
  const float tiny = TinyVelocity(dt);
  const std::size_t n = std::min(displaced.size(), velocities.size());
  moved.resize(n);
  std::size_t count = 0;
  bool stepped = false;
  for (std::size_t first = 0; first < n; first += kMaxRun) {
    const RunStep r = StepRun(&displaced.data()->x, &velocities.data()->x, first, std::min(kMaxRun, n - first), k,
                              dt, tiny, moved.data() + count);
    count += r.listed;
    stepped |= r.stepped;
  }
  moved.resize(count);
  return stepped;
}

bool IntegrateVertices(std::span<engine::Vector3> displaced, std::span<engine::Vector3> velocities, float damping,
                       float dt, std::vector<std::int32_t>& moved, VertexBlocks& blocks) {
  static_assert(VertexBlocks::kRun <= kMaxRun);
  const float k = DampingFactor(damping, dt);
  const std::size_t n = std::min(displaced.size(), velocities.size());
  if (blocks.VertexCount() != displaced.size() || displaced.size() != velocities.size()) {
    const bool stepped = IntegrateVertices(displaced, velocities, damping, dt, moved);
    for (std::int32_t i : moved) blocks.Grow(static_cast<std::size_t>(i), displaced[static_cast<std::size_t>(i)]);
    return stepped;
  }
  // With a factor or a frame time that is not finite, 0 * k or 0 * dt is not zero: no run stays at rest.
  if (!std::isfinite(k) || !std::isfinite(dt)) blocks.WakeAll();
  const float tiny = TinyVelocity(dt);
  moved.resize(n);
  std::size_t count = 0;
  bool stepped = false;
  for (std::size_t b = 0; b < blocks.BlockCount(); ++b) {
    if (!blocks.Awake(b)) continue;
    const std::size_t first = b * VertexBlocks::kRun;
    const RunStep r = StepRun(&displaced.data()->x, &velocities.data()->x, first,
                              std::min(VertexBlocks::kRun, n - first), k, dt, tiny, moved.data() + count);
    for (std::size_t m = count; m < count + r.listed; ++m)
      blocks.Grow(static_cast<std::size_t>(moved[m]), displaced[static_cast<std::size_t>(moved[m])]);
    count += r.listed;
    stepped |= r.stepped;
    if (r.at_rest) blocks.Sleep(b);
  }
  moved.resize(count);
  return stepped;
}

namespace {
bool IsNumber(engine::Vector3 p) { return !std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z); }
constexpr float kInf = std::numeric_limits<float>::infinity();
}  // namespace

void VertexBlocks::Rebuild(std::span<const engine::Vector3> positions) {
  vertices_ = positions.size();
  const std::size_t blocks = (positions.size() + kRun - 1) / kRun;
  lo_.assign(blocks, engine::Vector3{kInf, kInf, kInf});
  hi_.assign(blocks, engine::Vector3{-kInf, -kInf, -kInf});
  awake_.assign(blocks, 1);
  for (std::size_t i = 0; i < positions.size(); ++i) Grow(i, positions[i]);
}

void VertexBlocks::Grow(std::size_t vertex, engine::Vector3 p) {
  const std::size_t b = vertex / kRun;
  if (b >= lo_.size()) return;
  engine::Vector3& lo = lo_[b];
  engine::Vector3& hi = hi_[b];
  if (!IsNumber(p)) {
    lo = {-kInf, -kInf, -kInf};
    hi = {kInf, kInf, kInf};
    return;
  }
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

float VertexBlocks::SqrDistance(std::size_t block, engine::Vector3 point) const {
  // Per axis the gap to the box; rounding is monotonic, so a vertex inside is never nearer on any axis.
  auto gap = [](float lo, float hi, float p) { return p < lo ? lo - p : p > hi ? p - hi : 0.0f; };
  const engine::Vector3 g{gap(lo_[block].x, hi_[block].x, point.x), gap(lo_[block].y, hi_[block].y, point.y),
                          gap(lo_[block].z, hi_[block].z, point.z)};
  return g.SqrMagnitude();
}

void PushVertices(std::span<const engine::Vector3> displaced, std::span<engine::Vector3> velocities,
                  engine::Vector3 point, float force, engine::Vector3 dir, float radius, VertexBlocks& blocks) {
  const std::size_t n = std::min(displaced.size(), velocities.size());
  if (blocks.VertexCount() != displaced.size()) {
    PushVertices(displaced, velocities, point, force, dir, radius);
    return;
  }
  for (std::size_t b = 0; b < blocks.BlockCount(); ++b) {
    if (blocks.SqrDistance(b, point) > radius) continue;  // the same test PushVertex makes, on the box
    const std::size_t end = std::min(n, (b + 1) * VertexBlocks::kRun);
    bool reached = false;
    for (std::size_t i = b * VertexBlocks::kRun; i < end; ++i)
      reached |= PushVertex(displaced[i], velocities[i], point, force, dir, radius);
    if (reached) blocks.Wake(b * VertexBlocks::kRun);
  }
}

void PushVertices(std::span<const engine::Vector3> displaced, std::span<engine::Vector3> velocities,
                  engine::Vector3 point, float force, engine::Vector3 dir, float radius) {
  const std::size_t n = std::min(displaced.size(), velocities.size());
  for (std::size_t i = 0; i < n; ++i) PushVertex(displaced[i], velocities[i], point, force, dir, radius);
}

float RemapValue(float oMax, float oMin, float nMax, float nMin, float curValue) {
  return (nMax - nMin) / (oMax - oMin) * (curValue - oMin) + nMin;
}

}  // namespace game
