#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "engine/base/log.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#include <emmintrin.h>
#endif

namespace engine {

// ---- bounds ---------------------------------------------------------------------------------------

bool Bounds::Contains(Vector3 p) const {
  Vector3 lo = Min(), hi = Max();
  return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
  Vector3 a = Min(), b = Max(), c = o.Min(), d = o.Max();
  return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
}

void Bounds::Encapsulate(Vector3 p) {
  Vector3 lo = Min(), hi = Max();
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  *this = FromMinMax(lo, hi);
}

// ---- mesh -----------------------------------------------------------------------------------------

std::shared_ptr<Mesh> Mesh::Clone(std::string name) const {
  auto m = std::make_shared<Mesh>(name.empty() ? name_ : std::move(name));
  m->vertices_ = vertices_;
  m->normals_ = normals_;
  m->uv_[0] = uv_[0];
  m->uv_[1] = uv_[1];
  m->colors_ = colors_;
  m->tangents_ = tangents_;
  m->uv4_[0] = uv4_[0];
  m->uv4_[1] = uv4_[1];
  m->submeshes_ = submeshes_;
  m->bounds_ = bounds_;
  m->bounds_min_ = bounds_min_;
  m->bounds_max_ = bounds_max_;
  return m;
}

std::span<const Vector2> Mesh::Uv2D(int channel) const {
  if (channel < 0 || channel > 1) return {};
  return uv_[channel];
}

std::span<const Vector4> Mesh::Uv4D(int channel) const {
  if (channel < 2 || channel > 3) return {};
  return uv4_[channel - 2];
}

template <class T>
bool Mesh::Fits(const std::vector<T>& values, const char* what) const {
  if (values.empty() || values.size() == vertices_.size()) return true;
  Debug::LogError("Mesh " + name_ + ": " + what + " of " + std::to_string(values.size()) + " elements for " +
                  std::to_string(vertices_.size()) + " vertices");
  return false;
}

template <class T>
void Mesh::DropIfMismatched(std::vector<T>& values) {
  if (values.size() != vertices_.size()) values.clear();
}

void Mesh::SetVertices(std::span<const Vector3> positions) {
  const bool resized = positions.size() != vertices_.size();
  vertices_.assign(positions.begin(), positions.end());
  if (resized) {
    DropIfMismatched(normals_);
    DropIfMismatched(uv_[0]);
    DropIfMismatched(uv_[1]);
    DropIfMismatched(colors_);
    DropIfMismatched(tangents_);
    DropIfMismatched(uv4_[0]);
    DropIfMismatched(uv4_[1]);
    const auto n = static_cast<std::int32_t>(vertices_.size());
    for (auto& sm : submeshes_) {
      if (std::any_of(sm.indices.begin(), sm.indices.end(), [n](std::int32_t i) { return i >= n; })) {
        Debug::LogWarning("Mesh " + name_ + ": indices beyond the new vertex count were dropped");
        sm.indices.clear();
        ++index_version_;
      }
    }
  }
  RecalculateBounds();
  ++vertex_version_;
}

#define PLANET_MESH_SETTER(Name, member, Type, what)       \
  bool Mesh::Name(std::span<const Type> values) {          \
    std::vector<Type> next(values.begin(), values.end()); \
    if (!Fits(next, what)) return false;                   \
    member = std::move(next);                              \
    ++vertex_version_;                                     \
    return true;                                           \
  }
PLANET_MESH_SETTER(SetNormals, normals_, Vector3, "normals")
PLANET_MESH_SETTER(SetTangents, tangents_, Vector4, "tangents")
PLANET_MESH_SETTER(SetColors, colors_, Color, "colours")
#undef PLANET_MESH_SETTER

bool Mesh::SetUv(int channel, std::span<const Vector2> uv) {
  if (channel < 0 || channel > 1) {
    Debug::LogError("Mesh " + name_ + ": texture channel " + std::to_string(channel) + " takes 4D coordinates");
    return false;
  }
  std::vector<Vector2> next(uv.begin(), uv.end());
  if (!Fits(next, "texture coordinates")) return false;
  uv_[channel] = std::move(next);
  ++vertex_version_;
  return true;
}

bool Mesh::SetUv(int channel, std::span<const Vector4> uv) {
  if (channel < 2 || channel > 3) {
    Debug::LogError("Mesh " + name_ + ": texture channel " + std::to_string(channel) + " takes 2D coordinates");
    return false;
  }
  std::vector<Vector4> next(uv.begin(), uv.end());
  if (!Fits(next, "texture coordinates")) return false;
  uv4_[channel - 2] = std::move(next);
  ++vertex_version_;
  return true;
}

void Mesh::SetSubMeshCount(int count) {
  submeshes_.resize(static_cast<std::size_t>(std::max(count, 0)));
  ++index_version_;
}

const SubMesh& Mesh::GetSubMesh(int index) const {
  if (index < 0 || index >= SubMeshCount())
    throw Exception("Mesh " + name_ + ": no sub-mesh " + std::to_string(index) + " of " +
                    std::to_string(SubMeshCount()));
  return submeshes_[static_cast<std::size_t>(index)];
}

static std::size_t IndicesPerPrimitive(MeshTopology t) {
  switch (t) {
    case MeshTopology::Triangles: return 3;
    case MeshTopology::Quads: return 4;
    case MeshTopology::Lines: return 2;
    case MeshTopology::LineStrip:
    case MeshTopology::Points: return 1;
  }
  return 1;
}

bool Mesh::SetIndices(std::span<const std::int32_t> indices, MeshTopology topology, int submesh) {
  auto fail = [&](const std::string& why) {
    Debug::LogError("Mesh " + name_ + ": " + why);
    return false;
  };
  if (submesh < 0 || submesh > SubMeshCount()) return fail("no sub-mesh " + std::to_string(submesh));
  if (indices.size() % IndicesPerPrimitive(topology) != 0) return fail("index count does not fit the topology");
  const auto n = static_cast<std::int32_t>(vertices_.size());
  for (std::int32_t i : indices)
    if (i < 0 || i >= n) return fail("index " + std::to_string(i) + " names no vertex of " + std::to_string(n));
  if (submesh == SubMeshCount()) submeshes_.emplace_back();
  auto& sm = submeshes_[static_cast<std::size_t>(submesh)];
  sm.topology = topology;
  sm.indices.assign(indices.begin(), indices.end());
  ++index_version_;
  return true;
}

// Calls fn(a, b, c) for every triangle of a sub-mesh (a quad gives two).
template <class Fn>
static void ForTriangles(const SubMesh& sm, Fn&& fn) {
  const auto& ix = sm.indices;
  if (sm.topology == MeshTopology::Triangles) {
    for (std::size_t i = 0; i + 2 < ix.size(); i += 3) fn(ix[i], ix[i + 1], ix[i + 2]);
  } else if (sm.topology == MeshTopology::Quads) {
    for (std::size_t i = 0; i + 3 < ix.size(); i += 4) {
      fn(ix[i], ix[i + 1], ix[i + 2]);
      fn(ix[i], ix[i + 2], ix[i + 3]);
    }
  }
}

std::vector<std::int32_t> Mesh::GetTriangles(int submesh) const {
  std::vector<std::int32_t> out;
  ForTriangles(GetSubMesh(submesh), [&](std::int32_t a, std::int32_t b, std::int32_t c) {
    out.insert(out.end(), {a, b, c});
  });
  return out;
}

std::vector<std::int32_t> Mesh::Triangles() const {
  std::vector<std::int32_t> out;
  for (const auto& sm : submeshes_)
    ForTriangles(sm, [&](std::int32_t a, std::int32_t b, std::int32_t c) { out.insert(out.end(), {a, b, c}); });
  return out;
}

int Mesh::TriangleCount() const {
  int n = 0;
  for (const auto& sm : submeshes_) ForTriangles(sm, [&](auto, auto, auto) { ++n; });
  return n;
}

// A summed face normal made unit length; a sum without length (no face, or faces without area) gives zero.
static Vector3 NormalOfSum(Vector3 sum) {
  const float len2 = sum.SqrMagnitude();
  return len2 > 0 ? sum * (1.0f / std::sqrt(len2)) : Vector3{};
}

static inline __attribute__((always_inline)) Vector3 FaceNormal(const Vector3* v, const std::int32_t* t) {
  return Cross(v[t[1]] - v[t[0]], v[t[2]] - v[t[0]]);
}

// The normal work in vector code by hand where the processor has it: a face normal in one register, and four
// sums made unit length at once (square root and division four at a time). Lane for lane the very arithmetic
// of FaceNormal and NormalOfSum, in the same order (the tests compare a move with the whole recompute).
#if defined(__SSE2__)
// x y z 0 (the 8-byte halves through the unaligned forms: a vertex is only 4-byte aligned).
static inline __m128 LoadVector3(const Vector3& p) {
  const __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i_u*>(&p.x)));
  return _mm_movelh_ps(xy, _mm_load_ss(&p.z));
}
static inline void StoreVector3(Vector3& p, __m128 v) {
  _mm_storel_epi64(reinterpret_cast<__m128i_u*>(&p.x), _mm_castps_si128(v));
  _mm_store_ss(&p.z, _mm_movehl_ps(v, v));
}
static inline __m128 FaceNormalSse(const Vector3* v, const std::int32_t* t) {
  const __m128 a = LoadVector3(v[t[0]]);
  const __m128 e1 = _mm_sub_ps(LoadVector3(v[t[1]]), a);
  const __m128 e2 = _mm_sub_ps(LoadVector3(v[t[2]]), a);
  // (e1.y e2.z - e1.z e2.y, e1.z e2.x - e1.x e2.z, e1.x e2.y - e1.y e2.x)
  const __m128 e1_yzx = _mm_shuffle_ps(e1, e1, _MM_SHUFFLE(3, 0, 2, 1));
  const __m128 e1_zxy = _mm_shuffle_ps(e1, e1, _MM_SHUFFLE(3, 1, 0, 2));
  const __m128 e2_yzx = _mm_shuffle_ps(e2, e2, _MM_SHUFFLE(3, 0, 2, 1));
  const __m128 e2_zxy = _mm_shuffle_ps(e2, e2, _MM_SHUFFLE(3, 1, 0, 2));
  return _mm_sub_ps(_mm_mul_ps(e1_yzx, e2_zxy), _mm_mul_ps(e1_zxy, e2_yzx));
}
// Four sums (x y z 0 each) made unit length, in place.
static inline void NormalsOfFourSums(__m128& a, __m128& b, __m128& c, __m128& d) {
  _MM_TRANSPOSE4_PS(a, b, c, d);  // a: the four x, b: the four y, c: the four z
  const __m128 len2 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a, a), _mm_mul_ps(b, b)), _mm_mul_ps(c, c));
  const __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(len2));
  const __m128 some = _mm_cmpgt_ps(len2, _mm_setzero_ps());
  a = _mm_and_ps(some, _mm_mul_ps(a, inv));
  b = _mm_and_ps(some, _mm_mul_ps(b, inv));
  c = _mm_and_ps(some, _mm_mul_ps(c, inv));
  d = _mm_setzero_ps();
  _MM_TRANSPOSE4_PS(a, b, c, d);
}
#endif

