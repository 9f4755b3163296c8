/*
 * Plays 2D music and sounds and prepares 3D sources, keeping the engine sources in static
 * references, with one component's object as host for the 2D ones. Calls that need the host go
 * through Instance, which creates it on demand. Sounds take an idle source from a list or add a
 * new one, while music keeps a single source. Setting a volume pushes it to playing sources and
 * raises a change event, and the frame callback reports when music has ended.
 */
#include "audio/audio_manager.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/routine.h"
#include "engine/scene/scene_object.h"
#include "resources/resource_manager.h"

namespace audio {
namespace {

// Takes the name by value, as the coroutine resumes when the caller's string may be gone.
engine::Routine PlayLater(std::string name, float delay) {
  co_await engine::WaitSeconds{delay};
  AudioManager::PlaySound2D(name);
}

}  // namespace

AudioManager& AudioManager::Instance() {
  if (!s_instance) Init();
  return *s_instance;
}

void AudioManager::Init() {
  if (s_instance) return;
  auto& object = engine::SceneObject::Create(kObjectName);
  s_instance = &object.AddComponent<AudioManager>();
  // The 2D sources are components of this object, so they outlive a scene change along with the
  // manager.
  object.MarkSurviveSceneLoads();
  for (int i = 0; i < kInitialPlayers; ++i) s_2Dplayers.emplace_back(&object.AddComponent<engine::AudioSource>());
}

void AudioManager::RaiseGuarded(AudioCallBack& callback, SoundType type) {
  if (callback.Empty()) return;
  engine::Guarded("AudioManager callback: ", [&] { callback.Raise(type); });
}

void AudioManager::SetGlobalVolume(float value) {
  s_globalVolume = std::clamp(value, 0.0f, 1.0f);
  ApplyMusicVolume();
  ApplySoundVolume();
}

void AudioManager::SetMusicVolume(float value) {
  s_musicVolume = std::clamp(value, 0.0f, 1.0f);
  ApplyMusicVolume();
}

void AudioManager::SetSoundVolume(float value) {
  s_soundVolume = std::clamp(value, 0.0f, 1.0f);
  ApplySoundVolume();
}

void AudioManager::ApplyMusicVolume() {
  // The change event below goes out even when no music source exists.
  if (auto* music = s_2Dmusic.Get()) music->SetVolume(MusicVolume());
  RaiseGuarded(s_OnMusicVolumeChange, SoundType::Music);
}

void AudioManager::ApplySoundVolume() {
  for (auto* list : {&s_2Dplayers, &s_3Dplayers}) {
    std::erase_if(*list, [](const engine::Ref<engine::AudioSource>& s) {
      if (!s) return true;
      if (!s->IsPlaying()) return true;
      s->SetVolume(SoundVolume());
      return false;
    });
  }
  RaiseGuarded(s_OnSoundVolumeChange, SoundType::Sound);
}

std::shared_ptr<engine::AudioClip> AudioManager::GetAudioClip(const std::string& name) {
  std::shared_ptr<engine::AudioClip> clip;
  // A load that throws and one that returns null end alike: an error is logged and the caller gets
  // null.
  try {
    clip = res::ResourceManager::Load<engine::AudioClip>(name);
  } catch (const std::exception&) {
    clip = nullptr;  // not in the manifest
  }
  if (!clip) engine::Debug::LogError("AudioManager GetAudioClip error: " + name + "is not AudioClip ! ");
  return clip;
}

void AudioManager::PlayMusic2D(const std::string& name, bool isLoop) {
  auto& self = Instance();
  s_MusicIsPlaying = true;
  // Made on first use and again if the old source is gone; otherwise the same source takes the new
  // clip.
  if (!s_2Dmusic) s_2Dmusic = &self.Owner().AddComponent<engine::AudioSource>();
  s_2Dmusic->SetClip(GetAudioClip(name));
  s_2Dmusic->SetLoop(isLoop);
  s_2Dmusic->SetVolume(MusicVolume());
  s_2Dmusic->Play();
}

void AudioManager::StopMusic2D() {
  Instance();
  s_MusicIsPlaying = true;
  if (auto* music = s_2Dmusic.Get()) {
    music->SetVolume(MusicVolume());
    music->Stop();
  }
}

engine::AudioSource& AudioManager::IdleSource(std::vector<engine::Ref<engine::AudioSource>>& list,
                                              engine::SceneObject& object) {
  // The 3D list mixes sources of different objects, so the owner has to match; another object's
  // idle source would sound from the wrong place.
  for (auto& s : list)
    if (s && &s->Owner() == &object && !s->IsPlaying()) return *s;
  auto& made = object.AddComponent<engine::AudioSource>();
  list.emplace_back(&made);
  return made;
}

void AudioManager::PlaySound2D(const std::string& name) { PlaySound2D(name, 1.0f, false); }

void AudioManager::PlaySound2D(const std::string& name, float pitch, bool isLoop) {
  auto& source = IdleSource(s_2Dplayers, Instance().Owner());
  source.SetClip(GetAudioClip(name));
  source.SetLoop(isLoop);
  source.SetVolume(SoundVolume());
  source.Play();
  source.SetPitch(pitch);
}

void AudioManager::PlaySound2D(const std::string& name, float delay) {
  // Exactly zero plays within this call; other values go through a routine on the manager.
  if (delay == 0) {
    PlaySound2D(name);
    return;
  }
  Instance().StartRoutine(PlayLater(name, delay));
}

engine::AudioSource* AudioManager::PlaySound3D(const std::string& name, engine::SceneObject* object) {
  if (!object) return nullptr;
  auto& source = IdleSource(s_3Dplayers, *object);
  source.SetClip(GetAudioClip(name));
  source.SetLoop(false);
  source.SetVolume(SoundVolume());
  source.SetSpatialBlend(1);
  return &source;
}

void AudioManager::OnFrame() {
  if (s_MusicIsPlaying && !(s_2Dmusic && s_2Dmusic->IsPlaying())) {
    // Cleared before the event, so a handler that starts new music sets the flag again and that
    // music's end is reported too.
    s_MusicIsPlaying = false;
    RaiseGuarded(s_OnMusicComplete, SoundType::Music);
  }
}

void AudioManager::ResetForTests() {
  s_instance.Reset();
  s_2Dmusic.Reset();
  s_MusicIsPlaying = false;
  s_2Dplayers.clear();
  s_3Dplayers.clear();
  s_OnMusicComplete.Clear();
  s_OnMusicVolumeChange.Clear();
  s_OnSoundVolumeChange.Clear();
  s_globalVolume = s_musicVolume = s_soundVolume = 1;
}

}  // namespace audio
