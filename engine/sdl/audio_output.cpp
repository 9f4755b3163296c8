#include "engine/sdl/audio_output.h"

#include <SDL2/SDL.h>

#include <span>

namespace engine::sdl {

std::unique_ptr<AudioOutput> AudioOutput::Open(std::string& error) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C is the engine loop's (see engine/scene/loop.h)
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<AudioOutput> out(new AudioOutput());
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 512;  // about 10 ms a block
  want.callback = &AudioOutput::Callback;
  want.userdata = out.get();
  // The mixer makes any rate; the device's own rate is taken rather than resampled again by SDL.
  out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (out->device_ == 0) {
    error = std::string("no sound device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  out->mixer_ = std::make_unique<AudioMixer>(have.freq);
  SDL_PauseAudioDevice(out->device_, 0);
  return out;
}

AudioOutput::~AudioOutput() {
  if (device_ != 0) {
    // Closing stops the device's thread before the mixer it reads goes.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void AudioOutput::Callback(void* self, unsigned char* stream, int bytes) {
  auto* out = static_cast<AudioOutput*>(self);
  std::span<float> block(reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float));
  out->mixer_->Mix(block);
}

void AudioOutput::Submit() {
  voices_.clear();
  AudioSource::CollectVoices(voices_);
  mixer_->Submit(voices_);
}

}  // namespace engine::sdl
