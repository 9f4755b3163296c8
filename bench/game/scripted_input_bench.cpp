// The scripted player in a frame of many taps: every finger goes down in one frame and lifts in the next.
// Goal: linear in the taps of a frame, within a small factor of feeding the same touches to the input directly.
// Compare BM_ScriptedTaps/N with BM_DirectTouches/N (same N, interleaved by --benchmark_enable_random_interleaving).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "game/scripted_input.h"

namespace {

std::vector<game::InputCommand> Taps(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "tap " + std::to_string(i % 1080) + " " + std::to_string(i % 1920) + "\n";
  return game::ScriptedInput::Parse(text);
}

void BM_ScriptedTaps(benchmark::State& state) {
  const auto commands = Taps(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    game::ScriptedInput script(commands);
    state.ResumeTiming();
    script.StepFrame();  // every finger down
    script.StepFrame();  // every finger up
    benchmark::DoNotOptimize(script.Finished());
    state.PauseTiming();
    engine::Input::Reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScriptedTaps)->RangeMultiplier(4)->Range(256, 16384)->Complexity();

void BM_DirectTouches(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) engine::Input::TouchDown(0, {static_cast<float>(i % 1080), static_cast<float>(i % 1920)});
    for (int i = 0; i < n; ++i) engine::Input::TouchUp(0, {static_cast<float>(i % 1080), static_cast<float>(i % 1920)});
    state.PauseTiming();
    engine::Input::Reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DirectTouches)->RangeMultiplier(4)->Range(256, 16384)->Complexity();

}  // namespace
