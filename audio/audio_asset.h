#pragma once
// AudioAsset: one engine audio source and what the players track about it: music or effect, the clip's
// resource name, the channel, the two volume factors, the play state and whether this play's pre-stop
// callback was raised. VolumeFadeData: one running volume fade on an asset.
//
// Assets are shared between a player's lists, its pool and the running fades, so they are held by
// shared_ptr; the source is held weakly and reads as null once its object is gone.

#include <memory>
#include <optional>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/base/multicast.h"
#include "engine/scene/object.h"

namespace audio {

enum class AudioSourceType { Music = 0, SFX = 1 };
enum class AudioPlayState { Playing = 0, Pause = 1, Stoping = 2, Stop = 3 };
enum class VolumeFadeType { FadeIn = 0, FadeOut = 1, FadeOut2In = 2 };
enum class VolumeFadeStateType { FadeIn = 0, FadeOut = 1, Delay = 2, Complete = 3 };

class AudioAsset;
using AudioAssetPtr = std::shared_ptr<AudioAsset>;
using AudioAssetCallBack = engine::Multicast<const AudioAssetPtr&>;

class AudioAsset {
 public:
  engine::Ref<engine::AudioSource> audioSource;
  AudioSourceType sourceType = AudioSourceType::Music;
  std::string flag;
  std::string assetName;
  int musicChannel = 0;
  float totleVolume = 1;
  float volumeScale = 1;
  AudioPlayState playState = AudioPlayState::Stop;
  bool isCallPreStop = false;

  float TotleVolume() const { return totleVolume; }
  void SetTotleVolume(float value);
  // The source's volume as it is now (fades move it).
  float Volume() const;
  void SetVolume(float value);
  float VolumeScale() const { return volumeScale; }
  void SetVolumeScale(float value);  // kept in [0, 1]
  float GetMaxRealVolume() const { return totleVolume * volumeScale; }
  void ResetVolume() { SetVolume(GetMaxRealVolume()); }

  bool IsPlay() const;
  AudioPlayState PlayState() const { return playState; }
  // The clip's resource name (taken from the clip when none was stored).
  const std::string& AssetName();
  bool HasClip() const;

  // From the beginning of the clip, after `delay` seconds.
  void Play(float delay = 0);
  void Pause();
  // Stops and raises the end callbacks of the facade.
  void Stop();
  // The per-frame check: pre-stop callback near the end, Stop once the source has stopped by itself.
  void CheckState();
  // Fresh for a new use from the pool.
  void ResetData();
};

struct VolumeFadeData {
  AudioAssetPtr au;
  float fadeTime = 0;
  float tempVolume = 0;
  float delayTime = 0;
  VolumeFadeType fadeType = VolumeFadeType::FadeIn;
  VolumeFadeStateType fadeState = VolumeFadeStateType::FadeIn;
  AudioAssetCallBack fadeCompleteCallBack;
  AudioAssetCallBack fadeOutCompleteCallBack;
};

}  // namespace audio
