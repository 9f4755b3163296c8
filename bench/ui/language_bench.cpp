// A text with three parameters by its full key, against a plain map lookup of the text plus
// std::string::replace of its three placeholders. Goal: within 3x of the plain form.
// Run with --benchmark_enable_random_interleaving=true --benchmark_repetitions=5 to interleave them.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/reflect/value.h"
#include "ui/language_manager.h"

namespace {

constexpr const char* kText = "{0}在{2}星球上打出了{1}个坑，继续加油！";

// The table as an editor tool reads it (outside play mode), in a folder of its own.
struct Table {
  Table() {
    dir = std::filesystem::temp_directory_path() / ("planet-lang-bench-" + std::to_string(::getpid()));
    const auto folder = dir / "Resources/Data/Language/ChineseSimplified";
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / "LangData_ChineseSimplified_default.txt", std::ios::binary);
    out << "key\tvalue\r\ntype\tString\r\n";
    for (int i = 0; i < 200; ++i) out << "Filler" << i << "\t文本" << i << "\r\n";
    out << "Craters\t" << kText << "\r\n";
    out.close();
    engine::Application::SetAssetsRoot(dir);
    engine::Application::SetPlaying(false);
    engine::Debug::SetConsoleEcho(false);
  }
  ~Table() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

void BM_GetContentByKeyThreeParameters(benchmark::State& state) {
  static Table table;
  const std::string key = "default/Craters";
  const std::vector<engine::Value> params{engine::Value("小明"), engine::Value(42), engine::Value("地球")};
  if (ui::LanguageManager::GetContentByKey(key, params)->find("42") == std::string::npos)
    state.SkipWithError("the table did not load");
  for (auto _ : state) benchmark::DoNotOptimize(ui::LanguageManager::GetContentByKey(key, params));
}
BENCHMARK(BM_GetContentByKeyThreeParameters);

void BM_MapLookupAndReplace(benchmark::State& state) {
  std::unordered_map<std::string, std::string> texts;
  for (int i = 0; i < 200; ++i) texts.emplace("default/Filler" + std::to_string(i), "文本" + std::to_string(i));
  texts.emplace("default/Craters", kText);
  const std::string key = "default/Craters";
  const std::string name = "小明", planet = "地球";
  const int count = 42;
  for (auto _ : state) {
    std::string text = texts.find(key)->second;
    const std::string params[3] = {name, std::to_string(count), planet};
    for (int i = 0; i < 3; ++i) {
      const std::string placeholder = "{" + std::to_string(i) + "}";
      for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + params[i].size()))
        text.replace(at, placeholder.size(), params[i]);
    }
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_MapLookupAndReplace);

}  // namespace
