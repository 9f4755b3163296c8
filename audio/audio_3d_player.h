#pragma once
// Audio3DPlayer: sound placed in the world. Music channels and effects belong to an owner scene object and
// play from sources on it; owners that are destroyed are dropped once per frame.

#include <cstdint>
#include <string>
#include <vector>

#include "audio/audio_player_base.h"
#include "engine/math/math.h"
#include "engine/reflect/ordered_map.h"

namespace audio {

class Audio3DPlayer final : public AudioPlayerBase {
 public:
  using AudioPlayerBase::AudioPlayerBase;

  struct OwnerMusic {
    engine::Ref<engine::SceneObject> owner;
    engine::OrderedMap<int, AudioAssetPtr> channels;
  };
  struct OwnerEffects {
    engine::Ref<engine::SceneObject> owner;
    std::vector<AudioAssetPtr> effects;
  };
  // By the owner's instance id.
  engine::OrderedMap<std::int64_t, OwnerMusic> bgMusicDic;
  engine::OrderedMap<std::int64_t, OwnerEffects> sfxDic;
  std::vector<AudioAssetPtr> tempClearList;
  std::vector<std::int64_t> clearList;

  AudioAssetPtr PlayMusic(engine::SceneObject* owner, const std::string& audioName, int channel, float volumeScale,
                          bool isLoop, float fadeTime, float delay, const std::string& flag);
  void PauseMusic(engine::SceneObject* owner, int channel, bool isPause, float fadeTime);
  void PauseMusicAll(bool isPause, float fadeTime);
  void StopMusic(engine::SceneObject* owner, int channel, float fadeTime);
  void StopMusicOneAll(engine::SceneObject* owner);
  void StopMusicAll();
  void ReleaseMusic(engine::SceneObject* owner);
  void ReleaseMusicAll();

  void PlaySFX(engine::SceneObject* owner, const std::string& name, float delay, float volumeScale);
  void PlaySFX(engine::Vector3 position, const std::string& name, float delay, float volumeScale);
  void PauseSFXAll(bool isPause);
  void ReleaseSFX(engine::SceneObject* owner);
  void ReleaseSFXAll();

  void SetMusicVolume(float volume) override;
  void SetSFXVolume(float volume) override;

  // Once per frame: owners that no longer exist leave, with their assets' fades.
  void ClearDestroyObjectData();

 private:
  void ReleaseAssets(const std::vector<AudioAssetPtr>& assets);
};

}  // namespace audio
