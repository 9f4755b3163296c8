#pragma once
// AudioMixer: the software mixer between the engine's audio sources and a sound device.
//
// The main thread submits the playing voices once per frame (AudioSource::CollectVoices); the device's
// thread asks for blocks of interleaved stereo float frames. A voice the mixer already knows goes on from
// its own cursor (so a frame's jitter is not heard) unless its generation changed, in which case it jumps to
// the submitted position. A voice that is no longer submitted falls silent. Pitch and the clip's own rate
// are followed by linear interpolation; mono clips play on both sides.

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "engine/audio/audio_source.h"

namespace engine {

// One voice as the mixer plays it: the hot state of the mixing loop.
struct MixVoice {
  std::int64_t source_id = 0;
  std::uint64_t generation = 0;
  std::shared_ptr<const PcmClip> pcm;
  double cursor = 0;  // in frames of the clip
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool done = false;
};

// Adds every voice into `out` (interleaved stereo frames at `output_rate`, not cleared first) and moves the
// cursors on; a voice that reaches the end without looping is marked done.
void MixInto(std::span<MixVoice> voices, std::span<float> out, int output_rate, float master_volume = 1);

class AudioMixer {
 public:
  explicit AudioMixer(int output_rate) : output_rate_(output_rate > 0 ? output_rate : 48000) {}

  int OutputRate() const { return output_rate_; }
  void SetMasterVolume(float volume);

  // Main thread, once per frame.
  void Submit(std::span<const AudioVoice> voices);
  // The device's thread: fills `out` (interleaved stereo) with silence plus every voice, clamped to [-1, 1].
  void Mix(std::span<float> out);
  std::size_t VoiceCount() const;

 private:
  const int output_rate_;
  mutable std::mutex voices_lock_;
  std::vector<MixVoice> voices_;
  std::vector<MixVoice> scratch_;
  float master_volume_ = 1;
};

}  // namespace engine