// Every sum of `sums` made unit length, in place.
static void NormalsOfSums(std::span<Vector3> sums) {
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 4 <= sums.size(); i += 4) {
    __m128 a = LoadVector3(sums[i]), b = LoadVector3(sums[i + 1]), c = LoadVector3(sums[i + 2]),
           d = LoadVector3(sums[i + 3]);
    NormalsOfFourSums(a, b, c, d);
    StoreVector3(sums[i], a);
    StoreVector3(sums[i + 1], b);
    StoreVector3(sums[i + 2], c);
    StoreVector3(sums[i + 3], d);
  }
#endif
  for (; i < sums.size(); ++i) sums[i] = NormalOfSum(sums[i]);
}

void Mesh::BuildFaceRows() {
  if (rows_.index_version == index_version_ && rows_.start.size() == vertices_.size() + 1) return;
  rows_.triangles.clear();
  for (const auto& sm : submeshes_)
    ForTriangles(sm, [&](std::int32_t a, std::int32_t b, std::int32_t c) { rows_.triangles.insert(rows_.triangles.end(), {a, b, c}); });
  rows_.start.assign(vertices_.size() + 1, 0);
  for (std::int32_t corner : rows_.triangles) ++rows_.start[static_cast<std::size_t>(corner) + 1];
  for (std::size_t i = 1; i < rows_.start.size(); ++i) rows_.start[i] += rows_.start[i - 1];
  rows_.faces.assign(rows_.triangles.size(), 0);
  std::vector<std::int32_t> fill(rows_.start.begin(), rows_.start.end() - 1);
  for (std::size_t i = 0; i < rows_.triangles.size(); ++i)
    rows_.faces[static_cast<std::size_t>(fill[static_cast<std::size_t>(rows_.triangles[i])]++)] = static_cast<std::int32_t>(i / 3);
  rows_.index_version = index_version_;
}

