/*
 * Partitions triangles into a binary tree of bounding boxes and finds the nearest ray hit by
 * walking it with an explicit stack. The constructor filters the input, lets Build permute an
 * index array while appending nodes, then copies the triangles in that final order so that each
 * leaf covers one contiguous range. Build and Raycast share one layout rule: an inner node's left
 * child directly follows it, and `first` locates the right child.
 */
#include "engine/physics/triangle_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr std::int32_t kLeafSize = 4;

Vector3 Min3(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vector3 Max3(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }

// Entry distance of a ray into a box (slabs), or +inf when it misses within max_t.
float EnterBox(Vector3 o, Vector3 inv, Vector3 lo, Vector3 hi, float max_t) {
  // Starting at 0 makes an origin inside the box return 0 and a box wholly behind the ray miss.
  float t0 = 0, t1 = max_t;
  const float os[3] = {o.x, o.y, o.z}, is[3] = {inv.x, inv.y, inv.z};
  const float los[3] = {lo.x, lo.y, lo.z}, his[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    // A zero direction component arrives here as an infinite inverse. Between the planes it gives
    // infinities of opposite sign, which constrain nothing; outside them both have the same sign
    // and the ray misses. Only 0 times infinity, exactly on a plane, gives NaN.
    float a = (los[i] - os[i]) * is[i], b = (his[i] - os[i]) * is[i];
    if (std::isnan(a) || std::isnan(b)) {  // parallel ray exactly on the slab's plane
      if (os[i] < los[i] || os[i] > his[i]) return std::numeric_limits<float>::infinity();
      continue;
    }
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return std::numeric_limits<float>::infinity();
  }
  return t0;
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A miss is +inf, which an unlimited reach must not take for a hit.
bool Within(float t, float limit) { return t != std::numeric_limits<float>::infinity() && t <= limit; }

}  // namespace

TriangleTree::TriangleTree(std::span<const Vector3> positions, std::span<const std::int32_t> triangles) {
  std::vector<geometry::Triangle> source;
  std::vector<std::int32_t> source_ids;
  const auto n = static_cast<std::int32_t>(positions.size());
  // One or two leftover indices at the end of the list form no triangle and are ignored.
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    std::int32_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    const geometry::Triangle t{positions[a], positions[b], positions[c]};
    // A corner that is not a number would break the ordering the build sorts by.
    if (!Finite(t.a) || !Finite(t.b) || !Finite(t.c)) continue;
    source.push_back(t);
    // Keeps the number from the mesh's list, so skipped triangles do not shift what a hit reports:
    // i = 6 is triangle 2 even if triangle 1 was dropped.
    source_ids.push_back(static_cast<std::int32_t>(i / 3));
  }
  if (source.empty()) return;
  std::vector<std::int32_t> order(source.size());
  std::vector<Vector3> centroids(source.size());
  for (std::size_t i = 0; i < source.size(); ++i) {
    order[i] = static_cast<std::int32_t>(i);
    centroids[i] = (source[i].a + source[i].b + source[i].c) / 3.0f;
  }
  // Only a starting capacity: ten triangles with distinct centroids make seven nodes where this
  // reserves six. Growth moves the nodes, which is why Build addresses them by index and holds no
  // reference across its recursion.
  nodes_.reserve(source.size() / 2 + 1);
  Build(order, centroids, 0, static_cast<std::int32_t>(order.size()), source);
  tris_.reserve(source.size());
  ids_.reserve(source.size());
  // Must follow Build, because leaf ranges refer to positions in the permuted order.
  for (std::int32_t i : order) {
    tris_.push_back(source[static_cast<std::size_t>(i)]);
    ids_.push_back(source_ids[static_cast<std::size_t>(i)]);
  }
  bounds_ = Bounds::FromMinMax(nodes_[0].min, nodes_[0].max);
}

