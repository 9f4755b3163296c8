#pragma once
// Registers the audio layer's components and fills the launch's audio slot and the core's sound slot, so
// that the entry object starts the facade and the core's click sounds play through it. Call after
// res::RegisterResourceTypes().

namespace audio {

void RegisterAudioTypes();

}  // namespace audio