void Mesh::RecalculateNormals() {
  // The cross product's length is twice the face's area, so summing raw cross products weights by area.
  BuildFaceRows();
  normals_.assign(vertices_.size(), Vector3{});
  // The faces' normals are kept: a later move recomputes only the faces it changed and sums the rest from here.
  face_normals_.resize(rows_.triangles.size() / 3);
  const Vector3* v = vertices_.data();
  Vector3* n = normals_.data();
  KeptFaceNormal* kept = face_normals_.data();
  const std::int32_t* t = rows_.triangles.data();
  const std::int32_t* end = t + rows_.triangles.size();
  for (; t != end; t += 3, ++kept) {
    const Vector3 face = FaceNormal(v, t);
    kept->n = face;
    n[t[0]] += face;
    n[t[1]] += face;
    n[t[2]] += face;
  }
  NormalsOfSums(normals_);
  ++vertex_version_;
  face_normals_vertex_version_ = vertex_version_;
  face_normals_index_version_ = index_version_;
}

void Mesh::MoveVertices(std::span<const Vector3> positions, std::span<const std::int32_t> moved) {
  const auto count = static_cast<std::int32_t>(vertices_.size());
  const bool normals_current = face_normals_vertex_version_ == vertex_version_ &&
                               face_normals_index_version_ == index_version_ && normals_.size() == vertices_.size() &&
                               rows_.index_version == index_version_ &&
                               face_normals_.size() == rows_.triangles.size() / 3;
  const bool listed_fit = std::all_of(moved.begin(), moved.end(), [count](std::int32_t i) { return i >= 0 && i < count; });
  if (!normals_current || positions.size() != vertices_.size() || !listed_fit) {
    SetVertices(positions);
    RecalculateNormals();
    return;
  }
  BuildFaceRows();
  const std::size_t faces = rows_.triangles.size() / 3;
  if (seen_.size() != vertices_.size()) seen_.assign(vertices_.size(), 0);
  if (faces_seen_.size() != faces) faces_seen_.assign(faces, 0);
  if (++stamp_ == 0) {  // the stamp wrapped: old marks could match again
    std::fill(seen_.begin(), seen_.end(), 0);
    std::fill(faces_seen_.begin(), faces_seen_.end(), 0);
    stamp_ = 1;
  }
  // Positions, and the bounds: grown by the new places, or made again when a moved vertex stood on them.
  bool rebound = false;
#if defined(__SSE2__)
  {
    // The loop below four lanes at a time (the fourth lane, zero, left out of every test):
    // minps(after, lo) is after < lo ? after : lo, as std::min(lo, after) picks; likewise maxps.
    __m128 lo = LoadVector3(bounds_min_), hi = LoadVector3(bounds_max_);
    int stood_or_not_finite = 0;
    for (std::int32_t m : moved) {
      const __m128 before = LoadVector3(vertices_[static_cast<std::size_t>(m)]);
      const __m128 after = LoadVector3(positions[static_cast<std::size_t>(m)]);
      const __m128 on_bounds = _mm_or_ps(_mm_cmpeq_ps(before, lo), _mm_cmpeq_ps(before, hi));
      const __m128 not_finite = _mm_cmpneq_ps(_mm_sub_ps(after, after), _mm_setzero_ps());  // infinite or not a number
      stood_or_not_finite |= _mm_movemask_ps(_mm_or_ps(on_bounds, not_finite));
      StoreVector3(vertices_[static_cast<std::size_t>(m)], after);
      lo = _mm_min_ps(after, lo);
      hi = _mm_max_ps(after, hi);
    }
    rebound = (stood_or_not_finite & 7) != 0;
    StoreVector3(bounds_min_, lo);
    StoreVector3(bounds_max_, hi);
  }
#else
  for (std::int32_t m : moved) {
    const Vector3 before = vertices_[static_cast<std::size_t>(m)];
    const Vector3 after = positions[static_cast<std::size_t>(m)];
    rebound |= before.x == bounds_min_.x || before.y == bounds_min_.y || before.z == bounds_min_.z ||
               before.x == bounds_max_.x || before.y == bounds_max_.y || before.z == bounds_max_.z ||
               !std::isfinite(after.x) || !std::isfinite(after.y) || !std::isfinite(after.z);
    vertices_[static_cast<std::size_t>(m)] = after;
    bounds_min_ = {std::min(bounds_min_.x, after.x), std::min(bounds_min_.y, after.y), std::min(bounds_min_.z, after.z)};
    bounds_max_ = {std::max(bounds_max_.x, after.x), std::max(bounds_max_.y, after.y), std::max(bounds_max_.z, after.z)};
  }
#endif
  if (rebound)
    RecalculateBounds();
  else
    bounds_ = Bounds::FromMinMax(bounds_min_, bounds_max_);
  // Every face with a moved corner gets its normal again, once; every corner of such a face gets its vertex
  // normal again, summed from the kept face normals. Each list is gathered without branches (a stamp tells
  // whether an entry is new; the cursor moves on only then), as whether the next face or corner was already
  // seen follows no pattern the processor could guess.
  const std::int32_t* start = rows_.start.data();
  const std::int32_t* row = rows_.faces.data();
  const std::int32_t* triangles = rows_.triangles.data();
  std::uint8_t* face_mark = faces_seen_.data();
  std::uint8_t* vertex_mark = seen_.data();
  const std::uint8_t stamp = stamp_;
  changed_faces_.resize(faces + 1);  // one past the last: the slot a repeated entry is written to
  std::int32_t* listed = changed_faces_.data();
  std::size_t nf = 0;
  auto list_face = [&](std::int32_t f) {
    const bool fresh = face_mark[f] != stamp;
    face_mark[f] = stamp;
    listed[nf] = f;
    nf += fresh;
  };
  for (std::int32_t m : moved) {
    const std::int32_t* k = row + start[m];
    const std::int32_t* end = row + start[m + 1];
    if (end - k == 6) {  // most vertices of a subdivided surface: the same faces without the loop's test
      for (int j = 0; j < 6; ++j) list_face(k[j]);
      continue;
    }
    for (; k != end; ++k) list_face(*k);
  }
  around_.resize(vertices_.size() + 1);
  std::int32_t* around = around_.data();
  std::size_t na = 0;
  const Vector3* v = vertices_.data();
  KeptFaceNormal* face_normals = face_normals_.data();
  for (std::size_t i = 0; i < nf; ++i) {
    const std::int32_t* t = triangles + 3 * listed[i];
#if defined(__SSE2__)
    _mm_store_ps(&face_normals[listed[i]].n.x, FaceNormalSse(v, t));  // the fourth lane is zero
#else
    face_normals[listed[i]].n = FaceNormal(v, t);
#endif
    for (int c = 0; c < 3; ++c) {
      const std::int32_t w = t[c];
      const bool fresh = vertex_mark[w] != stamp;
      vertex_mark[w] = stamp;
      around[na] = w;
      na += fresh;
    }
  }
  // The faces' normals added in the order the whole recompute adds them, then made unit length.
  Vector3* normals = normals_.data();
  std::size_t i = 0;
#if defined(__SSE2__)
  auto sum_of = [&](std::int32_t w) {
    __m128 sum = _mm_setzero_ps();
    const std::int32_t* k = row + start[w];
    const std::int32_t* end = row + start[w + 1];
    if (end - k == 6) {  // most vertices of a subdivided surface: the same sum without the loop's test
      for (int j = 0; j < 6; ++j) sum = _mm_add_ps(sum, _mm_load_ps(&face_normals[k[j]].n.x));
      return sum;
    }
    for (; k != end; ++k) sum = _mm_add_ps(sum, _mm_load_ps(&face_normals[*k].n.x));
    return sum;
  };
  for (; i + 4 <= na; i += 4) {
    __m128 a = sum_of(around[i]), b = sum_of(around[i + 1]), c = sum_of(around[i + 2]), d = sum_of(around[i + 3]);
    NormalsOfFourSums(a, b, c, d);
    StoreVector3(normals[around[i]], a);
    StoreVector3(normals[around[i + 1]], b);
    StoreVector3(normals[around[i + 2]], c);
    StoreVector3(normals[around[i + 3]], d);
  }
#endif
  for (; i < na; ++i) {
    const std::int32_t w = around[i];
    Vector3 sum{};
    for (std::int32_t k = start[w]; k < start[w + 1]; ++k) sum += face_normals[row[k]].n;
    normals[w] = NormalOfSum(sum);
  }
  ++vertex_version_;
  face_normals_vertex_version_ = vertex_version_;
  face_normals_index_version_ = index_version_;
}

