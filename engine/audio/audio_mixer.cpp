/*
 * Turns the voices handed over by the main thread into interleaved stereo samples for the device
 * thread. Submit rebuilds the voice list once per frame and carries over the cursors of voices it
 * knows; Mix adds that list up through MixInto. Both hold voices_lock_ while they use the list, so
 * a block is mixed from one whole submission.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/wav.h"

namespace engine {

void MixInto(std::span<MixVoice> voices, std::span<float> out, int output_rate, float master_volume) {
  const std::size_t frames = out.size() / 2;
  for (MixVoice& v : voices) {
    if (v.done || !v.pcm || v.pcm->channels < 1) continue;
    const PcmClip& clip = *v.pcm;
    const std::size_t length = clip.FrameCount();
    // An empty clip has no sample to read and no length to wrap by.
    if (length == 0) {
      v.done = !v.loop;
      continue;
    }
    const double step = static_cast<double>(v.pitch) * clip.sample_rate / output_rate;
    const float gain = v.volume * master_volume;
    const float* samples = clip.samples.data();
    const bool stereo = clip.channels == 2;
    const double end = static_cast<double>(length);
    double cursor = v.cursor;
    for (std::size_t f = 0; f < frames; ++f) {
      if (cursor >= end) {
        if (!v.loop) {
          v.done = true;
          break;
        }
        // Keeps the overshoot so the loop stays in time: with 100 frames, cursor 100.5 goes on
        // from 0.5.
        cursor = std::fmod(cursor, end);
      }
      const auto i = static_cast<std::size_t>(cursor);
      // The last frame blends into frame 0 when looping, else into itself, so no read passes the
      // end.
      const std::size_t j = i + 1 < length ? i + 1 : (v.loop ? 0 : i);
      const auto t = static_cast<float>(cursor - static_cast<double>(i));
      float left, right;
      if (stereo) {
        left = samples[2 * i] + (samples[2 * j] - samples[2 * i]) * t;
        right = samples[2 * i + 1] + (samples[2 * j + 1] - samples[2 * i + 1]) * t;
      } else {
        left = right = samples[i] + (samples[j] - samples[i]) * t;
      }
      out[2 * f] += left * gain;
      out[2 * f + 1] += right * gain;
      cursor += step;
    }
    v.cursor = cursor;
  }
}

void AudioMixer::SetMasterVolume(float volume) {
  std::lock_guard lock(voices_lock_);
  master_volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioMixer::Submit(std::span<const AudioVoice> voices) {
  std::lock_guard lock(voices_lock_);
  scratch_.clear();
  for (const AudioVoice& in : voices) {
    if (!in.pcm) continue;
    auto known = std::find_if(voices_.begin(), voices_.end(),
                              [&](const MixVoice& v) { return v.source_id == in.source_id; });
    MixVoice v;
    // Moving the known voice also keeps its done flag: a finished voice stays silent until its
    // generation or clip changes.
    if (known != voices_.end() && known->generation == in.generation && known->pcm == in.pcm) {
      v = std::move(*known);
    } else {
      v.source_id = in.source_id;
      v.generation = in.generation;
      v.pcm = in.pcm;
      v.cursor = in.position * in.pcm->sample_rate;
    }
    v.volume = in.volume;
    v.pitch = in.pitch;
    v.loop = in.loop;
    scratch_.push_back(std::move(v));
  }
  // Swapping reuses both buffers; clearing drops the old voices' clip references here instead of
  // in Mix.
  voices_.swap(scratch_);
  scratch_.clear();
}

void AudioMixer::Mix(std::span<float> out) {
  std::fill(out.begin(), out.end(), 0.0f);
  {
    std::lock_guard lock(voices_lock_);
    MixInto(voices_, out, output_rate_, master_volume_);
  }
  for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
}

std::size_t AudioMixer::VoiceCount() const {
  std::lock_guard lock(voices_lock_);
  return voices_.size();
}

}  // namespace engine
