// A pointer hit-tested against a canvas of 1,000 elements (40 panels of 24 children, nested one level,
// half of them catching the pointer). Goal: under 50 us per hit test.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/ui/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_graphic.h"
#include "engine/scene/world.h"

namespace {

// Builds a canvas of nested rectangles and times ray casts of a pointer sweeping across it. Zero
// anchors and pivot make x and y offsets from the parent's corner, so the grids tile.
engine::SceneObject& Element(engine::World& world, engine::SceneObject& parent, float x, float y, float w, float h,
                             bool graphic) {
  engine::SceneObject& o = world.CreateObject("e");
  o.GetPlacement().SetParent(&parent);
  auto& rt = o.AddComponent<engine::RectTransform>();
  rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
  rt.sizeDelta = {w, h};
  rt.SetAnchoredPosition({x, y});
  if (graphic) o.AddComponent<engine::Image>();
  return o;
}

void BM_HitTest1000(benchmark::State& state) {
  state.SetLabel("goal: time <= 50us");
  engine::World world;
  auto& root = world.CreateObject("Canvas");
  root.AddComponent<engine::Canvas>().screenSize = {1920, 1080};
  root.AddComponent<engine::RectTransform>();
  int count = 0;
  for (int p = 0; p < 40; ++p) {
    // Column p % 8, row p / 8 in integer division: panel 13 lands at (1200, 216). Eight by five
    // panels fill 1920 x 1080 exactly.
    auto& panel = Element(world, root, float(p % 8) * 240, float(p / 8) * 216, 240, 216, true);
    ++count;
    // Children are counted too, giving 40 + 40 * 24 = 1000.
    for (int c = 0; c < 24; ++c, ++count)
      Element(world, panel, float(c % 6) * 40, float(c / 6) * 54, 40, 54, c % 2 == 0);
  }
  auto& events = world.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
  float x = 0;
  for (auto _ : state) {
    // Steps by 7 up to 1904, then restarts at 0, so the pointer stays inside the 1920 width.
    x = x > 1900 ? 0 : x + 7;
    benchmark::DoNotOptimize(events.Raycast({x, 500}));
  }
  state.counters["elements"] = count;
}
BENCHMARK(BM_HitTest1000)->Unit(benchmark::kMicrosecond);

}  // namespace