// The corners of the box around `p` as the plain loop finds them: lo = (q < lo) ? q : lo from p[0] on (a
// component of p[0] that is not a number stays so; later ones are passed over), and likewise hi.
static void CornersOf(std::span<const Vector3> p, Vector3& lo_out, Vector3& hi_out) {
  Vector3 lo = p[0], hi = p[0];
  for (const auto& q : p) {
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
  }
  lo_out = lo;
  hi_out = hi;
}

#if defined(__SSE2__)
// The same corners four vertices (three registers) at a time: each lane keeps the least and greatest of one
// component over its share, by the same rule (minps(q, lo) is (q < lo) ? q : lo), and the lanes are joined at
// the end. That gives the plain loop's very numbers but for the sign of a zero (which of -0 and 0 comes first
// decides it there): a corner at zero is found again by the plain loop, so that even the kept corners match.
static void CornersOfSse(std::span<const Vector3> p, Vector3& lo_out, Vector3& hi_out) {
  const float* f = &p.data()->x;
  const Vector3 first = p[0];
  // Lane l of register r holds component (4r + l) % 3.
  __m128 lo0 = _mm_setr_ps(first.x, first.y, first.z, first.x), lo1 = _mm_setr_ps(first.y, first.z, first.x, first.y),
         lo2 = _mm_setr_ps(first.z, first.x, first.y, first.z);
  __m128 hi0 = lo0, hi1 = lo1, hi2 = lo2;
  std::size_t i = 0;
  for (; i + 4 <= p.size(); i += 4) {
    const __m128 a = _mm_loadu_ps(f + 3 * i), b = _mm_loadu_ps(f + 3 * i + 4), c = _mm_loadu_ps(f + 3 * i + 8);
    lo0 = _mm_min_ps(a, lo0);
    lo1 = _mm_min_ps(b, lo1);
    lo2 = _mm_min_ps(c, lo2);
    hi0 = _mm_max_ps(a, hi0);
    hi1 = _mm_max_ps(b, hi1);
    hi2 = _mm_max_ps(c, hi2);
  }
  alignas(16) float lo[12], hi[12];
  _mm_store_ps(lo, lo0);
  _mm_store_ps(lo + 4, lo1);
  _mm_store_ps(lo + 8, lo2);
  _mm_store_ps(hi, hi0);
  _mm_store_ps(hi + 4, hi1);
  _mm_store_ps(hi + 8, hi2);
  float l[3] = {first.x, first.y, first.z}, h[3] = {first.x, first.y, first.z};
  for (int j = 0; j < 12; ++j) {
    l[j % 3] = std::min(l[j % 3], lo[j]);
    h[j % 3] = std::max(h[j % 3], hi[j]);
  }
  for (; i < p.size(); ++i) {
    const float q[3] = {p[i].x, p[i].y, p[i].z};
    for (int c = 0; c < 3; ++c) {
      l[c] = std::min(l[c], q[c]);
      h[c] = std::max(h[c], q[c]);
    }
  }
  for (int c = 0; c < 3; ++c) {
    if (l[c] == 0 || h[c] == 0) {
      CornersOf(p, lo_out, hi_out);
      return;
    }
  }
  lo_out = {l[0], l[1], l[2]};
  hi_out = {h[0], h[1], h[2]};
}
#endif

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    bounds_min_ = bounds_max_ = {};
    return;
  }
