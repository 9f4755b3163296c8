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
// The least (Less) or greatest of each component over the eight vertices of a group, from its 24 components
// in six registers: lane l of register q holds component (4q + l) % 3.
template <bool Less>
inline __m128 CornerOfEight(const __m128 (&c)[6]) {
  auto pick = [](__m128 a, __m128 b) { return Less ? _mm_min_ps(a, b) : _mm_max_ps(a, b); };
  const __m128 m0 = pick(c[0], c[3]);  // x y z x
  const __m128 m1 = pick(c[1], c[4]);  // y z x y
  const __m128 m2 = pick(c[2], c[5]);  // z x y z
  const __m128 b = _mm_shuffle_ps(m1, m1, _MM_SHUFFLE(3, 1, 0, 2));                          // x y z .
  const __m128 d = _mm_shuffle_ps(m2, m2, _MM_SHUFFLE(3, 0, 2, 1));                          // x y z .
  const __m128 e = _mm_shuffle_ps(_mm_unpackhi_ps(m0, m1), m2, _MM_SHUFFLE(3, 3, 3, 2));  // x y z .
  return pick(pick(m0, b), pick(d, e));
}

// Box::Grow by the box lo .. hi (x y z in the first lanes), of group `group` and of its run.
inline void GrowBoxes(VertexBlocks& blocks, std::size_t group, __m128 lo, __m128 hi) {
  auto grow = [&](VertexBlocks::Box& box) {
    // minps(a, b) is a < b ? a : b, maxps(a, b) a > b ? a : b: Box::Grow's very rule.
    const __m128 l = _mm_min_ps(lo, _mm_load_ps(&box.lo.x)), h = _mm_max_ps(hi, _mm_load_ps(&box.hi.x));
    _mm_store_ps(&box.lo.x, l);  // the fourth lane lands in the padding
    _mm_store_ps(&box.hi.x, h);
  };
  blocks.ForGroupBoxes(group, grow);
}

// What the step of one whole group found: bit j of `changed` tells whether component j changed.
struct EightStep {
  unsigned changed = 0;
  bool stepped = false;
  bool at_rest = false;
};

// StepRun of one whole group of eight vertices without the list, in vector code by hand: 24 components are six
// vectors of four, and the changed components come out as bits. Element for element the same arithmetic as
// StepRun (the tests compare the two). Nothing here branches on the numbers: whether a group moved is a coin
// toss for the processor. The groups that moved are listed afterwards (ListEight), apart from those that only
// slowed down: about half the awake groups, whose velocities decay for many frames after their places stopped.
EightStep StepEight(float* x, float* v, std::size_t first, float k, float dt, float tiny) {
  float* xb = x + 3 * first;
  float* vb = v + 3 * first;
  const __m128 kk = _mm_set1_ps(k), dd = _mm_set1_ps(dt), tt = _mm_set1_ps(tiny), zero = _mm_setzero_ps();
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  // The bits of every step and every velocity, or-ed: a float is not zero (either sign) when any bit but its
  // sign is set, a number that is not one included.
  __m128 steps = zero, velocities = zero;
  unsigned changed = 0;
  for (int q = 0; q < 6; ++q) {
    __m128 vj = _mm_mul_ps(_mm_loadu_ps(vb + 4 * q), kk);
    vj = _mm_andnot_ps(_mm_cmplt_ps(_mm_and_ps(vj, magnitude), tt), vj);  // FlushTiny
    const __m128 step = _mm_mul_ps(vj, dd);
    const __m128 before = _mm_loadu_ps(xb + 4 * q);
    const __m128 after = _mm_add_ps(before, step);
    steps = _mm_or_ps(steps, step);
    velocities = _mm_or_ps(velocities, vj);
    _mm_storeu_ps(vb + 4 * q, vj);
    _mm_storeu_ps(xb + 4 * q, after);
    changed |= static_cast<unsigned>(_mm_movemask_ps(_mm_cmpneq_ps(after, before))) << (4 * q);
  }
  EightStep r;
  r.changed = changed;
  r.stepped = _mm_movemask_ps(_mm_cmpneq_ps(_mm_and_ps(steps, magnitude), zero)) != 0;
  r.at_rest = (changed == 0) & (_mm_movemask_ps(_mm_cmpneq_ps(_mm_and_ps(velocities, magnitude), zero)) == 0);
  return r;
}

