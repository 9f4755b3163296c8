#pragma once
// A started audio facade over packaged test clips: "button" (0.5 s), "Laser" (1 s), "gold" (2 s) and
// "long" (3 s), listed in the test's manifest. Frames of 1/32 s, exact in binary, so fade steps add up exactly.

#include <string>
#include <vector>

#include "../resources/resources_fixture.h"
#include "../support/test_clips.h"
#include "audio/audio_manager.h"
#include "audio/audio_play_manager.h"
#include "audio/sound_switch.h"
#include "core/data/record_manager.h"
#include "engine/audio/wav.h"

namespace testing_support {

class AudioFixture : public ResourcesFixture {
 protected:
  static constexpr float kFrame = 0.03125f;

  AudioFixture() {
    for (auto [name, seconds] : {std::pair{"button", 0.5}, {"Laser", 1.0}, {"gold", 2.0}, {"long", 3.0}}) {
      auto bytes = engine::EncodeWav(SinePcm(seconds, 2000));
      Put(std::string("Sounds/") + name + ".wav", std::string(bytes.begin(), bytes.end()));
    }
    Put("Texts/NotSound.txt", "text");
    Manifest({{"button", "Sounds/button"}, {"laser", "Sounds/Laser"}, {"gold", "Sounds/gold"},
              {"long", "Sounds/long"}, {"notsound", "Texts/NotSound"}});
    res::ResourceManager::Initialize(res::AssetsLoadType::Resources, true);
    core::RecordManager::CleanCache();
    audio::AudioPlayManager::ResetForTests();
    audio::AudioManager::ResetForTests();
    audio::AudioPlayManager::Init();
  }
  ~AudioFixture() override {
    core::RecordManager::CleanCache();
    audio::AudioPlayManager::ResetForTests();
    audio::AudioManager::ResetForTests();
  }

  static audio::Audio2DPlayer& Player2D() { return *audio::AudioPlayManager::a2DPlayer; }
  static engine::SceneObject& FacadeObject() { return audio::AudioPlayManager::Instance()->Owner(); }
  static std::size_t SourcesOnFacade() { return FacadeObject().GetComponents<engine::AudioSource>().size(); }
  void Step(int n = 1) { Frames(n, kFrame); }
  // References the asset cache holds for the clip whose path ends in `file`.
  int ClipRefs(const std::string& file) {
    for (const auto& [path, data] : res::ResourceManager::GetLoadAssetsController()->GetLoadAssets())
      if (path.size() >= file.size() && path.compare(path.size() - file.size(), file.size(), file) == 0)
        return data->refCount;
    return 0;
  }
  // The asset's volume after each of `n` frames.
  std::vector<float> VolumesOver(const audio::AudioAssetPtr& asset, int n) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) {
      Step();
      out.push_back(asset->Volume());
    }
    return out;
  }
};

MATCHER_P(VolumesNear, expected, "") {
  if (arg.size() != expected.size()) return false;
  for (std::size_t i = 0; i < arg.size(); ++i)
    if (std::abs(arg[i] - expected[i]) > 1e-3f) return false;
  return true;
}

}  // namespace testing_support
