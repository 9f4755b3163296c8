#pragma once
// AudioPlayerBase: what both players share: the pool of recycled assets, the running volume fades and
// their recycled records, the volume levels, and the steps that give an asset a clip and play, pause or
// stop it through a fade.
//
// Fades are stepped once per frame by unscaled time. A fade-in rises by twice the full volume per fade
// time (so it takes half of it), a fade-out falls by the full volume per fade time; a fade-out-then-in
// plays the next clip when the fade-out ends, waits out the delay, then fades in.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_asset.h"
#include "engine/assets/assets.h"
#include "engine/scene/object.h"
#include "engine/reflect/ordered_map.h"

namespace engine {
class SceneObject;
}

namespace audio {

class AudioPlayManager;

class AudioPlayerBase {
 public:
  explicit AudioPlayerBase(AudioPlayManager& scene);
  virtual ~AudioPlayerBase() = default;
  AudioPlayerBase(const AudioPlayerBase&) = delete;
  AudioPlayerBase& operator=(const AudioPlayerBase&) = delete;

  engine::Ref<AudioPlayManager> scene;
  float musicVolume = 1;
  std::deque<AudioAssetPtr> audioAssetsPool;
  float sfxVolume = 1;
  engine::OrderedMap<AudioAsset*, std::shared_ptr<VolumeFadeData>> fadeData;
  std::vector<AudioAssetPtr> deleteAssets;
  std::deque<std::shared_ptr<VolumeFadeData>> catcheData;

  virtual void SetMusicVolume(float volume) { musicVolume = volume; }
  virtual void SetSFXVolume(float volume) { sfxVolume = volume; }

  // The clip of that resource; null, logged, when there is none.
  static std::shared_ptr<engine::AudioClip> GetAudioClip(std::string_view name);

  AudioAssetPtr CreateAudioAssetByPool(engine::SceneObject& owner, bool is3D, AudioSourceType type);
  void DestroyAudioAssetByPool(const AudioAssetPtr& asset);
  static void UnloadClip(AudioAsset& asset);
  static void PlayClip(AudioAsset& asset, const std::string& audioName, bool isLoop, float volumeScale, float delay,
                       float pitch);

  void PlayMusicControl(const AudioAssetPtr& au, const std::string& audioName, bool isLoop, float volumeScale,
                        float delay, float fadeTime, const std::string& flag, float pitch);
  void PauseMusicControl(const AudioAssetPtr& au, bool isPause, float fadeTime);
  void StopMusicControl(const AudioAssetPtr& au, float fadeTime);

  void AddFade(const AudioAssetPtr& au, VolumeFadeType fadeType, float fadeTime, float delay,
               const std::optional<std::string>& flag, AudioAssetCallBack completeCallBack,
               AudioAssetCallBack fadeOutCompleteCallBack);
  void UpdateFade();
  // Drops the asset's running fade without raising its callbacks.
  void RemoveFade(const AudioAsset& au);
  bool HasFade(const AudioAsset& au) const { return fadeData.contains(const_cast<AudioAsset*>(&au)); }

 protected:
  // Each returns true when the phase has ended.
  static bool FadeIn(VolumeFadeData& data, float dt);
  static bool FadeOut(VolumeFadeData& data, float dt);
  bool FadeOut2In(VolumeFadeData& data, float dt);
};

}  // namespace audio
