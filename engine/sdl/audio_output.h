#pragma once
// AudioOutput: the engine's audio sources heard through SDL's sound device. Once a frame the main thread hands
// the playing voices to the engine's mixer; the device's own thread pulls mixed blocks from it. Without a
// sound device the game goes on silent (that is logged once).

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"

namespace engine::sdl {

class AudioOutput {
 public:
  // Null, with `error` set, when there is no sound device to be had.
  static std::unique_ptr<AudioOutput> Open(std::string& error);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Main thread, once a frame: the voices of every playing source.
  void Submit();
  int Rate() const { return mixer_->OutputRate(); }
  std::size_t VoiceCount() const { return mixer_->VoiceCount(); }

 private:
  AudioOutput() = default;
  static void Callback(void* self, unsigned char* stream, int bytes);

  std::unique_ptr<AudioMixer> mixer_;
  std::vector<AudioVoice> voices_;
  unsigned device_ = 0;
};

}  // namespace engine::sdl
