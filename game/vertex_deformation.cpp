#include "game/vertex_deformation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// `Count` fixes the count when the compiler should unroll the run into straight vector code (the groups of
// the skipping step); 0 takes `count` as it comes.
constexpr std::size_t kMaxRun = 64;
template <std::size_t Count>
inline __attribute__((always_inline)) RunStep StepRun(float* x, float* v, std::size_t first, std::size_t count,
                                                      float k, float dt, float tiny, std::int32_t* out) {
  static_assert(Count <= kMaxRun);
  if constexpr (Count != 0) count = Count;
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

#if defined(__SSE2__)
// StepRun of one whole group of eight vertices, in vector code by hand: 24 components are six vectors of four,
// and the changed components come out as bits, so the group lists its moved vertices without a byte array.
// Element for element the same arithmetic as StepRun (the tests compare the two).
RunStep StepGroupOfEight(float* x, float* v, std::size_t first, float k, float dt, float tiny, std::int32_t* out) {
  float* xb = x + 3 * first;
  float* vb = v + 3 * first;
  const __m128 kk = _mm_set1_ps(k), dd = _mm_set1_ps(dt), tt = _mm_set1_ps(tiny), zero = _mm_setzero_ps();
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  __m128 stepped = zero, live = zero;
  unsigned changed = 0;  // bit j: component j changed
  for (int q = 0; q < 6; ++q) {
    __m128 vj = _mm_mul_ps(_mm_loadu_ps(vb + 4 * q), kk);
    vj = _mm_andnot_ps(_mm_cmplt_ps(_mm_and_ps(vj, magnitude), tt), vj);  // FlushTiny
    const __m128 step = _mm_mul_ps(vj, dd);
    const __m128 before = _mm_loadu_ps(xb + 4 * q);
    const __m128 after = _mm_add_ps(before, step);
    stepped = _mm_or_ps(stepped, _mm_cmpneq_ps(step, zero));
    live = _mm_or_ps(live, _mm_cmpneq_ps(vj, zero));
    _mm_storeu_ps(vb + 4 * q, vj);
    _mm_storeu_ps(xb + 4 * q, after);
    changed |= static_cast<unsigned>(_mm_movemask_ps(_mm_cmpneq_ps(after, before))) << (4 * q);
  }
  RunStep r;
  r.stepped = _mm_movemask_ps(stepped) != 0;
  r.at_rest = changed == 0 && _mm_movemask_ps(live) == 0;
  if (changed == 0) return r;
  std::size_t listed = 0;
  for (unsigned i = 0; i < 8; ++i) {
    out[listed] = static_cast<std::int32_t>(first + i);
    listed += ((changed >> (3 * i)) & 7u) != 0;
  }
  r.listed = listed;
  return r;
}
#else
RunStep StepGroupOfEight(float* x, float* v, std::size_t first, float k, float dt, float tiny, std::int32_t* out) {
  return StepRun<8>(x, v, first, 8, k, dt, tiny, out);
}
#endif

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
    const RunStep r = StepRun<0>(&displaced.data()->x, &velocities.data()->x, first, std::min(kMaxRun, n - first),
                                 k, dt, tiny, moved.data() + count);
    count += r.listed;
    stepped |= r.stepped;
  }
  moved.resize(count);
  return stepped;
}

bool IntegrateVertices(std::span<engine::Vector3> displaced, std::span<engine::Vector3> velocities, float damping,
                       float dt, std::vector<std::int32_t>& moved, VertexBlocks& blocks) {
  static_assert(VertexBlocks::kGroup <= kMaxRun);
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
  float* x = &displaced.data()->x;
  float* v = &velocities.data()->x;
  static_assert(VertexBlocks::kGroup == 8, "the groups are stepped eight vertices at a time");
  const std::size_t whole = n / 8;  // whole groups; a last shorter one after them
  const std::size_t groups = blocks.GroupCount();
  const std::uint8_t* awake = blocks.AwakeGroups().data();
  // The flags are read eight at a time: a word without a bit set is eight groups at rest, passed at once.
  for (std::size_t base = 0; base < groups; base += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, awake + base, std::min<std::size_t>(8, groups - base));
    while (word != 0) {
      const std::size_t g = base + static_cast<std::size_t>(std::countr_zero(word)) / 8;  // flags are 0 or 1
      word &= word - 1;
      const std::size_t first = g * 8;
      const RunStep r = g < whole ? StepGroupOfEight(x, v, first, k, dt, tiny, moved.data() + count)
                                  : StepRun<0>(x, v, first, n - first, k, dt, tiny, moved.data() + count);
      if (r.listed != 0) blocks.GrowGroup(first, std::span(moved).subspan(count, r.listed), displaced);
      count += r.listed;
      stepped |= r.stepped;
      if (r.at_rest) blocks.Sleep(g);
    }
  }
  moved.resize(count);
  return stepped;
}

void VertexBlocks::GrowGroup(std::size_t first, std::span<const std::int32_t> listed,
                             std::span<const engine::Vector3> positions) {
  const std::size_t b = first / kRun;  // a group lies in one run
  if (b >= lo_.size()) return;
  engine::Vector3 lo = lo_[b], hi = hi_[b];
  bool number = true;
  for (std::int32_t i : listed) {
    const engine::Vector3 p = positions[static_cast<std::size_t>(i)];
    number &= p.x == p.x && p.y == p.y && p.z == p.z;
    lo = {p.x < lo.x ? p.x : lo.x, p.y < lo.y ? p.y : lo.y, p.z < lo.z ? p.z : lo.z};
    hi = {p.x > hi.x ? p.x : hi.x, p.y > hi.y ? p.y : hi.y, p.z > hi.z ? p.z : hi.z};
  }
  if (!number) {  // a vertex that is not a number: the box holds everything
    lo = {-kInf, -kInf, -kInf};
    hi = {kInf, kInf, kInf};
  }
  lo_[b] = lo;
  hi_[b] = hi;
}

void VertexBlocks::Rebuild(std::span<const engine::Vector3> positions) {
  vertices_ = positions.size();
  const std::size_t blocks = (positions.size() + kRun - 1) / kRun;
  lo_.assign(blocks, engine::Vector3{kInf, kInf, kInf});
  hi_.assign(blocks, engine::Vector3{-kInf, -kInf, -kInf});
  awake_.assign((positions.size() + kGroup - 1) / kGroup, 1);
  for (std::size_t i = 0; i < positions.size(); ++i) Grow(i, positions[i]);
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
    for (std::size_t group = b * VertexBlocks::kRun; group < end; group += VertexBlocks::kGroup) {
      bool reached = false;
      for (std::size_t i = group; i < std::min(end, group + VertexBlocks::kGroup); ++i)
        reached |= PushVertex(displaced[i], velocities[i], point, force, dir, radius);
      if (reached) blocks.Wake(group);
    }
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
