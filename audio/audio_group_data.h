#pragma once
// The records of "AudioGroupConfig", a JSON array of AudioGroupData read with the reflection mapper (field
// names are the keys): per group, music on fixed 2D channels, one-shot effects, playlists and effects
// repeated at random intervals.

#include <boost/describe/class.hpp>
#include <string>
#include <vector>

#include "engine/math/math.h"

namespace audio {

struct MusicPlayData {
  std::string name;  // clip resource name
  float volume = 1;
  int channel = 0;  // 2D music channel
  float delay = 0;
  float fadeTime = 1;
  bool isLoop = true;
};
BOOST_DESCRIBE_STRUCT(MusicPlayData, (), (name, volume, channel, delay, fadeTime, isLoop))

struct MusicRandomLoopData {
  int loopTimes = -1;  // passes; -1 endless
  bool isRandom = false;
  std::vector<MusicPlayData> musicDatas;
};
BOOST_DESCRIBE_STRUCT(MusicRandomLoopData, (), (loopTimes, isRandom, musicDatas))

struct SFXPlayData {
  std::string name;
  float volume = 1;
  float delay = 0;
  float pitch = 1;
};
BOOST_DESCRIBE_STRUCT(SFXPlayData, (), (name, volume, delay, pitch))

struct SFXRandomLoopData {
  int loopTimes = -1;          // effects played; -1 endless
  engine::Vector2 delayRange;  // shortest and longest wait in seconds (either order)
  std::vector<SFXPlayData> SFXDatas;
};
BOOST_DESCRIBE_STRUCT(SFXRandomLoopData, (), (loopTimes, delayRange, SFXDatas))

struct AudioGroupData {
  std::string keyName;
  std::string description;
  std::vector<MusicPlayData> fixedMusicDatas;
  std::vector<MusicRandomLoopData> loopMusicDatas;
  std::vector<SFXPlayData> fixedSFXDatas;
  std::vector<SFXRandomLoopData> sFXRandomLoopDatas;
};
BOOST_DESCRIBE_STRUCT(AudioGroupData, (), (keyName, description, fixedMusicDatas, loopMusicDatas, fixedSFXDatas,
                                           sFXRandomLoopDatas))

}  // namespace audio
