#pragma once
// WAV decoding: PCM 16-bit files, mono or stereo, into float samples a mixer can use directly.
//
// The bytes may come from a downloaded bundle, so the reader checks every chunk size against what is
// there: a malformed file gives no clip, never a read past the end.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Decoded sound: interleaved samples in [-1, 1], `channels` per frame.
struct PcmClip {
  int sample_rate = 0;
  int channels = 0;
  std::vector<float> samples;

  std::size_t FrameCount() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  double Length() const { return sample_rate > 0 ? static_cast<double>(FrameCount()) / sample_rate : 0.0; }
};

// The clip of a PCM 16-bit mono or stereo WAV file; empty (with `error` set) for anything else.
std::optional<PcmClip> DecodeWav(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// A PCM 16-bit WAV file of `clip` (1 or 2 channels); samples are clamped to [-1, 1].
std::vector<std::uint8_t> EncodeWav(const PcmClip& clip);

}  // namespace engine