std::int32_t TriangleTree::Build(std::vector<std::int32_t>& order, std::vector<Vector3>& centroids, std::int32_t begin,
                                 std::int32_t end, const std::vector<geometry::Triangle>& source) {
  // The node takes its slot before its children are built, which puts the left child at index + 1.
  const auto index = static_cast<std::int32_t>(nodes_.size());
  nodes_.push_back({});
  Vector3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vector3 hi = -lo, clo = lo, chi = hi;
  for (std::int32_t i = begin; i < end; ++i) {
    const auto& t = source[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
    lo = Min3(lo, Min3(t.a, Min3(t.b, t.c)));
    hi = Max3(hi, Max3(t.a, Max3(t.b, t.c)));
    const Vector3 c = centroids[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])];
    clo = Min3(clo, c);
    chi = Max3(chi, c);
  }
  nodes_[static_cast<std::size_t>(index)].min = lo;
  nodes_[static_cast<std::size_t>(index)].max = hi;
  const Vector3 span = chi - clo;
  // Triangles that share one centroid stay in a single leaf however many they are, since no axis
  // tells them apart.
  if (end - begin <= kLeafSize || std::max({span.x, span.y, span.z}) <= 0) {
    nodes_[static_cast<std::size_t>(index)].first = begin;
    nodes_[static_cast<std::size_t>(index)].count = end - begin;
    return index;
  }
  // Median split along the longest extent of the centroids.
  const int axis = span.x >= span.y && span.x >= span.z ? 0 : span.y >= span.z ? 1 : 2;
  auto key = [&](std::int32_t i) {
    const Vector3 c = centroids[static_cast<std::size_t>(i)];
    return axis == 0 ? c.x : axis == 1 ? c.y : c.z;
  };
  // Splitting by count, 9 into 4 and 5, keeps the depth near log2 of the triangle count even for
  // uneven meshes. The 64-entry stacks of the queries depend on this.
  const std::int32_t mid = begin + (end - begin) / 2;
  std::nth_element(order.begin() + begin, order.begin() + mid, order.begin() + end,
                   [&](std::int32_t a, std::int32_t b) { return key(a) < key(b); });
  Build(order, centroids, begin, mid, source);
  // The right child's index is known only once the whole left subtree has been appended, so the
  // order of these two calls is fixed.
  const std::int32_t right = Build(order, centroids, mid, end, source);
  nodes_[static_cast<std::size_t>(index)].first = right;
  nodes_[static_cast<std::size_t>(index)].count = 0;
  return index;
}

std::optional<TriangleTree::Hit> TriangleTree::Raycast(Vector3 o, Vector3 d, float max_t, bool back) const {
  if (nodes_.empty()) return std::nullopt;
  const Vector3 inv{1.0f / d.x, 1.0f / d.y, 1.0f / d.z};
  std::optional<Hit> best;
  float limit = max_t;
  std::int32_t stack[64];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const std::int32_t at = stack[--top];
    const Node& n = nodes_[static_cast<std::size_t>(at)];
    // Tested again although the parent tested it before pushing: a hit found since then may have
    // shortened the limit.
    if (!Within(EnterBox(o, inv, n.min, n.max, limit), limit)) continue;
    if (n.count > 0) {
      for (std::int32_t i = n.first; i < n.first + n.count; ++i) {
        const auto& tri = tris_[static_cast<std::size_t>(i)];
        // RayTriangle accepts t equal to the limit, so the strict comparison keeps the first
        // triangle found when two lie at the same distance.
        if (auto t = geometry::RayTriangle(o, d, tri, limit, back); t && (!best || *t < best->t)) {
          best = Hit{*t, ids_[static_cast<std::size_t>(i)], tri.FrontNormal()};
          limit = *t;
        }
      }
      continue;
    }
    // Nearer child last, so that it is visited first and shortens the search.
    const Node& l = nodes_[static_cast<std::size_t>(at + 1)];
    const Node& r = nodes_[static_cast<std::size_t>(n.first)];
    float tl = EnterBox(o, inv, l.min, l.max, limit), tr = EnterBox(o, inv, r.min, r.max, limit);
    if (tl <= tr) {
      if (Within(tr, limit)) stack[top++] = n.first;
      if (Within(tl, limit)) stack[top++] = at + 1;
    } else {
      if (Within(tl, limit)) stack[top++] = at + 1;
      if (Within(tr, limit)) stack[top++] = n.first;
    }
  }
  return best;
}

}  // namespace engine
