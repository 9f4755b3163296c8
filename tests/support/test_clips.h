/*
 * Makes sine clips either as raw samples or as a finished engine asset. The asset route encodes
 * the samples to WAV and wraps those bytes, so a test's clip passes through the WAV format.
 */
#pragma once
// Audio clips for tests: a quiet sine of a given length, as the engine would load it from a WAV file.

#include <cmath>
#include <memory>
#include <string>

#include "engine/assets/assets.h"
#include "engine/audio/wav.h"

namespace testing_support {

inline engine::PcmClip SinePcm(double seconds, int rate = 8000, int channels = 1, float amplitude = 0.25f) {
  engine::PcmClip pcm;
  pcm.sample_rate = rate;
  pcm.channels = channels;
  // Rounded, not truncated, so a product just under a whole number keeps its last frame; 0.5 s at
  // 8000 Hz gives 4000 frames.
  const auto frames = static_cast<std::size_t>(std::lround(seconds * rate));
  // Samples are interleaved, with the same value in each channel: stereo frame 3 fills indices 6
  // and 7.
  pcm.samples.resize(frames * static_cast<std::size_t>(channels));
  for (std::size_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels; ++c)
      pcm.samples[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
          amplitude * static_cast<float>(std::sin(6.283185307 * 440.0 * static_cast<double>(f) / rate));
  return pcm;
}

inline std::shared_ptr<engine::AudioClip> MakeClip(std::string name, double seconds, int rate = 8000,
                                                   int channels = 1) {
  auto bytes = engine::EncodeWav(SinePcm(seconds, rate, channels));
  std::string text(bytes.begin(), bytes.end());
  auto asset = engine::MakeAsset(engine::AssetKind::AudioClip, std::move(name), std::move(text));
  return engine::AssetCast<engine::AudioClip>(asset);
}

}  // namespace testing_support
