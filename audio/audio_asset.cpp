/*
 * Drives one engine audio source and reports its life to the facade's callbacks. Play moves an
 * asset to Playing, and from then on CheckState has to run each frame to notice the end of the
 * clip and call Stop. Stop raises the end callbacks and is reached both from callers and from
 * CheckState. The stored play state, not the source, tells a pause from an end.
 */
#include "audio/audio_asset.h"

#include <algorithm>

#include "audio/audio_play_manager.h"

namespace audio {

void AudioAsset::SetTotleVolume(float value) {
  totleVolume = value;
  if (auto* s = audioSource.Get()) s->SetVolume(volumeScale * value);
}

float AudioAsset::Volume() const {
  auto* s = audioSource.Get();
  return s ? s->Volume() : 0.0f;
}

void AudioAsset::SetVolume(float value) {
  if (auto* s = audioSource.Get()) s->SetVolume(value);
}

void AudioAsset::SetVolumeScale(float value) {
  volumeScale = std::clamp(value, 0.0f, 1.0f);
  ResetVolume();
}

bool AudioAsset::IsPlay() const {
  auto* s = audioSource.Get();
  return s && s->IsPlaying();
}

bool AudioAsset::HasClip() const {
  auto* s = audioSource.Get();
  return s && engine::IsAlive(s->Clip());
}

const std::string& AudioAsset::AssetName() {
  if (assetName.empty() && HasClip()) assetName = audioSource->Clip()->Name();
  return assetName;
}

void AudioAsset::Play(float delay) {
  if (!HasClip()) return;
  // Re-arms the pre-stop callback, which a play raises at most once.
  isCallPreStop = false;
  audioSource->SetTime(0);
  audioSource->PlayDelayed(delay);
  playState = AudioPlayState::Playing;
}

void AudioAsset::Pause() {
  if (!HasClip() || !audioSource->IsPlaying()) return;
  audioSource->Pause();
  playState = AudioPlayState::Pause;
}

void AudioAsset::Stop() {
  if (auto* s = audioSource.Get()) s->Stop();
  playState = AudioPlayState::Stop;
  if (sourceType == AudioSourceType::SFX) {
    if (!AudioPlayManager::OnSFXStopCallBack.Empty()) AudioPlayManager::OnSFXStopCallBack.Raise(AssetName(), flag);
    return;
  }
  // A stop before the last second still raises pre-stop first, so music listeners get pre-stop and
  // then stop.
  if (!isCallPreStop) {
    isCallPreStop = true;
    if (!AudioPlayManager::OnMusicPreStopCallBack.Empty())
      AudioPlayManager::OnMusicPreStopCallBack.Raise(AssetName(), musicChannel, flag);
  }
  if (!AudioPlayManager::OnMusicStopCallBack.Empty())
    AudioPlayManager::OnMusicStopCallBack.Raise(AssetName(), musicChannel, flag);
}

void AudioAsset::CheckState() {
  if (playState == AudioPlayState::Stop) return;
  auto* s = audioSource.Get();
  if (s && HasClip()) {
    const float length = s->ClipLength();
    // A 10-second clip raises pre-stop from 9 seconds on; clips of one second or less get it from
    // Stop.
    if (length > 1 && s->Time() >= length - 1 && !isCallPreStop) {
      isCallPreStop = true;
      if (!AudioPlayManager::OnMusicPreStopCallBack.Empty())
        AudioPlayManager::OnMusicPreStopCallBack.Raise(AssetName(), musicChannel, flag);
    }
  }
  s = audioSource.Get();  // a callback may have destroyed it
  // A paused source is not playing either, so the state keeps a pause from being taken for the
  // end.
  if (!s || (!s->IsPlaying() && playState != AudioPlayState::Pause)) Stop();
}

void AudioAsset::ResetData() {
  assetName.clear();
  flag.clear();
  if (auto* s = audioSource.Get()) s->SetPitch(1);
}

}  // namespace audio