// For a whole group whose step changed the components `changed`: lists its moved vertices at `out` (returns
// how many) and grows its boxes by all eight places. Those that did not move are in the boxes already, and a
// place that is not a number never compares equal to itself, so it always counts as moved.
std::size_t ListEight(const float* x, std::size_t first, unsigned changed, std::int32_t* out, VertexBlocks& blocks) {
  const float* xb = x + 3 * first;
  __m128 places[6];
  for (int q = 0; q < 6; ++q) places[q] = _mm_loadu_ps(xb + 4 * q);
  const __m128 nan = _mm_or_ps(_mm_or_ps(_mm_cmpunord_ps(places[0], places[3]), _mm_cmpunord_ps(places[1], places[4])),
                               _mm_cmpunord_ps(places[2], places[5]));
  if (_mm_movemask_ps(nan) != 0) {  // the box holds everything
    const float inf = std::numeric_limits<float>::infinity();
    blocks.GrowGroupBox(first / 8, {-inf, -inf, -inf}, {inf, inf, inf});
  } else {
    GrowBoxes(blocks, first / 8, CornerOfEight<true>(places), CornerOfEight<false>(places));
  }
  std::size_t listed = 0;
  for (unsigned i = 0; i < 8; ++i) {
    out[listed] = static_cast<std::int32_t>(first + i);
    listed += ((changed >> (3 * i)) & 7u) != 0;
  }
  return listed;
}
#else
RunStep StepGroupOfEight(float* x, float* v, std::size_t first, float k, float dt, float tiny, std::int32_t* out,
                         VertexBlocks& blocks) {
  const RunStep r = StepRun<8>(x, v, first, 8, k, dt, tiny, out);
  const std::span<const engine::Vector3> places(reinterpret_cast<const engine::Vector3*>(x), first + 8);
  blocks.GrowGroup(first, std::span<const std::int32_t>(out, r.listed), places);
  return r;
}
#endif

// `step(g)` for every awake group, in order. The flags (one byte each, 0 or 1) are read eight at a time: a
// word without a bit set is eight groups at rest, passed at once.
template <class Step>
inline __attribute__((always_inline)) void ForEachAwakeGroup(const std::uint8_t* awake, std::size_t groups, Step&& step) {
  for (std::size_t base = 0; base < groups; base += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, awake + base, std::min<std::size_t>(8, groups - base));
    while (word != 0) {
      step(base + static_cast<std::size_t>(std::countr_zero(word)) / 8);
      word &= word - 1;
    }
  }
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
  std::size_t count = 0;
  bool stepped = false;
  float* x = &displaced.data()->x;
  float* v = &velocities.data()->x;
  static_assert(VertexBlocks::kGroup == 8, "the groups are stepped eight vertices at a time");
  const std::size_t whole = n / 8;  // whole groups; a last shorter one after them
  const std::size_t groups = blocks.GroupCount();
  const std::uint8_t* awake = blocks.AwakeGroups().data();
  // Listed into the blocks' own list, which holds a place for every vertex and keeps it: `moved` then takes a
  // copy of the moved ones alone (growing `moved` to every vertex each frame would fill what it grows by).
  std::int32_t* out = blocks.Listing().data();
  // The last group, shorter than eight, stepped one vertex at a time.
  const auto StepShortGroup = [&](std::size_t g) {
    const std::size_t first = g * 8;
    const RunStep r = StepRun<0>(x, v, first, n - first, k, dt, tiny, out + count);
    if (r.listed != 0) blocks.GrowGroup(first, std::span<const std::int32_t>(out + count, r.listed), displaced);
    count += r.listed;
    stepped |= r.stepped;
    if (r.at_rest) blocks.Sleep(g);
  };
#if defined(__SSE2__)
  // Every awake whole group stepped, those that moved noted in order (group, changed components); then those
  // listed, and the last shorter group after them all.
  std::uint32_t* moving = blocks.MovingGroups().data();
  std::size_t nm = 0;
  bool last = false;
  ForEachAwakeGroup(awake, groups, [&](std::size_t g) {
    if (g >= whole) {
      last = true;
      return;
    }
    const EightStep r = StepEight(x, v, g * 8, k, dt, tiny);
    stepped |= r.stepped;
    blocks.SetAwake(g, !r.at_rest);
    moving[2 * nm] = static_cast<std::uint32_t>(g);
    moving[2 * nm + 1] = r.changed;
    nm += r.changed != 0;
  });
  for (std::size_t j = 0; j < nm; ++j) count += ListEight(x, moving[2 * j] * std::size_t{8}, moving[2 * j + 1], out + count, blocks);
  if (last) StepShortGroup(whole);
#else
  ForEachAwakeGroup(awake, groups, [&](std::size_t g) {
    if (g >= whole) return StepShortGroup(g);
    const RunStep r = StepGroupOfEight(x, v, g * 8, k, dt, tiny, out + count, blocks);
    count += r.listed;
    stepped |= r.stepped;
    blocks.SetAwake(g, !r.at_rest);
  });
#endif
  moved.assign(out, out + count);
  return stepped;
}

