/*
 * Evaluates colour gradients and keeps the points of lines and trails. Gradient::Evaluate runs
 * colour and alpha through the same key search, Blend. LineRenderer edits a point list its caller
 * controls, while TrailRenderer builds its own from the object's placement once per late frame.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>
#include <string>

#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/base/time.h"

namespace engine {

// ---- gradient -------------------------------------------------------------------------------------

namespace {

// Keys must be in ascending time. Outside their range the nearest end key holds. Values 1 at time
// 0 and 0 at time 1 give 0.75 at t = 0.25. Two keys at one time make a hard step: that exact time
// gives the earlier key, anything later starts from the second.
template <class Key, class Value, class Get>
Value Blend(const std::vector<Key>& keys, float t, Value fallback, Get get) {
  if (keys.empty()) return fallback;
  if (t <= keys.front().time) return get(keys.front());
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      const float span = keys[i].time - keys[i - 1].time;
      const float k = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
      return get(keys[i - 1]) * (1 - k) + get(keys[i]) * k;
    }
  }
  return get(keys.back());
}

struct Rgb {
  float r, g, b;
  Rgb operator*(float k) const { return {r * k, g * k, b * k}; }
  Rgb operator+(Rgb o) const { return {r + o.r, g + o.g, b + o.b}; }
};

}  // namespace

Color Gradient::Evaluate(float t) const {
  // Alpha stored in a colour key is ignored; only alphaKeys decide it. Without keys the result is
  // opaque white.
  Rgb c = Blend(colorKeys, t, Rgb{1, 1, 1}, [](const GradientColorKey& k) { return Rgb{k.color.r, k.color.g, k.color.b}; });
  float a = Blend(alphaKeys, t, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
  return {c.r, c.g, c.b, a};
}

Gradient Gradient::Solid(Color c) {
  Gradient g;
  g.colorKeys = {{c, 0}, {c, 1}};
  g.alphaKeys = {{c.a, 0}, {c.a, 1}};
  return g;
}

// ---- line -----------------------------------------------------------------------------------------

void LineRenderer::SetPositionCount(int count) { positions.resize(static_cast<std::size_t>(std::max(count, 0))); }

void LineRenderer::SetPosition(int index, Vector3 position) {
  if (index < 0 || index >= PositionCount()) {
    Debug::LogError("LineRenderer on " + Owner().Name() + ": no point " + std::to_string(index) + " of " +
                    std::to_string(PositionCount()));
    return;
  }
  positions[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) return {};
  return positions[static_cast<std::size_t>(index)];
}

// An index outside the points becomes the origin first, and is still transformed when the points
// are local.
Vector3 LineRenderer::WorldPosition(int index) const {
  Vector3 p = GetPosition(index);
  return useWorldSpace ? p : GetPlacement().TransformPoint(p);
}

// ---- trail ----------------------------------------------------------------------------------------

void TrailRenderer::OnLateFrame() {
  const double now = Time::TimeSinceStart();
  // Old points expire before the emitting check, so a trail that stopped emitting still fades out.
  std::erase_if(points_, [&](const Point& p) { return now - p.time > time; });
  if (!emitting) return;
  const Vector3 here = GetPlacement().Position();
  // An empty trail takes a point even without movement, so an emitting object at rest gets a new
  // point once its last one expires.
  if (points_.empty() || Distance(points_.back().position, here) >= minVertexDistance) points_.push_back({here, now});
}

}  // namespace engine
