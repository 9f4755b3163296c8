/*
 * Plays sounds that belong to a scene object or to a point in space. Music and effects are kept in
 * two maps by the owner's instance id, music further by channel, and each entry also holds a
 * handle to the owner. The Stop methods leave the assets in place for the next play, while the
 * Release methods drop the entries and destroy the audio sources. ClearDestroyObjectData handles
 * owners that are already gone. Sounds at a point are run by a routine and appear in neither map.
 */
#include "audio/audio_3d_player.h"

#include "audio/audio_play_manager.h"
#include "engine/audio/audio_source.h"
#include "engine/base/log.h"
#include "engine/scene/routine.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "resources/resource_manager.h"

namespace audio {
namespace {

// Returns a list of its own that shares the assets, so a caller may change or erase the map entry
// while it works through them.
std::vector<AudioAssetPtr> ChannelAssets(const Audio3DPlayer::OwnerMusic& music) {
  std::vector<AudioAssetPtr> out;
  for (const auto& [channel, asset] : music.channels) out.push_back(asset);
  return out;
}

// Waits, plays the clip once at the point, and gives the clip's reference back once it has played.
engine::Routine PlayAtPoint(std::shared_ptr<engine::AudioClip> clip, std::string name, engine::Vector3 position,
                            float delay, float volume) {
  // The parameters are taken by value because the routine goes on long after its caller has
  // returned; references would be left dangling here.
  co_await engine::WaitSeconds{delay};
  // Read before playing, as it sets how long the reference must be held. With a delay of 1 and a
  // clip of 3 seconds, the count drops about 4 seconds after the start.
  const float length = clip->Length();
  engine::AudioSource::PlayClipAtPoint(clip, position, volume);
  co_await engine::WaitRealSeconds{length};
  res::ResourceManager::DestoryAssetsCounter(name, 1);
}

}  // namespace

AudioAssetPtr Audio3DPlayer::PlayMusic(engine::SceneObject* owner, const std::string& audioName, int channel,
                                       float volumeScale, bool isLoop, float fadeTime, float delay,
                                       const std::string& flag) {
  if (!owner) {
    engine::Debug::LogError("can not play 3d player, owner is null");
    return nullptr;
  }
  // Creates the entry on the owner's first music. The handle beside it is what later shows that
  // the owner has been destroyed, since the id alone cannot.
  auto& music = bgMusicDic[owner->InstanceId()];
  music.owner = owner;
  AudioAssetPtr asset;
  if (auto it = music.channels.find(channel); it != music.channels.end()) {
    // A channel already in use keeps its asset and source, and PlayMusicControl decides how the
    // new clip takes over.
    asset = it->second;
  } else {
    asset = CreateAudioAssetByPool(*owner, true, AudioSourceType::Music);
    music.channels.insert_or_assign(channel, asset);
  }
  asset->musicChannel = channel;
  PlayMusicControl(asset, audioName, isLoop, volumeScale, delay, fadeTime, flag, 1);
  return asset;
}

void Audio3DPlayer::PauseMusic(engine::SceneObject* owner, int channel, bool isPause, float fadeTime) {
  if (!owner) {
    engine::Debug::LogError("can not Pause , owner is null");
    return;
  }
  // An owner or channel that never played music is ignored without a message; only a null owner is
  // logged.
  auto it = bgMusicDic.find(owner->InstanceId());
  if (it == bgMusicDic.end()) return;
  if (auto ch = it->second.channels.find(channel); ch != it->second.channels.end())
    PauseMusicControl(ch->second, isPause, fadeTime);
}

void Audio3DPlayer::PauseMusicAll(bool isPause, float fadeTime) {
  // All assets are collected before the first one is touched, so the nested maps are not being
  // walked while the control calls run.
  std::vector<AudioAssetPtr> all;
  for (const auto& [id, music] : bgMusicDic)
    for (auto& a : ChannelAssets(music)) all.push_back(a);
  for (const auto& asset : all) PauseMusicControl(asset, isPause, fadeTime);
}

void Audio3DPlayer::StopMusic(engine::SceneObject* owner, int channel, float fadeTime) {
  if (!owner) return;
  auto it = bgMusicDic.find(owner->InstanceId());
  if (it == bgMusicDic.end()) return;
  if (auto ch = it->second.channels.find(channel); ch != it->second.channels.end())
    StopMusicControl(ch->second, fadeTime);
}

void Audio3DPlayer::StopMusicOneAll(engine::SceneObject* owner) {
  if (!owner) return;
  auto it = bgMusicDic.find(owner->InstanceId());
  if (it == bgMusicDic.end()) return;
  // Fades out every channel of this owner over half a second; the entry stays, so the channels can
  // be played again.
  for (const auto& asset : ChannelAssets(it->second)) StopMusicControl(asset, 0.5f);
}

void Audio3DPlayer::StopMusicAll() {
  std::vector<AudioAssetPtr> all;
  for (const auto& [id, music] : bgMusicDic)
    for (auto& a : ChannelAssets(music)) all.push_back(a);
  for (const auto& asset : all) StopMusicControl(asset, 0.5f);
}

// Ends assets for good instead of returning them to the pool, since their sources are destroyed.
// Callers remove the assets from the maps first, so no later call can find one that has lost its
// source.
void Audio3DPlayer::ReleaseAssets(const std::vector<AudioAssetPtr>& assets) {
  for (const auto& asset : assets) {
    // The fade goes first, so that it does not keep working on an asset whose clip and source are
    // being taken away.
    RemoveFade(*asset);
    UnloadClip(*asset);
    if (auto* source = asset->audioSource.Get()) {
      source->Stop();
      // Destroys only the source component; the owner object stays. The handle is empty when the
      // source has already gone, and then just the bookkeeping below is done.
      source->Owner().GetWorld().Destroy(*source);
    }
    asset->audioSource.Reset();
    asset->playState = AudioPlayState::Stop;
  }
}

void Audio3DPlayer::ReleaseMusic(engine::SceneObject* owner) {
  if (!owner) return;
  auto it = bgMusicDic.find(owner->InstanceId());
  if (it == bgMusicDic.end()) return;
  // Copied before the erase, which destroys the entry and would leave a reference into it
  // dangling.
  auto assets = ChannelAssets(it->second);
  bgMusicDic.erase(it);
  ReleaseAssets(assets);
}

void Audio3DPlayer::ReleaseMusicAll() {
  std::vector<AudioAssetPtr> all;
  for (const auto& [id, music] : bgMusicDic)
    for (auto& a : ChannelAssets(music)) all.push_back(a);
  bgMusicDic = {};
  ReleaseAssets(all);
}

// Starts a new asset for each effect, so several can sound on one owner at once, then uses the
// occasion to recycle that owner's stopped ones.
void Audio3DPlayer::PlaySFX(engine::SceneObject* owner, const std::string& name, float delay, float volumeScale) {
  if (!owner) {
    engine::Debug::LogError("can not play 3d player, owner is null");
    return;
  }
  auto& entry = sfxDic[owner->InstanceId()];
  entry.owner = owner;
  auto asset = CreateAudioAssetByPool(*owner, true, AudioSourceType::SFX);
  entry.effects.push_back(asset);
  PlayClip(*asset, name, false, volumeScale, delay, 1);
  // The owner's finished effects go back to the pool.
  tempClearList.clear();
  // Stopped effects are only noted here, because erasing from the list inside this loop would
  // invalidate its iterators.
  for (const auto& a : entry.effects) {
    a->CheckState();
    if (a->PlayState() == AudioPlayState::Stop) tempClearList.push_back(a);
  }
  auto& effects = sfxDic[owner->InstanceId()].effects;
  for (const auto& a : tempClearList) {
    std::erase(effects, a);
    DestroyAudioAssetByPool(a);
  }
  tempClearList.clear();
}

// Needs no owner. The sound is not entered in the effects map, so PauseSFXAll, SetSFXVolume and
// the Release methods do not reach it.
void Audio3DPlayer::PlaySFX(engine::Vector3 position, const std::string& name, float delay, float volumeScale) {
  auto clip = GetAudioClip(name);
  if (!clip || !scene) return;
  // Worked out once, at the call: a total of 0.5, effects at 0.8 and a scale of 1 give 0.4, and a
  // volume changed during the delay does not alter it.
  const float volume = AudioPlayManager::TotleVolume() * AudioPlayManager::SFXVolume() * volumeScale;
  scene->StartRoutine(PlayAtPoint(std::move(clip), name, position, delay, volume));
}

void Audio3DPlayer::PauseSFXAll(bool isPause) {
  std::vector<AudioAssetPtr> all;
  for (const auto& [id, entry] : sfxDic) all.insert(all.end(), entry.effects.begin(), entry.effects.end());
  for (const auto& asset : all) {
    if (isPause)
      asset->Pause();
    else
      asset->Play(0);
  }
}

void Audio3DPlayer::ReleaseSFX(engine::SceneObject* owner) {
  if (!owner) return;
  auto it = sfxDic.find(owner->InstanceId());
  if (it == sfxDic.end()) return;
  // Moves the list out first, as erasing the entry would destroy it along with the last hold the
  // map has on the assets.
  auto assets = std::move(it->second.effects);
  sfxDic.erase(it);
  ReleaseAssets(assets);
}

void Audio3DPlayer::ReleaseSFXAll() {
  std::vector<AudioAssetPtr> all;
  for (auto& [id, entry] : sfxDic) all.insert(all.end(), entry.effects.begin(), entry.effects.end());
  // The map is emptied before the release; the copied pointers keep the assets alive until it is
  // done.
  sfxDic = {};
  ReleaseAssets(all);
}

void Audio3DPlayer::SetMusicVolume(float volume) {
  musicVolume = volume;
  for (auto& [id, music] : bgMusicDic)
    for (auto& [channel, asset] : music.channels) asset->SetTotleVolume(volume);
}

void Audio3DPlayer::SetSFXVolume(float volume) {
  sfxVolume = volume;
  for (auto& [id, entry] : sfxDic)
    for (auto& asset : entry.effects) asset->SetTotleVolume(volume);
}

// Drops the entries of destroyed owners, music first and then effects. Without it their clips
// would stay loaded and their entries would remain in the maps.
void Audio3DPlayer::ClearDestroyObjectData() {
  clearList.clear();
  for (const auto& [id, music] : bgMusicDic)
    if (!music.owner) clearList.push_back(id);
  // Ids were gathered beforehand because erasing during the walk over the map would disturb it.
  // Each find succeeds, as the id was read from this same map a moment ago.
  for (auto id : clearList) {
    auto it = bgMusicDic.find(id);
    for (const auto& asset : ChannelAssets(it->second)) {
      // Only the fade and the clip are let go; unlike ReleaseAssets, this does not touch the
      // source, which was made for an owner that no longer exists.
      RemoveFade(*asset);
      UnloadClip(*asset);
    }
    bgMusicDic.erase(it);
  }
  clearList.clear();
  for (const auto& [id, entry] : sfxDic)
    if (!entry.owner) clearList.push_back(id);
  // The same list of ids, cleared in between, now holds the owners of effects.
  for (auto id : clearList) {
    auto it = sfxDic.find(id);
    for (const auto& asset : it->second.effects) {
      RemoveFade(*asset);
      UnloadClip(*asset);
    }
    sfxDic.erase(it);
  }
  clearList.clear();
}

}  // namespace audio
