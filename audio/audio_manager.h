#pragma once
// AudioManager: the older, simpler audio manager kept beside the facade: one music source, a list of 2D
// effect sources (ten made at start), 3D effect sources on scene objects, three volume levels and
// callbacks for the end of the music and for volume changes. Nothing in the game calls it.

#include <boost/describe/class.hpp>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"
#include "engine/base/multicast.h"
#include "engine/scene/object.h"

namespace audio {

enum class SoundType { Sound = 0, Music = 1 };
using AudioCallBack = engine::Multicast<SoundType>;

class AudioManager : public engine::Component {
 public:
  static constexpr const char* kObjectName = "AudioManager";
  static constexpr int kInitialPlayers = 10;

  static inline engine::Ref<AudioManager> s_instance;
  static inline engine::Ref<engine::AudioSource> s_2Dmusic;
  static inline bool s_MusicIsPlaying = false;
  static inline std::vector<engine::Ref<engine::AudioSource>> s_2Dplayers;
  static inline std::vector<engine::Ref<engine::AudioSource>> s_3Dplayers;
  static inline AudioCallBack s_OnMusicComplete;
  static inline AudioCallBack s_OnMusicVolumeChange;
  static inline AudioCallBack s_OnSoundVolumeChange;

  static AudioManager& Instance();
  static void Init();

  static float GlobalVolume() { return s_globalVolume; }
  static void SetGlobalVolume(float value);
  static float MusicVolume() { return s_musicVolume * s_globalVolume; }  // as heard
  static void SetMusicVolume(float value);
  static float SoundVolume() { return s_soundVolume * s_globalVolume; }  // as heard
  static void SetSoundVolume(float value);

  static void PlayMusic2D(const std::string& name, bool isLoop);
  static void StopMusic2D();
  static void PlaySound2D(const std::string& name);
  static void PlaySound2D(const std::string& name, float pitch, bool isLoop);
  static void PlaySound2D(const std::string& name, float delay);
  // Readies (does not start) a 3D source on `object` with the clip; null when there is no object.
  static engine::AudioSource* PlaySound3D(const std::string& name, engine::SceneObject* object);
  static std::shared_ptr<engine::AudioClip> GetAudioClip(const std::string& name);

  static void ResetForTests();

  BOOST_DESCRIBE_CLASS(AudioManager, (engine::Component), (), (), ())

 protected:
  void OnFrame() override;

 private:
  static void ApplyMusicVolume();
  static void ApplySoundVolume();
  static void RaiseGuarded(AudioCallBack& callback, SoundType type);
  static engine::AudioSource& IdleSource(std::vector<engine::Ref<engine::AudioSource>>& list,
                                         engine::SceneObject& object);
  static inline float s_globalVolume = 1;
  static inline float s_musicVolume = 1;
  static inline float s_soundVolume = 1;
};

}  // namespace audio
