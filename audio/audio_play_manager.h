#pragma once
// AudioPlayManager: the audio facade. Class-wide calls play music on numbered channels and one-shot
// effects without position (2D), music and effects on scene objects (3D), with volume fades, three volume
// levels kept in the "GameSettingData" record and callbacks when a sound ends. 2D music and effects stay
// silent while the game's sound switch is off (sound_switch.h); 3D sound is not gated.
//
// Init makes the facade's object "[AudioManager]" (kept across scene loads); its component steps both
// players once per frame. Main thread only.

#include <boost/describe/class.hpp>
#include <memory>
#include <string>

#include "audio/audio_2d_player.h"
#include "audio/audio_3d_player.h"
#include "engine/scene/component.h"
#include "engine/base/multicast.h"

namespace audio {

using MusicCallBack = engine::Multicast<std::string, int, std::string>;  // clip name, channel, flag
using SFXCallBack = engine::Multicast<std::string, std::string>;         // clip name, flag

class AudioPlayManager : public engine::Component {
 public:
  static constexpr const char* kObjectName = "[AudioManager]";
  static constexpr const char* kSettingRecord = "GameSettingData";

  static inline std::unique_ptr<Audio2DPlayer> a2DPlayer;
  static inline std::unique_ptr<Audio3DPlayer> a3DPlayer;
  static inline MusicCallBack OnMusicStopCallBack;
  static inline MusicCallBack OnMusicPreStopCallBack;
  static inline SFXCallBack OnSFXStopCallBack;

  static void Init();
  // The live facade component, or null before Init (or once its world is gone).
  static AudioPlayManager* Instance();

  static float TotleVolume() { return s_totleVolume; }
  static void SetTotleVolume(float value);
  static float MusicVolume() { return s_musicVolume; }
  static void SetMusicVolume(float value);
  static float SFXVolume() { return s_sfxVolume; }
  static void SetSFXVolume(float value);
  static void SaveVolume();

  // Null, and nothing played, while the sound switch is off.
  static AudioAssetPtr PlayMusic2D(const std::string& name, int channel, float volumeScale = 1, bool isLoop = true,
                                   float fadeTime = 0.5f, float delay = 0, const std::string& flag = "",
                                   float pitch = 1);
  static void PauseMusic2D(int channel, bool isPause, float fadeTime = 0.5f);
  static void PauseMusicAll2D(bool isPause, float fadeTime = 0.5f);
  static void StopMusic2D(int channel, float fadeTime = 0.5f);
  static void StopMusicAll2D();
  // Nothing while the sound switch is off.
  static void PlaySFX2D(const std::string& name, float volumeScale = 1, float delay = 0, float pitch = 1,
                        const std::string& flag = "");
  static void PauseSFXAll2D(bool isPause);

  static AudioAssetPtr PlayMusic3D(engine::SceneObject* owner, const std::string& audioName, int channel,
                                   float volumeScale = 1, bool isLoop = true, float fadeTime = 0.5f, float delay = 0,
                                   const std::string& flag = "");
  static void PauseMusic3D(engine::SceneObject* owner, int channel, bool isPause, float fadeTime = 0.5f);
  static void PauseMusicAll3D(bool isPause, float fadeTime = 0.5f);
  static void StopMusic3D(engine::SceneObject* owner, int channel, float fadeTime = 0.5f);
  static void StopMusicOneAll3D(engine::SceneObject* owner);
  static void StopMusicAll3D();
  static void ReleaseMusic3D(engine::SceneObject* owner);
  static void ReleaseMusicAll3D();
  static void PlaySFX3D(engine::SceneObject* owner, const std::string& name, float delay = 0, float volumeScale = 1);
  static void PlaySFX3D(engine::Vector3 position, const std::string& name, float delay = 0, float volumeScale = 1);
  static void PauseSFXAll3D(bool isPause);
  static void ReleaseSFX3D(engine::SceneObject* owner);
  static void ReleaseSFXAll3D();

  // Back to a fresh process: no players, no callbacks, levels 1, the switch slot empty.
  static void ResetForTests();

  BOOST_DESCRIBE_CLASS(AudioPlayManager, (engine::Component), (), (), ())

 protected:
  void OnFrame() override;

 private:
  static bool Ready();
  static void PushLevels(bool music, bool sfx);
  static inline float s_totleVolume = 1;
  static inline float s_musicVolume = 1;
  static inline float s_sfxVolume = 1;
  static inline engine::Ref<AudioPlayManager> s_instance;
};

}  // namespace audio
