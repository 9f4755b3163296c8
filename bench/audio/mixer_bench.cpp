// The software mixer: 32 playing sources mixed into one 10 ms block at 48 kHz. The goal is under 5% of one
// core, i.e. under 500 microseconds per block; pitched voices take the interpolating path.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/wav.h"

namespace {

std::shared_ptr<const engine::PcmClip> Tone(int rate, int channels, double seconds) {
  auto clip = std::make_shared<engine::PcmClip>();
  clip->sample_rate = rate;
  clip->channels = channels;
  const auto frames = static_cast<std::size_t>(seconds * rate);
  clip->samples.resize(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < clip->samples.size(); ++i)
    clip->samples[i] = 0.1f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
  return clip;
}

void BM_Mix32SourcesPer10ms(benchmark::State& state) {
  state.SetLabel("goal: time <= 500us");
  constexpr int kRate = 48000;
  auto mono = Tone(22050, 1, 2.0);
  auto stereo = Tone(44100, 2, 2.0);
  std::vector<engine::AudioVoice> voices;
  for (int i = 0; i < 32; ++i)
    voices.push_back(engine::AudioVoice{i + 1, 0, i % 2 ? mono : stereo, 0.01 * i, 0.5f, 0.8f + 0.02f * i, true});
  engine::AudioMixer mixer(kRate);
  mixer.Submit(voices);
  std::vector<float> block(2 * kRate / 100);
  for (auto _ : state) {
    mixer.Mix(block);
    benchmark::DoNotOptimize(block.data());
  }
  state.counters["blocks_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix32SourcesPer10ms);

}  // namespace
