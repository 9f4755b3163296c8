// A click dispatched through the input bus (dispatcher by type, listeners by key, per-type handler and
// all-events callback, each guarded) against a direct Multicast raise of the same listener.
// Goal: the bus within 3x of the direct raise.

#include <benchmark/benchmark.h>

#include "core/input/input_manager.h"

namespace {

using core::InputUIOnClickEvent;

void BM_BusDispatchClick(benchmark::State& state) {
  core::InputManager::Clear();
  int hits = 0;
  core::InputManager::AddListener<InputUIOnClickEvent>("Win.BtnStart..Click",
                                                       [&hits](InputUIOnClickEvent&) { ++hits; });
  InputUIOnClickEvent click("Win", "BtnStart", std::nullopt);
  state.SetLabel("goal: time <= 3x vs BM_DirectMulticastRaise");
  for (auto _ : state) {
    core::InputManager::Dispatch(click);
    benchmark::DoNotOptimize(hits);
  }
  core::InputManager::Clear();
}
BENCHMARK(BM_BusDispatchClick);

void BM_DirectMulticastRaise(benchmark::State& state) {
  int hits = 0;
  core::InputEventHandle<InputUIOnClickEvent> handle = [&hits](InputUIOnClickEvent&) { ++hits; };
  InputUIOnClickEvent click("Win", "BtnStart", std::nullopt);
  for (auto _ : state) {
    handle.Raise(click);
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_DirectMulticastRaise);

}  // namespace
