// A recycling scroll list of 100,000 rows, scrolled by one row and back each frame (a scroll input event and
// the display pass it runs) near the top, the middle and the end. The scaling goal: a frame near row 90,000
// costs within 2x of a frame near row 10, both timed in the same iterations.
// Run with --benchmark_enable_random_interleaving=true --benchmark_repetitions=5 to interleave them.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/app/register_types.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/reflect/register_types.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_canvas.h"
#include "resources/register_types.h"
#include "resources/resource_manager.h"
#include "ui/register_types.h"
#include "ui/reusing_scroll_rect.h"

namespace {

constexpr int kRows = 100000;
constexpr float kRowHeight = 50;

// One list in a world of its own, its item template in a packaged folder of its own.
struct Bench {
  Bench() {
    dir = std::filesystem::temp_directory_path() / ("planet-scroll-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Resources/UI");
    std::ofstream(dir / "Resources/UI/Row.prefab")
        << R"({"name": "Row", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [400, 50]}},
              {"type": "ReusingScrollItemBase"}]})";
    std::ofstream(dir / "Resources/ResourcesManifest.txt", std::ios::binary)
        << "key\tPath\r\ntype\tString\r\nrow\tUI/Row.prefab\r\n";
    engine::Debug::SetConsoleEcho(false);
    engine::Application::SetAssetsRoot(dir);
    engine::RegisterEngineTypes();
    core::RegisterCoreTypes();
    res::RegisterResourceTypes();
    ui::RegisterUITypes();
    world = std::make_unique<engine::World>();
    res::ResourceManager::Initialize(res::AssetsLoadType::Resources, true);

    engine::SceneObject& canvas = engine::SceneObject::Create("UI");
    canvas.AddComponent<engine::Canvas>();
    canvas.AddComponent<engine::RectTransform>();
    engine::SceneObject& view = engine::SceneObject::Create("List");
    view.GetPlacement().SetParent(&canvas, false);
    view.AddComponent<engine::RectTransform>().sizeDelta = {400, 1000};
    engine::SceneObject& content = engine::SceneObject::Create("Content");
    content.GetPlacement().SetParent(&view, false);
    content.AddComponent<engine::RectTransform>();
    list = &view.AddComponent<ui::ReusingScrollRect>();
    list->horizontal = false;
    list->content = content.GetComponent<engine::RectTransform>();
    list->Init(std::string("Bench@0"), 0);
    list->SetItem("Row");
    list->SetData(std::vector<ui::ReusingRow>(kRows));
  }
  ~Bench() {
    list->Dispose();
    world.reset();
    std::filesystem::remove_all(dir);
  }
  // Puts the view's top at `row`.
  void Park(int row) { list->SetPos({0, kRowHeight * static_cast<float>(row), 0}); }
  // One frame: a drag of one row and a bit, through the scroll event and the pass; the next frame drags back,
  // so the list stays where it was parked.
  void Frame() {
    list->MoveContent({0, down ? -(kRowHeight + 10) : kRowHeight + 10});
    down = !down;
  }

  std::filesystem::path dir;
  std::unique_ptr<engine::World> world;
  ui::ReusingScrollRect* list = nullptr;
  bool down = false;
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

void BM_ScrollFrameNearRow(benchmark::State& state) {
  Bench& b = TheBench();
  b.Park(static_cast<int>(state.range(0)));
  for (auto _ : state) b.Frame();
  state.counters["rows_tested"] = static_cast<double>(b.list->LastRowsTested());
}
BENCHMARK(BM_ScrollFrameNearRow)->Arg(10)->Arg(kRows / 2)->Arg(90000);

// Frames near row 10 and near row 90,000, alternately in each iteration: the ratio of their times.
void BM_ScrollFrameDeepVsTop(benchmark::State& state) {
  state.SetLabel("goal: deep_to_top <= 2x");
  Bench& b = TheBench();
  using Clock = std::chrono::steady_clock;
  Clock::duration top{}, deep{};
  for (auto _ : state) {
    b.Park(10);
    auto t0 = Clock::now();
    for (int i = 0; i < 16; ++i) b.Frame();
    auto t1 = Clock::now();
    b.Park(90000);
    auto t2 = Clock::now();
    for (int i = 0; i < 16; ++i) b.Frame();
    auto t3 = Clock::now();
    top += t1 - t0;
    deep += t3 - t2;
  }
  state.counters["deep_to_top"] = top.count() > 0 ? static_cast<double>(deep.count()) / top.count() : 0;
}
BENCHMARK(BM_ScrollFrameDeepVsTop);

}  // namespace
