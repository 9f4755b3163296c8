// A Multicast raise of 10 handlers against 10 direct std::function calls. Goal: within 1.5x.

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "engine/base/multicast.h"

namespace {

// Both benchmarks bump the counters of ten of these, so the handler's work is the same and the
// difference in time comes from how the calls are dispatched.
struct Target {
  int hits = 0;
  void Hit() { ++hits; }
};

void BM_MulticastRaise10(benchmark::State& state) {
  state.SetLabel("goal: time <= 1.5x vs BM_Direct10StdFunctions");
  Target targets[10];
  engine::Multicast<> chain;
  // The handler is a template argument and the object a raw pointer, so targets is declared first
  // to outlive the chain.
  for (auto& t : targets) chain.Add<&Target::Hit>(&t);
  for (auto _ : state) {
    chain.Raise();
    benchmark::DoNotOptimize(targets[0].hits);
  }
}
BENCHMARK(BM_MulticastRaise10);

void BM_Direct10StdFunctions(benchmark::State& state) {
  Target targets[10];
  std::vector<std::function<void()>> calls;
  for (auto& t : targets) calls.emplace_back([&t] { t.Hit(); });
  for (auto _ : state) {
    for (auto& f : calls) f();
    benchmark::DoNotOptimize(targets[0].hits);
  }
}
BENCHMARK(BM_Direct10StdFunctions);

}  // namespace