#if defined(__SSE2__)
  CornersOfSse(vertices_, bounds_min_, bounds_max_);
#else
  CornersOf(vertices_, bounds_min_, bounds_max_);
#endif
  bounds_ = Bounds::FromMinMax(bounds_min_, bounds_max_);
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_[0].clear();
  uv_[1].clear();
  colors_.clear();
  tangents_.clear();
  uv4_[0].clear();
  uv4_[1].clear();
  submeshes_.clear();
  bounds_ = {};
  ++vertex_version_;
  ++index_version_;
}

// ---- procedural meshes ----------------------------------------------------------------------------

std::shared_ptr<Mesh> MakeSphereMesh(int subdivisions, float radius) {
  subdivisions = std::clamp(subdivisions, 0, 7);
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  std::vector<Vector3> p = {{-1, t, 0}, {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                            {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  for (auto& v : p) v = v.Normalized();
  std::vector<std::int32_t> tri = {0, 11, 5, 0, 5,  1,  0,  1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                                   4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3, 9, 4, 3, 4, 2, 3, 2, 6, 3,
                                   6, 8, 3, 8,  9,  4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
  // Front faces wind so that (b - a) x (c - a) points outwards.
  for (std::size_t i = 0; i < tri.size(); i += 3) {
    Vector3 a = p[tri[i]], b = p[tri[i + 1]], c = p[tri[i + 2]];
    if (Dot(Cross(b - a, c - a), a + b + c) < 0) std::swap(tri[i + 1], tri[i + 2]);
  }
  for (int s = 0; s < subdivisions; ++s) {
    std::unordered_map<std::uint64_t, std::int32_t> midpoints;
    midpoints.reserve(tri.size());
    auto mid = [&](std::int32_t a, std::int32_t b) {
      std::uint64_t key = (static_cast<std::uint64_t>(std::min(a, b)) << 32) | static_cast<std::uint32_t>(std::max(a, b));
      auto [it, fresh] = midpoints.try_emplace(key, static_cast<std::int32_t>(p.size()));
      if (fresh) p.push_back(((p[a] + p[b]) * 0.5f).Normalized());
      return it->second;
    };
    std::vector<std::int32_t> next;
    next.reserve(tri.size() * 4);
    for (std::size_t i = 0; i < tri.size(); i += 3) {
      std::int32_t a = tri[i], b = tri[i + 1], c = tri[i + 2];
      std::int32_t ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
      next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
    }
    tri = std::move(next);
  }
  std::vector<Vector3> positions(p.size()), normals(p.size());
  std::vector<Vector2> uv(p.size());
  constexpr float kPi = 3.14159265358979f;
  for (std::size_t i = 0; i < p.size(); ++i) {
    normals[i] = p[i];
    positions[i] = p[i] * radius;
    uv[i] = {0.5f + std::atan2(p[i].x, p[i].z) / (2 * kPi), 0.5f + std::asin(std::clamp(p[i].y, -1.0f, 1.0f)) / kPi};
  }
  auto mesh = std::make_shared<Mesh>("Sphere");
  mesh->SetVertices(positions);
  mesh->SetNormals(normals);
  mesh->SetUv(uv);
  mesh->SetColors(std::vector<Color>(p.size(), Color{1, 1, 1, 1}));
  mesh->SetTriangles(tri);
  return mesh;
}

std::shared_ptr<Mesh> MakeCubeMesh(float size) {
  const float h = size / 2;
  std::vector<Vector3> positions, normals;
  std::vector<Vector2> uv;
  std::vector<std::int32_t> tri;
  const Vector3 faces[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (Vector3 n : faces) {
    // u and w span the face with w x u = n, so the corners below wind to face outwards.
    Vector3 w = std::fabs(n.y) > 0.5f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
    Vector3 u = Cross(n, w);
    auto base = static_cast<std::int32_t>(positions.size());
    Vector3 c = n * h;
    for (auto [su, sw] : {std::pair{-1.f, -1.f}, {-1.f, 1.f}, {1.f, 1.f}, {1.f, -1.f}}) {
      positions.push_back(c + u * (su * h) + w * (sw * h));
      normals.push_back(n);
      uv.push_back({(su + 1) / 2, (sw + 1) / 2});
    }
    tri.insert(tri.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  auto mesh = std::make_shared<Mesh>("Cube");
  mesh->SetVertices(positions);
  mesh->SetNormals(normals);
  mesh->SetUv(uv);
  mesh->SetTriangles(tri);
  return mesh;
}

std::shared_ptr<Mesh> MakeQuadMesh(float size) {
  const float h = size / 2;
  std::vector<Vector3> positions = {{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}};
  std::vector<Vector3> normals(4, Vector3{0, 0, -1});
  std::vector<Vector2> uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  std::vector<std::int32_t> tri = {0, 1, 2, 0, 2, 3};
  auto mesh = std::make_shared<Mesh>("Quad");
  mesh->SetVertices(positions);
  mesh->SetNormals(normals);
  mesh->SetUv(uv);
  mesh->SetTriangles(tri);
  return mesh;
}

std::shared_ptr<Mesh> BuiltinMesh(std::string_view name, int subdivisions, float radius) {
  // Shared while someone holds them: a cache of weak handles, main thread only like every engine object.
  using Key = std::tuple<std::string, int, float>;
  static std::map<Key, std::weak_ptr<Mesh>> cache;
  int steps = name == "Sphere" ? std::clamp(subdivisions, 0, 7) : 0;
  Key key{std::string(name), steps, radius};
  if (auto it = cache.find(key); it != cache.end())
    if (auto mesh = it->second.lock()) return mesh;
  std::shared_ptr<Mesh> mesh;
  if (name == "Sphere") mesh = MakeSphereMesh(steps, radius);
  else if (name == "Cube") mesh = MakeCubeMesh(radius * 2);
  else if (name == "Quad") mesh = MakeQuadMesh(radius * 2);
  else return nullptr;
  std::erase_if(cache, [](const auto& entry) { return entry.second.expired(); });
  cache[key] = mesh;
  return mesh;
}

}  // namespace engine
