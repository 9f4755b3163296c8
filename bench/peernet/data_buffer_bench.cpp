// The writer and reader against memcpy of the same bytes, for fixed-size fields. Goal: within 2x of
// memcpy (the byte-order conversion is the only extra work).
//
// The baselines copy field by field, as a hand-written serialiser does: one 4-byte load and one 4-byte
// store (or add) per field. Left alone, the compiler sees 256 neighbouring memcpy calls between two
// contiguous arrays and turns them into one vectorised block copy, 16 bytes per instruction, which no
// per-field path can do (each field is its own value, written with its own bounds test). The *Bulk
// benchmarks keep that block copy as a reference figure, without a goal.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "peernet/net_data_reader.h"
#include "peernet/net_data_writer.h"

namespace {

constexpr int kFields = 256;

// Hands `v` on through a register, unchanged. The compiler cannot look through it, so it cannot fuse
// neighbouring fields into one wide copy; the asm is empty and adds no instruction to the loop.
template <class T>
inline T PerField(T v) {
  asm("" : "+r"(v));
  return v;
}

std::vector<std::int32_t> Ints() {
  std::vector<std::int32_t> v(kFields);
  for (int i = 0; i < kFields; ++i) v[static_cast<std::size_t>(i)] = i * 7919;
  return v;
}

void BM_WriterInts(benchmark::State& state) {
  const auto values = Ints();
  peernet::NetDataWriter w(static_cast<peernet::ByteOrder>(state.range(0)));
  state.SetLabel("goal: time <= 2x vs BM_MemcpyInts");
  for (auto _ : state) {
    w.Reset();
    for (std::int32_t v : values) w.Put(v);
    benchmark::DoNotOptimize(w.Data().data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFields * 4);
}
BENCHMARK(BM_WriterInts)->ArgName("little")->Arg(0)->Arg(1);

void BM_MemcpyInts(benchmark::State& state) {
  const auto values = Ints();
  std::vector<std::uint8_t> out(kFields * 4);
  for (auto _ : state) {
    for (int i = 0; i < kFields; ++i) {
      const std::int32_t v = PerField(values[static_cast<std::size_t>(i)]);
      std::memcpy(out.data() + 4 * i, &v, 4);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFields * 4);
}
BENCHMARK(BM_MemcpyInts);

void BM_MemcpyIntsBulk(benchmark::State& state) {
  const auto values = Ints();
  std::vector<std::uint8_t> out(kFields * 4);
  state.SetLabel("reference: the copies fused into one block copy");
  for (auto _ : state) {
    for (int i = 0; i < kFields; ++i) std::memcpy(out.data() + 4 * i, &values[static_cast<std::size_t>(i)], 4);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kFields * 4);
}
BENCHMARK(BM_MemcpyIntsBulk);

void BM_ReaderInts(benchmark::State& state) {
  peernet::NetDataWriter w(static_cast<peernet::ByteOrder>(state.range(0)));
  for (std::int32_t v : Ints()) w.Put(v);
  const auto bytes = w.CopyData();
  state.SetLabel("goal: time <= 2x vs BM_MemcpyReadInts");
  for (auto _ : state) {
    peernet::NetDataReader r(bytes, static_cast<peernet::ByteOrder>(state.range(0)));
    std::int64_t sum = 0;
    for (int i = 0; i < kFields; ++i) sum += r.GetInt();
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kFields * 4);
}
BENCHMARK(BM_ReaderInts)->ArgName("little")->Arg(0)->Arg(1);

void BM_MemcpyReadInts(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes(kFields * 4, 1);
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (int i = 0; i < kFields; ++i) {
      std::int32_t v;
      std::memcpy(&v, bytes.data() + 4 * i, 4);
      sum += PerField(std::int64_t{v});  // widened first, as the reader widens in its load
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kFields * 4);
}
BENCHMARK(BM_MemcpyReadInts);

void BM_MemcpyReadIntsBulk(benchmark::State& state) {
  const std::vector<std::uint8_t> bytes(kFields * 4, 1);
  state.SetLabel("reference: the loads fused into vector loads");
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (int i = 0; i < kFields; ++i) {
      std::int32_t v;
      std::memcpy(&v, bytes.data() + 4 * i, 4);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * kFields * 4);
}
BENCHMARK(BM_MemcpyReadIntsBulk);

void BM_WriterMixed(benchmark::State& state) {
  peernet::NetDataWriter w;
  for (auto _ : state) {
    w.Reset();
    for (int i = 0; i < 20; ++i) {
      w.Put(i);
      w.Put(static_cast<std::int64_t>(i) << 33);
      w.Put(0.5f * static_cast<float>(i));
      w.Put("field");
    }
    benchmark::DoNotOptimize(w.Data().data());
  }
  state.SetItemsProcessed(state.iterations() * 80);
}
BENCHMARK(BM_WriterMixed);

}  // namespace

BENCHMARK_MAIN();
