// Value is made for every event argument, so making one from an int or a short string should cost
// about what copying the plain value costs (no heap allocation for small values).

#include <benchmark/benchmark.h>

#include <string>

#include "engine/reflect/value.h"

namespace {

void BM_PlainInt(benchmark::State& state) {
  int x = 42;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    int copy = x;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_PlainInt);

void BM_ValueFromInt(benchmark::State& state) {
  int x = 42;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    engine::Value v(x);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_ValueFromInt);

void BM_ValueFromIntRead(benchmark::State& state) {
  int x = 42;
  for (auto _ : state) {
    engine::Value v(x);
    int got = v.As<int>();
    benchmark::DoNotOptimize(got);
  }
}
BENCHMARK(BM_ValueFromIntRead);

void BM_PlainString(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    std::string copy = text;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_PlainString)->Arg(8)->Arg(64);

void BM_ValueFromString(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    engine::Value v(text);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_ValueFromString)->Arg(8)->Arg(64);

void BM_ValueCopyOfString(benchmark::State& state) {
  const engine::Value source(std::string(static_cast<std::size_t>(state.range(0)), 'x'));
  for (auto _ : state) {
    engine::Value copy = source;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_ValueCopyOfString)->Arg(8)->Arg(64);

}  // namespace

