#pragma once
// Audio2DPlayer: sound without position. Music plays on numbered channels (one asset each, made on first
// use and kept for the process); effects take a fresh asset per play and give it back to the pool one
// frame after they stop. All sources live on the facade's own object.

#include <string>
#include <vector>

#include "audio/audio_player_base.h"
#include "engine/reflect/ordered_map.h"

namespace audio {

class Audio2DPlayer final : public AudioPlayerBase {
 public:
  using AudioPlayerBase::AudioPlayerBase;

  engine::OrderedMap<int, AudioAssetPtr> bgMusicDic;
  std::vector<AudioAssetPtr> sfxList;
  std::vector<AudioAssetPtr> clearList;

  AudioAssetPtr PlayMusic(int channel, const std::string& audioName, bool isLoop, float volumeScale, float delay,
                          float fadeTime, const std::string& flag, float pitch);
  void PauseMusic(int channel, bool isPause, float fadeTime);
  void PauseMusicAll(bool isPause, float fadeTime);
  void StopMusic(int channel, float fadeTime);
  void StopMusicAll();

  void PlaySFX(const std::string& name, float volumeScale, float delay, float pitch, const std::string& flag);
  void PauseSFXAll(bool isPause);

  void SetMusicVolume(float volume) override;
  void SetSFXVolume(float volume) override;

  // Once per frame: checks every effect and channel, and recycles the effects that have stopped.
  void ClearMoreAudioAsset();

 private:
  AudioAssetPtr GetEmptyAudioAssetFromSFXList();
};

}  // namespace audio
