// Parsing a large table against the floor of any parser: cutting the same text into cells.
// Goal: DataTable::Analysis reaches at least 40% of the plain split's MB/s. The split's cell vector is
// reserved once and reused, so its time does not hang on the allocator's state or the benchmark order.
#include "core/data/data_table.h"

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// 10,000 rows of 20 columns, with the header rows a real table has.
const std::string& LargeTable() {
  static const std::string text = [] {
    std::string t = "id";
    for (int c = 1; c < 20; ++c) t += "\tcol" + std::to_string(c);
    t += "\r\ntype";
    for (int c = 1; c < 20; ++c) t += c % 3 == 0 ? "\tInt" : c % 3 == 1 ? "\tString" : "\tFloatArray";
    t += "\r\nnote";
    for (int c = 1; c < 20; ++c) t += "\tnote " + std::to_string(c);
    t += "\r\ndefault";
    for (int c = 1; c < 20; ++c) t += "\t0";
    t += "\r\n";
    for (int r = 0; r < 10000; ++r) {
      t += std::to_string(100000 + r);
      for (int c = 1; c < 20; ++c) {
        t += '\t';
        if ((r + c) % 7 == 0) continue;  // some empty cells
        t += c % 3 == 0 ? std::to_string(r * c) : c % 3 == 1 ? "name_" + std::to_string(r) : "1.5|2.25";
      }
      t += "\r\n";
    }
    return t;
  }();
  return text;
}

void BM_PlainSplit(benchmark::State& state) {
  const auto& text = LargeTable();
  std::vector<std::string_view> cells;
  cells.reserve(20 * 10'010);
  for (auto _ : state) {
    cells.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c == '\t' || c == '\n' || c == '\r') {
        cells.emplace_back(text.data() + start, i - start);
        start = i + 1;
      }
    }
    cells.emplace_back(text.data() + start, text.size() - start);
    benchmark::DoNotOptimize(cells.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PlainSplit)->Unit(benchmark::kMillisecond);

void BM_DataTableAnalysis(benchmark::State& state) {
  const auto& text = LargeTable();
  state.SetLabel("goal: rate >= 40% vs BM_PlainSplit");
  for (auto _ : state) {
    auto table = core::DataTable::Analysis(text);
    benchmark::DoNotOptimize(table.Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DataTableAnalysis)->Unit(benchmark::kMillisecond);

void BM_DataTableSerialize(benchmark::State& state) {
  auto table = core::DataTable::Analysis(LargeTable());
  for (auto _ : state) {
    auto text = core::DataTable::Serialize(table);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * LargeTable().size()));
}
BENCHMARK(BM_DataTableSerialize)->Unit(benchmark::kMillisecond);

}  // namespace
