// Frame pacing of the real-time loop with the desktop window: 300 frames at the 30 fps target, an idle scene.
// Goal: median frame 33.3 ms +- 1 ms, no frame over 50 ms. Needs a display (run under xvfb-run without one).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/base/application.h"
#include "engine/scene/loop.h"
#include "engine/sdl/desktop.h"
#include "engine/scene/world.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<Clock::time_point>* g_stamps = nullptr;
void Stamp() { g_stamps->push_back(Clock::now()); }

void BM_FramePacing(benchmark::State& state) {
  state.SetLabel("goal: max_ms <= 50");
  engine::Application::SetTargetFrameRate(30);
  for (auto _ : state) {
    engine::World world;
    engine::sdl::DesktopOptions options;
    options.width = 540;
    options.height = 960;
    options.hidden = true;
    options.sound = false;
    std::string error;
    auto desktop = engine::sdl::Desktop::Open(world, options, error);
    if (!desktop) {
      state.SkipWithError(("no window: " + error).c_str());
      return;
    }
    std::vector<Clock::time_point> stamps;
    stamps.reserve(301);
    g_stamps = &stamps;
    world.EndOfFrameHooks().Add<&Stamp>();
    engine::LoopOptions loop;
    loop.max_frames = 300;
    engine::RunLoop(world, loop);
    g_stamps = nullptr;

    std::vector<double> ms;
    for (std::size_t i = 1; i < stamps.size(); ++i)
      ms.push_back(std::chrono::duration<double, std::milli>(stamps[i] - stamps[i - 1]).count());
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["max_ms"] = ms.empty() ? 0 : ms.back();
    state.counters["over_50ms"] = static_cast<double>(std::count_if(ms.begin(), ms.end(), [](double v) { return v > 50; }));
  }
}
BENCHMARK(BM_FramePacing)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
