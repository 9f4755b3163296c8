/*
 * Turns configured audio groups into calls on a replaceable output, by default the 2D audio
 * facade. Play looks a group up, stops the previous group's channels, starts the fixed entries and
 * builds loop records on the scene component; Update then asks those records frame by frame what
 * is due. Playlists advance by a round trip: an entry goes out with the record's flag, and the
 * stop callback carrying that flag frees the record for its next entry. The current group, its
 * state and the configuration are static, while the running loops live on the instance.
 */
#include "audio/audio_group_system.h"

#include <algorithm>
#include <utility>

#include "audio/audio_play_manager.h"
#include "core/json/json_utils.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/math/random.h"
#include "engine/scene/scene_object.h"
#include "resources/resource_manager.h"

namespace audio {

namespace {

std::uint64_t NextFlagId() {
  // Counting begins at 1, so a flag is non-empty and cannot match the empty flag that fixed music
  // is played with.
  static std::uint64_t next = 0;
  return ++next;
}

AudioGroupSystem::Output FacadeOutput() {
  AudioGroupSystem::Output out;
  out.play_music = [](const MusicPlayData& d, const std::string& flag) {
    AudioPlayManager::PlayMusic2D(d.name, d.channel, d.volume, d.isLoop, d.fadeTime, d.delay, flag, 1);
  };
  out.play_sfx = [](const SFXPlayData& d) { AudioPlayManager::PlaySFX2D(d.name, d.volume, d.delay, d.pitch, ""); };
  out.stop_music = [](int channel, float fadeTime) { AudioPlayManager::StopMusic2D(channel, fadeTime); };
  out.pause_music = [](int channel, bool isPause, float fadeTime) {
    AudioPlayManager::PauseMusic2D(channel, isPause, fadeTime);
  };
  out.pause_sfx_all = [](bool isPause) { AudioPlayManager::PauseSFXAll2D(isPause); };
  return out;
}

}  // namespace

// ---- RandomLoopMusicData

RandomLoopMusicData::RandomLoopMusicData(MusicRandomLoopData config)
    : flag(std::to_string(NextFlagId())), configData(std::move(config)) {
  AudioPlayManager::OnMusicStopCallBack.Add<&RandomLoopMusicData::OnMusicPlayComplete>(this, life_);
  subscribed_ = true;
}

void RandomLoopMusicData::Close() {
  if (!subscribed_) return;
  AudioPlayManager::OnMusicStopCallBack.Remove<&RandomLoopMusicData::OnMusicPlayComplete>(this);
  subscribed_ = false;
}

void RandomLoopMusicData::OnMusicPlayComplete(const std::string& name, int, const std::string& stoppedFlag) {
  // The callback reports stops of other music too. Both the flag and a name from the list must
  // match before the next entry is allowed.
  if (stoppedFlag != flag) return;
  for (const auto& d : configData.musicDatas)
    if (d.name == name) {
      isPlaying = false;
      return;
    }
}

const MusicPlayData* RandomLoopMusicData::Excute() {
  const auto& list = configData.musicDatas;
  if (isPlaying || list.empty()) return nullptr;
  // Set before the entry is handed out, so a stop reported from inside the play call clears it
  // afterwards and the playlist goes on; set later, it would block the list.
  isPlaying = true;
  if (configData.isRandom) {
    // The whole list is drawn from, so the entry just played may come again.
    currentPlayIndex = engine::Random::Range(0, static_cast<int>(list.size()));
  } else if (++currentPlayIndex >= static_cast<int>(list.size())) {
    // In order, three entries give 0, 1, 2 from the initial -1; the next step would be 3, so it
    // wraps to 0 and counts a pass.
    ++runTime;
    currentPlayIndex = 0;
  }
  return &list[static_cast<std::size_t>(currentPlayIndex)];
}

// ---- RandomLoopSFXData

RandomLoopSFXData::RandomLoopSFXData(SFXRandomLoopData config) : configData(std::move(config)) {
  // Authored ranges may come reversed; a wait is drawn between the two bounds either way.
  auto& r = configData.delayRange;
  if (r.x > r.y) std::swap(r.x, r.y);
  RandomTime();
}

void RandomLoopSFXData::RandomTime() { currentTime = engine::Random::Range(configData.delayRange.x, configData.delayRange.y); }

const SFXPlayData* RandomLoopSFXData::Excute(float deltaTime) {
  // The frame that uses up the wait still returns nothing. A wait of 0.05 with frames of 0.03 goes
  // to 0.02, then to -0.01, and the third call yields the effect. The overshoot is not carried
  // into the next wait.
  if (currentTime > 0) {
    currentTime -= deltaTime;
    return nullptr;
  }
  const auto& list = configData.SFXDatas;
  const SFXPlayData* entry =
      list.empty() ? nullptr : &list[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
  ++runTime;
  engine::Debug::Log("runTime:" + std::to_string(runTime));
  RandomTime();
  return entry;
}

// ---- AudioGroupSystem

AudioGroupSystem::Output& AudioGroupSystem::Out() {
  static Output out = FacadeOutput();
  return out;
}

void AudioGroupSystem::Init() {
  // Tested apart from isInit, so a lost scene object is made anew while the loaded configuration
  // stays.
  if (!instance) instance = &engine::SceneObject::Create(kObjectName).AddComponent<AudioGroupSystem>();
  if (isInit) return;
  isInit = true;
  audioGroupDataDic.clear();
  std::optional<std::string> text = res::ResourceManager::LoadText(ConfigName);
  if (!text) return;
  res::ResourceManager::DestoryAssetsCounter(ConfigName, 1);
  std::vector<AudioGroupData> groups;
  if (!core::JsonUtils::TryFromJson(groups, *text)) return;  // logged by the mapper
  for (auto& g : groups) {
    // Copied because the group is moved into emplace while the error message still needs the key.
    std::string key = g.keyName;
    if (!audioGroupDataDic.emplace(key, std::move(g)).second)
      engine::Debug::LogError(std::string(ConfigName) + ": the group key " + key + " is used twice; the second is left out");
  }
}

bool AudioGroupSystem::Play(const std::string& keyName, float fadeTime) {
  Init();
  // Only a group that is playing is left alone; asking for the paused one starts it from the
  // beginning.
  if (currentAudioGroupData && currentAudioGroupData->keyName == keyName &&
      audioGroupPlayState == AudioGroupPlayState::Playing)
    return true;
  auto found = audioGroupDataDic.find(keyName);
  if (found == audioGroupDataDic.end()) {
    engine::Debug::LogError(std::string(ConfigName) + " has no group " + keyName);
    return false;
  }
  audioGroupPlayState = AudioGroupPlayState::Playing;
  Output& out = Out();
  if (currentAudioGroupData) {
    // The old group's channels must be read before the new group replaces it below. The lookup
    // comes earlier still, so an unknown key leaves the running group untouched.
    for (const auto& m : currentAudioGroupData->fixedMusicDatas) out.stop_music(m.channel, fadeTime);
    for (const auto& loop : currentAudioGroupData->loopMusicDatas)
      for (const auto& m : loop.musicDatas) out.stop_music(m.channel, fadeTime);
  }
  currentAudioGroupData = found->second;
  for (const auto& m : currentAudioGroupData->fixedMusicDatas) PlayMusicData(m, "");
  for (const auto& s : currentAudioGroupData->fixedSFXDatas) PlaySFXData(s);
  if (!instance) return true;
  instance->randomLoopSFXDatas.clear();
  for (const auto& c : currentAudioGroupData->sFXRandomLoopDatas)
    instance->randomLoopSFXDatas.push_back(std::make_unique<RandomLoopSFXData>(c));
  instance->randomLoopMusicDatas.clear();  // each record closes itself
  for (const auto& c : currentAudioGroupData->loopMusicDatas)
    instance->randomLoopMusicDatas.push_back(std::make_unique<RandomLoopMusicData>(c));
  return true;
}

void AudioGroupSystem::Pause(bool isPause, float fadeTime) {
  if (!currentAudioGroupData) return;  // nothing has played yet
  // The state also gates Update, so during a pause effect waits do not run down and playlists hand
  // out nothing.
  if (isPause && audioGroupPlayState == AudioGroupPlayState::Playing) {
    audioGroupPlayState = AudioGroupPlayState::Pause;
  } else if (!isPause && audioGroupPlayState == AudioGroupPlayState::Pause) {
    audioGroupPlayState = AudioGroupPlayState::Playing;
  }
  Output& out = Out();
  for (const auto& m : currentAudioGroupData->fixedMusicDatas) out.pause_music(m.channel, isPause, fadeTime);
  out.pause_sfx_all(isPause);
}

void AudioGroupSystem::PlayMusicData(const MusicPlayData& data, const std::string& flag) { Out().play_music(data, flag); }

void AudioGroupSystem::PlaySFXData(const SFXPlayData& data) { Out().play_sfx(data); }

void AudioGroupSystem::OnFrame() { Update(engine::Time::DeltaTime()); }

void AudioGroupSystem::Update(float deltaTime) {
  if (audioGroupPlayState != AudioGroupPlayState::Playing) return;
  std::erase_if(randomLoopSFXDatas, [&](const std::unique_ptr<RandomLoopSFXData>& loop) {
    // Tested before the turn is taken: with loopTimes 3 the third effect makes runTime 3 and the
    // loop leaves on the next update, while 0 plays nothing.
    if (loop->IsRunFinished()) return true;
    if (const SFXPlayData* entry = loop->Excute(deltaTime)) PlaySFXData(*entry);
    return false;
  });
  // Collected first and removed after the pass, as an entry's play may report a stop at once.
  std::vector<RandomLoopMusicData*> finished;
  for (const auto& list : randomLoopMusicDatas) {
    if (list->IsRunFinished()) {
      finished.push_back(list.get());
    } else if (const MusicPlayData* entry = list->Excute()) {
      PlayMusicData(*entry, list->flag);
    }
  }
  std::erase_if(randomLoopMusicDatas, [&](const std::unique_ptr<RandomLoopMusicData>& l) {
    return std::find(finished.begin(), finished.end(), l.get()) != finished.end();
  });
}

void AudioGroupSystem::ResetForTests() {
  instance = nullptr;
  audioGroupDataDic.clear();
  currentAudioGroupData.reset();
  audioGroupPlayState = AudioGroupPlayState::Stoped;
  isInit = false;
  Out() = FacadeOutput();
}

}  // namespace audio
