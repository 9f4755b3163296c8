// The sensitive-word check of a 200-character Chinese input against 10,000 words of 3 to 4 characters (no
// word present, so both forms read everything), against a plain loop of std::string_view::find over the same
// words. Goal: at least 10x faster than the plain loop.
// Run with --benchmark_enable_random_interleaving=true --benchmark_repetitions=5 to interleave them.

#include <benchmark/benchmark.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ui/word_matcher.h"

namespace {

std::string Utf8(char32_t c) {
  std::string s;
  s += static_cast<char>(0xE0 | (c >> 12));
  s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  s += static_cast<char>(0x80 | (c & 0x3F));
  return s;
}

struct Data {
  std::vector<std::string> words;
  std::string input;
  Data() {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> ch(0x4E00, 0x4E00 + 999);
    std::uniform_int_distribution<int> len(3, 4);
    for (int i = 0; i < 10000; ++i) {
      std::string w;
      for (int n = len(rng); n > 0; --n) w += Utf8(static_cast<char32_t>(ch(rng)));
      words.push_back(std::move(w));
    }
    for (int i = 0; i < 200; ++i) input += Utf8(static_cast<char32_t>(ch(rng)));
  }
};

const Data& TheData() {
  static const Data data;
  return data;
}

void BM_WordMatcher(benchmark::State& state) {
  const Data& d = TheData();
  ui::WordMatcher matcher(d.words);
  for (auto _ : state) benchmark::DoNotOptimize(matcher.FirstContained(d.input));
}
BENCHMARK(BM_WordMatcher)->Unit(benchmark::kMicrosecond);

void BM_PlainFindLoop(benchmark::State& state) {
  const Data& d = TheData();
  for (auto _ : state) {
    std::optional<std::size_t> hit;
    const std::string_view text = d.input;
    for (std::size_t i = 0; i < d.words.size(); ++i)
      if (text.find(d.words[i]) != std::string_view::npos) {
        hit = i;
        break;
      }
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_PlainFindLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
