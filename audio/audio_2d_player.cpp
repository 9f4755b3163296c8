/*
 * Plays music and effects that have no place in the scene. A music channel keeps one asset, which
 * later plays on that channel reuse, while each effect gets its own asset in a list.
 * ClearMoreAudioAsset has to run every frame, because it advances the state of both kinds and
 * returns stopped effects to the pool. Volume changes are stored and passed on to the assets held
 * at that time.
 */
#include "audio/audio_2d_player.h"

#include <algorithm>

#include "audio/audio_play_manager.h"
#include "engine/scene/scene_object.h"

namespace audio {

// Returns null only when the channel has no asset yet and there is no scene object to put one on.
// Playing on a busy channel hands the same asset to PlayMusicControl again.
AudioAssetPtr Audio2DPlayer::PlayMusic(int channel, const std::string& audioName, bool isLoop, float volumeScale,
                                       float delay, float fadeTime, const std::string& flag, float pitch) {
  AudioAssetPtr asset;
  if (auto it = bgMusicDic.find(channel); it != bgMusicDic.end()) {
    asset = it->second;
  } else {
    if (!scene) return nullptr;
    asset = CreateAudioAssetByPool(scene->Owner(), false, AudioSourceType::Music);
    bgMusicDic.insert_or_assign(channel, asset);
  }
  asset->musicChannel = channel;
  PlayMusicControl(asset, audioName, isLoop, volumeScale, delay, fadeTime, flag, pitch);
  return asset;
}

void Audio2DPlayer::PauseMusic(int channel, bool isPause, float fadeTime) {
  if (auto it = bgMusicDic.find(channel); it != bgMusicDic.end()) PauseMusicControl(it->second, isPause, fadeTime);
}

void Audio2DPlayer::PauseMusicAll(bool isPause, float fadeTime) {
  // The channel numbers are copied first, so the loop does not depend on the map staying unchanged
  // during the calls.
  std::vector<int> channels;
  for (const auto& [channel, asset] : bgMusicDic) channels.push_back(channel);
  for (int channel : channels) PauseMusic(channel, isPause, fadeTime);
}

void Audio2DPlayer::StopMusic(int channel, float fadeTime) {
  if (auto it = bgMusicDic.find(channel); it != bgMusicDic.end()) StopMusicControl(it->second, fadeTime);
}

void Audio2DPlayer::StopMusicAll() {
  std::vector<int> channels;
  for (const auto& [channel, asset] : bgMusicDic) channels.push_back(channel);
  for (int channel : channels) StopMusic(channel, 0.5f);
}

// Makes or draws a new asset on each call and lists it at once; it does not look for an idle one
// in the list.
AudioAssetPtr Audio2DPlayer::GetEmptyAudioAssetFromSFXList() {
  if (!scene) return nullptr;
  auto asset = CreateAudioAssetByPool(scene->Owner(), false, AudioSourceType::SFX);
  sfxList.push_back(asset);
  return asset;
}

void Audio2DPlayer::PlaySFX(const std::string& name, float volumeScale, float delay, float pitch,
                            const std::string& flag) {
  auto asset = GetEmptyAudioAssetFromSFXList();
  if (!asset) return;
  // The flag is set before the clip starts, so it is in place for whatever the start sets off.
  asset->flag = flag;
  PlayClip(*asset, name, false, volumeScale, delay, pitch);
}

void Audio2DPlayer::PauseSFXAll(bool isPause) {
  const auto effects = sfxList;
  for (const auto& asset : effects) {
    if (isPause)
      asset->Pause();
    else
      asset->Play(0);
  }
}

void Audio2DPlayer::SetMusicVolume(float volume) {
  musicVolume = volume;
  for (auto& [channel, asset] : bgMusicDic) asset->SetTotleVolume(volume);
}

void Audio2DPlayer::SetSFXVolume(float volume) {
  sfxVolume = volume;
  for (auto& asset : sfxList) asset->SetTotleVolume(volume);
}

void Audio2DPlayer::ClearMoreAudioAsset() {
  // End callbacks may play new effects: check the effects as they stood when the step began.
  const auto effects = sfxList;
  // Stopped effects are gathered first and removed in a second pass, after the states of all the
  // copied effects have been checked.
  clearList.clear();
  for (const auto& asset : effects) {
    asset->CheckState();
    if (asset->PlayState() == AudioPlayState::Stop) clearList.push_back(asset);
  }
  for (const auto& asset : clearList) {
    auto it = std::find(sfxList.begin(), sfxList.end(), asset);
    // An effect that a callback started again in the meantime stays.
    if (it == sfxList.end() || asset->PlayState() != AudioPlayState::Stop) continue;
    // Taken off the list before it goes to the pool, so that the list never holds an asset the
    // pool may hand out again.
    sfxList.erase(it);
    DestroyAudioAssetByPool(asset);
  }
  clearList.clear();
  // Channels are checked from a copy too, as a callback may start music on a new channel. They are
  // not recycled, so a stopped channel keeps its asset.
  std::vector<AudioAssetPtr> music;
  for (const auto& [channel, asset] : bgMusicDic) music.push_back(asset);
  for (const auto& asset : music) asset->CheckState();
}

}  // namespace audio
