// Saving a 100-field record, as the resend queue and the settings do on every change: the text alone, and
// the whole save with its atomic replace (temporary file, flush, rename), which dominates.
#include "core/data/record_manager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "engine/base/application.h"

namespace {

// Builds one table of 100 fields in five kinds of value, 20 of each, and times turning it into
// text, reading that text back, and saving it through RecordManager. The table is made outside the
// timed loops, so its construction is not measured.
core::RecordTable HundredFields() {
  core::RecordTable t;
  for (int i = 0; i < 100; ++i) {
    const std::string key = "field" + std::to_string(i);
    switch (i % 5) {
      case 0: t.SetRecord(key, "message body \"" + std::to_string(i) + "\" with some text"); break;
      case 1: t.SetRecord(key, i * 7919); break;
      case 2: t.SetRecord(key, static_cast<float>(i) * 0.37f); break;
      case 3: t.SetRecord(key, engine::Vector3{1.5f, -2.0f, static_cast<float>(i)}); break;
      // Reached when i % 5 is 4, so i alternates between even and odd: field4 is true, field9 is
      // false.
      default: t.SetRecord(key, i % 2 == 0); break;
    }
  }
  return t;
}

void BM_RecordSerialize(benchmark::State& state) {
  const auto table = HundredFields();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = core::RecordTable::Serialize(table);
    // Adds up the real output size, so the byte rate needs no separate pass to measure the text.
    bytes += text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_RecordSerialize);

void BM_RecordAnalysis(benchmark::State& state) {
  const std::string text = core::RecordTable::Serialize(HundredFields());
  for (auto _ : state) benchmark::DoNotOptimize(core::RecordTable::Analysis(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RecordAnalysis);

void BM_RecordSave(benchmark::State& state) {
  // The random suffix gives each run a folder of its own, which the remove_all below deletes with
  // everything saved in it.
  const auto root = std::filesystem::temp_directory_path() / ("planet-record-bench-" + std::to_string(std::random_device{}()));
  engine::Application::SetDataRoot(root);
  const auto table = HundredFields();
  for (auto _ : state) core::RecordManager::SaveData("Bench", table);
  std::filesystem::remove_all(root);
}
BENCHMARK(BM_RecordSave)->Unit(benchmark::kMicrosecond);

}  // namespace
