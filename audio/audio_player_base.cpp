/*
 * Plays, pauses, stops and swaps music by attaching the real action to a volume fade. The control
 * methods hand AddFade a callback, AddFade keeps one record per asset in fadeData, and UpdateFade
 * steps the records and raises the callbacks when a phase ends. A clip therefore changes, pauses
 * or stops some frames after the request, while playState may change at once. Ended records go to
 * catcheData and given-back assets to audioAssetsPool, both for reuse.
 */
#include "audio/audio_player_base.h"

#include <algorithm>

#include "audio/audio_play_manager.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/base/time.h"
#include "resources/resource_manager.h"
#include "resources/resources_config_manager.h"

namespace audio {

AudioPlayerBase::AudioPlayerBase(AudioPlayManager& owner) : scene(&owner) {}

std::shared_ptr<engine::AudioClip> AudioPlayerBase::GetAudioClip(std::string_view name) {
  // Typed: a resource whose first asset is something else must not be taken for a clip. A name outside
  // the manifest makes the facade throw; here it is one more clip that cannot be found.
  std::shared_ptr<engine::AudioClip> clip;
  try {
    clip = res::ResourceManager::Load<engine::AudioClip>(name);
  } catch (const std::exception&) {
    clip = nullptr;
  }
  if (!clip) engine::Debug::LogError("Can not find AudioClip:" + std::string(name));
  return clip;
}

// Adds a new AudioSource to the owner only when no pooled asset already sits on it. Blend, type
// and level are set on both paths, as a recycled asset may have served the other type.
AudioAssetPtr AudioPlayerBase::CreateAudioAssetByPool(engine::SceneObject& owner, bool is3D, AudioSourceType type) {
  AudioAssetPtr asset;
  // A recycled asset keeps its source, so it is only taken for the object that source is on; pooled assets
  // whose object has gone are dropped.
  for (auto it = audioAssetsPool.begin(); it != audioAssetsPool.end();) {
    engine::AudioSource* source = (*it)->audioSource.Get();
    if (!source) {
      it = audioAssetsPool.erase(it);
      continue;
    }
    if (&source->Owner() == &owner) {
      asset = *it;
      audioAssetsPool.erase(it);
      asset->ResetData();
      break;
    }
    ++it;
  }
  if (!asset) {
    asset = std::make_shared<AudioAsset>();
    asset->audioSource = &owner.AddComponent<engine::AudioSource>();
  }
  asset->audioSource->SetSpatialBlend(is3D ? 1.0f : 0.0f);
  asset->sourceType = type;
  asset->SetTotleVolume(type == AudioSourceType::Music ? musicVolume : sfxVolume);
  return asset;
}

// Pass an asset only once: a second pool entry would let two requests share one source.
void AudioPlayerBase::DestroyAudioAssetByPool(const AudioAssetPtr& asset) {
  UnloadClip(*asset);
  audioAssetsPool.push_back(asset);
}

void AudioPlayerBase::UnloadClip(AudioAsset& asset) {
  auto* source = asset.audioSource.Get();
  if (!source || !source->Clip()) return;
  source->SetClip(nullptr);
  res::ResourceManager::DestoryAssetsCounter(asset.assetName, 1);
}

// An unknown name returns before anything changes, so the old clip stays. When PlayMusicControl
// queued the call, that clip then fades back in.
void AudioPlayerBase::PlayClip(AudioAsset& asset, const std::string& audioName, bool isLoop, float volumeScale,
                               float delay, float pitch) {
  if (!res::ResourcesConfigManager::GetIsExitRes(audioName)) {
    engine::Debug::LogError("不存在音频：" + audioName);
    return;
  }
  // Must run before assetName changes, because UnloadClip gives back the count under the name the
  // old clip was loaded with.
  UnloadClip(asset);
  asset.assetName = audioName;
  if (auto* source = asset.audioSource.Get()) {
    source->SetClip(GetAudioClip(audioName));
    source->SetLoop(isLoop);
    source->SetPitch(pitch);
  }
  asset.SetVolumeScale(volumeScale);
  asset.Play(delay);
}

// For the clip the asset already has, a playing one only takes the new loop setting, and one not
// playing fades in from silence. Another clip waits for a fade-out: with fadeTime 0.5 a playing
// asset takes 0.5 s out and 0.25 s in, any other half of each.
void AudioPlayerBase::PlayMusicControl(const AudioAssetPtr& au, const std::string& audioName, bool isLoop,
                                       float volumeScale, float delay, float fadeTime, const std::string& flag,
                                       float pitch) {
  if (au->AssetName() == audioName) {
    if (auto* source = au->audioSource.Get()) source->SetLoop(isLoop);
    if (au->PlayState() == AudioPlayState::Playing) return;
    AddFade(au, VolumeFadeType::FadeIn, fadeTime, 0, flag, {}, {});
    if (auto* source = au->audioSource.Get()) source->SetPitch(pitch);
    au->Play(0);
    return;
  }
  const float f = au->PlayState() == AudioPlayState::Playing ? fadeTime : fadeTime * 0.5f;
  // Captured by value, since it runs frames after this call returns. The delay goes both to the
  // clip's Play and to the fade's Delay state, so the volume waits as long as the start does.
  AudioAssetCallBack playNext = [audioName, isLoop, volumeScale, delay, pitch](const AudioAssetPtr& a) {
    PlayClip(*a, audioName, isLoop, volumeScale, delay, pitch);
  };
  AddFade(au, VolumeFadeType::FadeOut2In, f, delay, flag, {}, std::move(playNext));
}

void AudioPlayerBase::PauseMusicControl(const AudioAssetPtr& au, bool isPause, float fadeTime) {
  if (isPause && au->PlayState() == AudioPlayState::Playing) {
    // Set before the fade ends, so a resume during the fade-out is recognised and a second pause
    // does nothing.
    au->playState = AudioPlayState::Pause;
    AddFade(au, VolumeFadeType::FadeOut, fadeTime, 0, std::nullopt, [](const AudioAssetPtr& a) { a->Pause(); }, {});
  } else if (!isPause && au->PlayState() == AudioPlayState::Pause) {
    // The fade first: a pause whose fade-out is still running finishes (pausing the source) before the
    // play starts, so a quick pause and resume does not leave the music paused.
    AddFade(au, VolumeFadeType::FadeIn, fadeTime, 0, std::nullopt, {}, {});
    au->Play(0);
  }
}

void AudioPlayerBase::StopMusicControl(const AudioAssetPtr& au, float fadeTime) {
  if (au->PlayState() == AudioPlayState::Stop) return;
  // From here PauseMusicControl matches neither branch. A second stop in this state makes AddFade
  // run the pending Stop at once.
  au->playState = AudioPlayState::Stoping;
  AddFade(au, VolumeFadeType::FadeOut, fadeTime, 0, std::nullopt, [](const AudioAssetPtr& a) { a->Stop(); }, {});
}

// Asking for C while A still fades out towards B starts B at once, then fades B out before C.
void AudioPlayerBase::AddFade(const AudioAssetPtr& au, VolumeFadeType fadeType, float fadeTime, float delay,
                              const std::optional<std::string>& flag, AudioAssetCallBack completeCallBack,
                              AudioAssetCallBack fadeOutCompleteCallBack) {
  std::shared_ptr<VolumeFadeData> data;
  if (auto it = fadeData.find(au.get()); it != fadeData.end()) {
    data = it->second;
    // The fade it replaces ends here: its pending steps run first, so nothing it promised is lost.
    AudioAssetPtr previous = data->au;
    // Moved out and cleared before raising, so a callback that adds a fade on this asset does not
    // run them again.
    AudioAssetCallBack pendingOut = std::move(data->fadeOutCompleteCallBack);
    AudioAssetCallBack pendingDone = std::move(data->fadeCompleteCallBack);
    data->fadeOutCompleteCallBack.Clear();
    data->fadeCompleteCallBack.Clear();
    if (!pendingOut.Empty()) pendingOut.Raise(previous);
    if (!pendingDone.Empty()) pendingDone.Raise(previous);
  } else {
    if (!catcheData.empty()) {
      data = std::move(catcheData.front());
      catcheData.pop_front();
    } else {
      data = std::make_shared<VolumeFadeData>();
    }
  }
  fadeData.insert_or_assign(au.get(), data);
  data->au = au;
  // Pause and stop pass no flag, which keeps the one given at play.
  if (flag) au->flag = *flag;
  // Keeps the divisor in FadeIn and FadeOut above zero. A fade time of 0 still waits for the next
  // UpdateFade, where a step of 0.016 s covers the whole range.
  data->fadeTime = fadeTime > 0 ? fadeTime : 0.000001f;
  data->fadeType = fadeType;
  data->fadeCompleteCallBack = std::move(completeCallBack);
  data->fadeOutCompleteCallBack = std::move(fadeOutCompleteCallBack);
  if (fadeType == VolumeFadeType::FadeIn) {
    au->SetVolume(0);
    data->fadeState = VolumeFadeStateType::FadeIn;
  } else {
    data->fadeState = VolumeFadeStateType::FadeOut;
    au->ResetVolume();
  }
  data->tempVolume = au->Volume();
  data->delayTime = delay;
}

// The maximum is read anew each step, so a level changed during the fade moves its target. With
// maximum 0.8, fade time 0.5 and steps of 0.05 s, each adds 0.16, about five steps. A maximum of 0
// ends at once.
bool AudioPlayerBase::FadeIn(VolumeFadeData& d, float dt) {
  AudioAsset& au = *d.au;
  const float max = au.GetMaxRealVolume();
  if (!au.HasClip()) {
    au.ResetVolume();
    d.tempVolume = 1;
    return true;
  }
  d.tempVolume += dt * 2 * max / d.fadeTime;
  au.SetVolume(d.tempVolume);
  if (d.tempVolume >= max) {
    au.ResetVolume();
    return true;
  }
  return false;
}

// With the same numbers each step takes off 0.08, so about ten steps. Without a clip it ends on
// the first step, which lets a new asset go straight to its next clip.
bool AudioPlayerBase::FadeOut(VolumeFadeData& d, float dt) {
  AudioAsset& au = *d.au;
  const float max = au.GetMaxRealVolume();
  if (!au.HasClip()) {
    au.SetVolume(0);
    d.tempVolume = 0;
    return true;
  }
  d.tempVolume -= dt * max / d.fadeTime;
  au.SetVolume(d.tempVolume);
  if (d.tempVolume <= 0) {
    au.SetVolume(0);
    return true;
  }
  return false;
}

// Handles one state per step, so even a delay of 0 spends one step in Delay before the fade-in
// begins.
bool AudioPlayerBase::FadeOut2In(VolumeFadeData& d, float dt) {
  switch (d.fadeState) {
    case VolumeFadeStateType::FadeOut:
      if (FadeOut(d, dt)) {
        d.fadeState = VolumeFadeStateType::Delay;
        AudioAssetCallBack next = d.fadeOutCompleteCallBack;
        if (!next.Empty()) next.Raise(d.au);
        // Giving the asset its next clip set the full volume; it stays silent until its fade-in.
        if (d.au) d.au->SetVolume(d.tempVolume);
      }
      return false;
    case VolumeFadeStateType::Delay:
      d.delayTime -= dt;
      if (d.delayTime <= 0) d.fadeState = VolumeFadeStateType::FadeIn;
      return false;
    case VolumeFadeStateType::FadeIn:
      if (FadeIn(d, dt)) {
        d.fadeState = VolumeFadeStateType::Complete;
        return true;
      }
      return false;
    case VolumeFadeStateType::Complete:
      return false;
  }
  return false;
}

void AudioPlayerBase::UpdateFade() {
  if (fadeData.empty()) return;
  const float dt = engine::Time::UnscaledDeltaTime();
  // Callbacks may start or replace fades: step over the fades as they stood when the step began.
  std::vector<std::shared_ptr<VolumeFadeData>> running;
  running.reserve(fadeData.size());
  for (const auto& [asset, data] : fadeData) running.push_back(data);
  deleteAssets.clear();
  for (const auto& data : running) {
    auto it = fadeData.find(data->au.get());
    // Skips a fade that an earlier callback in this loop removed; its record has a null asset,
    // which is not found.
    if (it == fadeData.end() || it->second != data) continue;
    bool finished = false;
    switch (data->fadeType) {
      case VolumeFadeType::FadeIn: finished = FadeIn(*data, dt); break;
      case VolumeFadeType::FadeOut: finished = FadeOut(*data, dt); break;
      case VolumeFadeType::FadeOut2In: finished = FadeOut2In(*data, dt); break;
    }
    if (finished) deleteAssets.push_back(data->au);
  }
  // Completion callbacks wait until the stepping is over. This list also keeps each asset alive
  // through its callback, after the record has let go of it.
  const std::vector<AudioAssetPtr> finished = std::move(deleteAssets);
  deleteAssets.clear();
  for (const auto& asset : finished) {
    auto it = fadeData.find(asset.get());
    if (it == fadeData.end()) continue;
    std::shared_ptr<VolumeFadeData> data = it->second;
    // The record leaves the running fades before its callback runs: a callback that starts a new fade on
    // the same asset keeps it.
    AudioAssetCallBack done = std::move(data->fadeCompleteCallBack);
    data->fadeCompleteCallBack.Clear();
    data->fadeOutCompleteCallBack.Clear();
    fadeData.erase(it);
    data->au.reset();
    catcheData.push_back(data);
    if (!done.Empty()) done.Raise(asset);
  }
}

// The asset may be destroyed when the record lets go of it, so au is not used after that.
void AudioPlayerBase::RemoveFade(const AudioAsset& au) {
  auto it = fadeData.find(const_cast<AudioAsset*>(&au));
  if (it == fadeData.end()) return;
  auto data = it->second;
  fadeData.erase(it);
  data->fadeCompleteCallBack.Clear();
  data->fadeOutCompleteCallBack.Clear();
  data->au.reset();
  catcheData.push_back(std::move(data));
}

}  // namespace audio
