// The event bus and the timers on their hot paths.
// Goals: GlobalEvent::DispatchEvent to 10 handlers within 2x of 10 direct calls; 10,000 live timers per
// frame under 200 us.

#include <benchmark/benchmark.h>

#include <boost/describe/enum.hpp>
#include <functional>
#include <vector>

#include "core/events/global_event.h"
#include "core/events/timer.h"
#include "engine/base/log.h"
#include "engine/scene/world.h"

namespace bench_keys {
enum class Msg { Tick = 0 };
BOOST_DESCRIBE_ENUM(Msg, Tick)
}  // namespace bench_keys

namespace {

struct Target {
  int hits = 0;
  void On(core::EventArgs) { ++hits; }
  void Direct() { ++hits; }
};

void BM_DispatchEnum10Handlers(benchmark::State& state) {
  core::GlobalEvent::ResetForTests();
  Target targets[10];
  for (auto& t : targets) core::GlobalEvent::AddEvent(bench_keys::Msg::Tick, core::Handler<&Target::On>(&t));
  state.SetLabel("goal: time <= 2x vs BM_Direct10Calls");
  for (auto _ : state) {
    core::GlobalEvent::DispatchEvent(bench_keys::Msg::Tick);
    benchmark::DoNotOptimize(targets[0].hits);
  }
  core::GlobalEvent::ResetForTests();
}
BENCHMARK(BM_DispatchEnum10Handlers);

void BM_Direct10Calls(benchmark::State& state) {
  Target targets[10];
  std::vector<std::function<void()>> calls;
  for (auto& t : targets) calls.emplace_back([&t] { t.Direct(); });
  for (auto _ : state) {
    for (auto& c : calls) c();
    benchmark::DoNotOptimize(targets[0].hits);
  }
}
BENCHMARK(BM_Direct10Calls);

void BM_Timers10000PerFrame(benchmark::State& state) {
  engine::Debug::SetConsoleEcho(false);
  engine::World world;
  core::Timer::ResetForTests();
  int calls = 0;
  // Long intervals: every timer advances each frame, a few fire.
  for (int i = 0; i < 10000; ++i)
    core::Timer::CallBackOfIntervalTimer(1.0f + static_cast<float>(i % 100) * 0.01f, [&calls](core::TimerArgs) { ++calls; });
  state.SetLabel("goal: time <= 200us");
  for (auto _ : state) {
    world.Step(1.0f / 30);
    core::Timer::Update();
    benchmark::DoNotOptimize(calls);
  }
  core::Timer::ResetForTests();
}
BENCHMARK(BM_Timers10000PerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
