// The recorder's cost per event on the main thread, against writing the same line with fwrite to a buffered
// file; and reading a recording back, against Boost.JSON parsing the same lines. Both sinks are /dev/null, so
// the disk is not what is measured (the recorder still pays its flush, a system call, per line: every line must
// survive a crash).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/app/register_types.h"
#include "core/input/input_event.h"
#include "diagnostics/develop_replay_manager.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/reflect/register_types.h"

namespace {

namespace fs = std::filesystem;
using diag::DevelopReplayManager;

core::InputUIOnClickEvent Click() { return core::InputUIOnClickEvent("PlayWindow@3", "BtnMenu", std::nullopt); }

void SetUp() {
  static const bool once = [] {
    engine::RegisterEngineTypes();
    core::RegisterCoreTypes();
    const fs::path root = fs::temp_directory_path() / ("planet-replay-bench-" + std::to_string(::getpid()));
    engine::Application::SetDataRoot(root);
    const fs::path folder = root / "persistent/DevelopReplay";
    fs::create_directories(folder);
    for (const char* name : {"bench.inputEvent", "bench.random"}) {
      std::error_code ec;
      fs::remove(folder / name, ec);
      fs::create_symlink("/dev/null", folder / name);
    }
    DevelopReplayManager::OpenWriteFileStream("bench");
    return true;
  }();
  (void)once;
}

void BM_RecordEvent(benchmark::State& state) {
  SetUp();
  core::InputUIOnClickEvent e = Click();
  for (auto _ : state) DevelopReplayManager::OnEveryEventCallBack("InputUIOnClickEvent", e);
  state.SetLabel("goal: time <= 2x vs BM_FwriteLine");
}
BENCHMARK(BM_RecordEvent);

void BM_FwriteLine(benchmark::State& state) {
  SetUp();
  const std::string line = DevelopReplayManager::EventLine(Click()) + "\n";
  std::FILE* f = std::fopen("/dev/null", "wb");
  for (auto _ : state) benchmark::DoNotOptimize(std::fwrite(line.data(), 1, line.size(), f));
  std::fclose(f);
}
BENCHMARK(BM_FwriteLine);

std::string Lines(int n) {
  std::string text;
  core::InputUIOnClickEvent e = Click();
  for (int i = 0; i < n; ++i) {
    e.m_t = static_cast<float>(i) / 60;
    text += DevelopReplayManager::EventLine(e) + "\n";
  }
  return text;
}

constexpr int kLines = 100000;

void BM_LoadEventStream(benchmark::State& state) {
  SetUp();
  const std::string text = Lines(kLines);
  for (auto _ : state) benchmark::DoNotOptimize(DevelopReplayManager::LoadEventStream(text).size());
  state.SetLabel("goal: time <= 3x vs BM_BoostJsonParseLines");
}
BENCHMARK(BM_LoadEventStream)->Unit(benchmark::kMillisecond);

void BM_BoostJsonParseLines(benchmark::State& state) {
  SetUp();
  const std::string text = Lines(kLines);
  for (auto _ : state) {
    std::size_t start = 0, count = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      boost::json::value v = boost::json::parse(std::string_view(text).substr(start, end - start));
      count += v.is_object();
      start = end + 1;
    }
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_BoostJsonParseLines)->Unit(benchmark::kMillisecond);

}  // namespace
