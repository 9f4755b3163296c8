#pragma once
// Named audio groups from "AudioGroupConfig": Play starts a group (stopping the previous group's music), the
// per-frame update drives its playlists and its randomly repeated effects. Everything goes through the audio
// facade, so the sound switch holds. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_group_data.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace audio {

enum class AudioGroupPlayState : int { Playing = 0, Pause = 1, Stoped = 2 };

// A running playlist. Its music is told apart in the facade's stop callback by `flag`, an id unique in the
// process.
class RandomLoopMusicData {
 public:
  explicit RandomLoopMusicData(MusicRandomLoopData config);
  ~RandomLoopMusicData() { Close(); }
  RandomLoopMusicData(const RandomLoopMusicData&) = delete;
  RandomLoopMusicData& operator=(const RandomLoopMusicData&) = delete;

  void Close();
  void OnMusicPlayComplete(const std::string& name, int channel, const std::string& flag);
  bool IsRunFinished() const { return configData.loopTimes != -1 && runTime >= configData.loopTimes; }
  // The next entry to play, or none while one plays.
  const MusicPlayData* Excute();

  std::string flag;
  int runTime = 0;
  bool isPlaying = false;
  int currentPlayIndex = -1;
  MusicRandomLoopData configData;

 private:
  std::shared_ptr<int> life_ = std::make_shared<int>(0);  // the stop handler is skipped once this is gone
  bool subscribed_ = false;
};

// A randomly repeated effect.
class RandomLoopSFXData {
 public:
  explicit RandomLoopSFXData(SFXRandomLoopData config);
  void RandomTime();
  bool IsRunFinished() const { return configData.loopTimes != -1 && runTime >= configData.loopTimes; }
  // The effect due this frame, or none (also when the list is empty: the turn still counts).
  const SFXPlayData* Excute(float deltaTime);

  float currentTime = 0;
  int runTime = 0;
  SFXRandomLoopData configData;
};

class AudioGroupSystem : public engine::Component {
 public:
  static constexpr const char* ConfigName = "AudioGroupConfig";
  static constexpr const char* kObjectName = "[AudioGroupSystem]";

  // Where the system's sound goes: the audio facade unless a test says otherwise.
  struct Output {
    std::function<void(const MusicPlayData&, const std::string& flag)> play_music;
    std::function<void(const SFXPlayData&)> play_sfx;
    std::function<void(int channel, float fadeTime)> stop_music;
    std::function<void(int channel, bool isPause, float fadeTime)> pause_music;
    std::function<void(bool isPause)> pause_sfx_all;
  };
  static Output& Out();

  static inline std::map<std::string, AudioGroupData, std::less<>> audioGroupDataDic;
  static inline std::optional<AudioGroupData> currentAudioGroupData;
  static inline AudioGroupPlayState audioGroupPlayState = AudioGroupPlayState::Stoped;
  static inline bool isInit = false;
  static inline engine::Ref<AudioGroupSystem> instance;

  // Once per process: the scene object and the configuration. A group whose key was already entered is
  // logged as an error and left out; the others stay configured.
  static void Init();
  // Starts the group; false (logged) for a key that names no group, before anything stops.
  static bool Play(const std::string& keyName, float fadeTime);
  // Pauses or resumes the current group's fixed music and all 2D effects; nothing before any Play.
  static void Pause(bool isPause, float fadeTime);
  static void PlayMusicData(const MusicPlayData& data, const std::string& flag);
  static void PlaySFXData(const SFXPlayData& data);
  static void ResetForTests();

  std::vector<std::unique_ptr<RandomLoopSFXData>> randomLoopSFXDatas;
  std::vector<std::unique_ptr<RandomLoopMusicData>> randomLoopMusicDatas;

  // One frame of the loops (the per-frame callback with the scaled frame time).
  void Update(float deltaTime);

 protected:
  void OnFrame() override;
};

}  // namespace audio