void VertexBlocks::GrowGroupBox(std::size_t group, engine::Vector3 lo, engine::Vector3 hi) {
  Box grown;
  grown.lo = lo;
  grown.hi = hi;
  ForGroupBoxes(group, [&](Box& box) { box.Grow(grown); });
}

void VertexBlocks::GrowGroup(std::size_t first, std::span<const std::int32_t> listed,
                             std::span<const engine::Vector3> positions) {
  if (first / kRun >= runs_.size()) return;
  Box& group = groups_[first / kGroup];
  engine::Vector3 lo = group.lo, hi = group.hi;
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
  group.lo = lo;
  group.hi = hi;
  runs_[first / kRun].Grow(group);  // a group lies in one run, and its run's box holds its old box
}

void VertexBlocks::Rebuild(std::span<const engine::Vector3> positions) {
  vertices_ = positions.size();
  runs_.assign((positions.size() + kRun - 1) / kRun, Box{});
  groups_.assign((positions.size() + kGroup - 1) / kGroup, Box{});
  awake_.assign(groups_.size(), 1);
  listing_.assign(positions.size(), 0);
  moving_.assign(2 * groups_.size(), 0);
  for (std::size_t i = 0; i < positions.size(); ++i) Grow(i, positions[i]);
}

namespace {
float Select(std::uint32_t mask, float a, float b) {
  return std::bit_cast<float>((std::bit_cast<std::uint32_t>(a) & mask) | (std::bit_cast<std::uint32_t>(b) & ~mask));
}
// PushVertex without a branch on the reach: the pushed velocity is made either way and kept only for a vertex
// in reach (the same numbers). Inside a group that a push reaches, which vertices it reaches follows no
// pattern the processor could guess.
inline bool PushVertexInGroup(engine::Vector3 position, engine::Vector3& velocity, engine::Vector3 point, float force,
                              engine::Vector3 dir, float radius) {
  const float d2 = (position - point).SqrMagnitude();
  const bool reached = !(d2 > radius);
  const engine::Vector3 pushed = velocity + dir * ((radius - d2) * force * 0.1f);
  const std::uint32_t keep = 0u - static_cast<std::uint32_t>(reached);
  velocity = {Select(keep, pushed.x, velocity.x), Select(keep, pushed.y, velocity.y), Select(keep, pushed.z, velocity.z)};
  return reached;
}

// Whether a push at `point` (x y z 0) may reach a vertex in `box`: Box::SqrDistance(point) <= radius, in vector
// code and without a branch on the way.
#if defined(__SSE2__)
inline bool MayReach(const VertexBlocks::Box& box, __m128 point, float radius) {
  const __m128 below = _mm_sub_ps(_mm_load_ps(&box.lo.x), point);
  const __m128 above = _mm_sub_ps(point, _mm_load_ps(&box.hi.x));
  const __m128 gap = _mm_max_ps(_mm_max_ps(below, above), _mm_setzero_ps());  // both as Box::Gap picks
  const __m128 sq = _mm_mul_ps(gap, gap);
  const __m128 xy = _mm_add_ss(sq, _mm_shuffle_ps(sq, sq, _MM_SHUFFLE(1, 1, 1, 1)));
  const __m128 d2 = _mm_add_ss(xy, _mm_movehl_ps(sq, sq));
  return !_mm_comigt_ss(d2, _mm_set_ss(radius));  // not a number compares as not greater
}

// PushVertexInGroup of four vertices at once, from the twelve components of their places and velocities in three
// registers each (lane l of register q holds component (4q + l) % 3): the squared distances are summed as
// SqrMagnitude sums (x, then y, then z), and each component of a velocity gains dir * gain as the plain push
// adds it. `point` and `dir` come in the same three patterns.
struct Pattern {
  __m128 q[3];
  explicit Pattern(engine::Vector3 p)
      : q{_mm_setr_ps(p.x, p.y, p.z, p.x), _mm_setr_ps(p.y, p.z, p.x, p.y), _mm_setr_ps(p.z, p.x, p.y, p.z)} {}
};

inline bool PushFour(const float* places, float* velocities, const Pattern& point, const Pattern& dir, __m128 force,
                     __m128 radius) {
  __m128 sq[3];
  for (int q = 0; q < 3; ++q) {
    const __m128 d = _mm_sub_ps(_mm_loadu_ps(places + 4 * q), point.q[q]);
    sq[q] = _mm_mul_ps(d, d);
  }
  // The squares by axis: x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3 to x0..x3, y0..y3, z0..z3.
  const __m128 t = _mm_shuffle_ps(sq[1], sq[2], _MM_SHUFFLE(2, 1, 3, 2));  // x2 y2 x3 y3
  const __m128 u = _mm_shuffle_ps(sq[0], sq[1], _MM_SHUFFLE(0, 0, 2, 1));  // y0 z0 y1 y1
  const __m128 w = _mm_shuffle_ps(sq[0], sq[1], _MM_SHUFFLE(1, 1, 2, 2));  // z0 z0 z1 z1
  const __m128 x = _mm_shuffle_ps(sq[0], t, _MM_SHUFFLE(2, 0, 3, 0));
  const __m128 y = _mm_shuffle_ps(u, t, _MM_SHUFFLE(3, 1, 2, 0));
  const __m128 z = _mm_shuffle_ps(w, sq[2], _MM_SHUFFLE(3, 0, 2, 0));
  const __m128 d2 = _mm_add_ps(_mm_add_ps(x, y), z);
  const __m128 reached = _mm_cmpngt_ps(d2, radius);  // !(d2 > radius): a distance that is not a number reaches
  const __m128 gain = _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(radius, d2), force), _mm_set1_ps(0.1f));
  // Back to the components' pattern: g0 g0 g0 g1 | g1 g1 g2 g2 | g2 g3 g3 g3, and the same for the reach.
  const __m128 gains[3] = {_mm_shuffle_ps(gain, gain, _MM_SHUFFLE(1, 0, 0, 0)),
                           _mm_shuffle_ps(gain, gain, _MM_SHUFFLE(2, 2, 1, 1)),
                           _mm_shuffle_ps(gain, gain, _MM_SHUFFLE(3, 3, 3, 2))};
  const __m128 keep[3] = {_mm_shuffle_ps(reached, reached, _MM_SHUFFLE(1, 0, 0, 0)),
                          _mm_shuffle_ps(reached, reached, _MM_SHUFFLE(2, 2, 1, 1)),
                          _mm_shuffle_ps(reached, reached, _MM_SHUFFLE(3, 3, 3, 2))};
  for (int q = 0; q < 3; ++q) {
    const __m128 v = _mm_loadu_ps(velocities + 4 * q);
    const __m128 pushed = _mm_add_ps(v, _mm_mul_ps(dir.q[q], gains[q]));
    _mm_storeu_ps(velocities + 4 * q, _mm_or_ps(_mm_and_ps(keep[q], pushed), _mm_andnot_ps(keep[q], v)));
  }
  return _mm_movemask_ps(reached) != 0;
}
#endif

}  // namespace

void PushVertices(std::span<const engine::Vector3> displaced, std::span<engine::Vector3> velocities,
                  engine::Vector3 point, float force, engine::Vector3 dir, float radius, VertexBlocks& blocks) {
  const std::size_t n = std::min(displaced.size(), velocities.size());
  if (blocks.VertexCount() != displaced.size()) {
    PushVertices(displaced, velocities, point, force, dir, radius);
    return;
  }
  constexpr std::size_t kGroupsPerRun = VertexBlocks::kRun / VertexBlocks::kGroup;
#if defined(__SSE2__)
  const __m128 p = _mm_setr_ps(point.x, point.y, point.z, 0);
  auto may_reach = [&](const VertexBlocks::Box& box) { return MayReach(box, p, radius); };
  const Pattern point_pattern(point), dir_pattern(dir);
  const __m128 force4 = _mm_set1_ps(force), radius4 = _mm_set1_ps(radius);
  static_assert(VertexBlocks::kGroup == 8, "a group is pushed as two fours");
#else
  auto may_reach = [&](const VertexBlocks::Box& box) { return !(box.SqrDistance(point) > radius); };
#endif
  for (std::size_t b = 0; b < blocks.BlockCount(); ++b) {
    if (!may_reach(blocks.RunBox(b))) continue;  // the same test PushVertex makes, on the box
    const std::size_t groups = std::min(blocks.GroupCount(), (b + 1) * kGroupsPerRun);
    for (std::size_t g = b * kGroupsPerRun; g < groups; ++g) {
      if (!may_reach(blocks.GroupBox(g))) continue;
      const std::size_t first = g * VertexBlocks::kGroup;
      const std::size_t end = std::min(n, first + VertexBlocks::kGroup);
      bool reached = false;
#if defined(__SSE2__)
      if (end - first == 8) {
        const float* places = &displaced[first].x;
        float* moving = &velocities[first].x;
        reached = PushFour(places, moving, point_pattern, dir_pattern, force4, radius4);
        reached |= PushFour(places + 12, moving + 12, point_pattern, dir_pattern, force4, radius4);
        if (reached) blocks.Wake(first);
        continue;
      }
#endif
      for (std::size_t i = first; i < end; ++i)
        reached |= PushVertexInGroup(displaced[i], velocities[i], point, force, dir, radius);
      if (reached) blocks.Wake(first);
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
