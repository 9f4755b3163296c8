#pragma once
// A clean game for one test: the SDK fixture's fresh world, data root and Android stand-in, the packaged
// content of the source tree, the resource facade ready, and every game setting at its start value.
// StartGame launches the entry object as the start scene does: global logic, first status, bridge object.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../sdk/sdk_fixture.h"
#include "audio/audio_play_manager.h"
#include "audio/register_types.h"
#include "core/app/application_status_manager.h"
#include "core/app/audio_slots.h"
#include "core/input/input_manager.h"
#include "core/input/input_proxy.h"
#include "core/app/register_types.h"
#include "core/net/http_time_manager.h"
#include "engine/input/input.h"
#include "engine/reflect/register_types.h"
#include "engine/base/time.h"
#include "engine/ui/ui_controls.h"
#include "game/app_config_manager.h"
#include "game/register_window_types.h"
#include "resources/register_types.h"
#include "resources/resource_manager.h"
#include "resources/scene_object_manager.h"
#include "platform/device_facts.h"
#include "ui/language_manager.h"
#include "ui/register_types.h"
#include "ui/ui_manager.h"
#include "ui/ui_seams.h"

namespace testing_support {

inline std::filesystem::path SourceAssets() {
  const char* root = std::getenv("PLANET_SOURCE_DIR");
  return std::filesystem::path(root ? root : ".") / "assets";
}

class GameFixture : public SdkFixture {
 protected:
  GameFixture() {
    engine::Application::SetAssetsRoot(SourceAssets());
    ResetGame();
    Register();
    res::ResourceManager::Initialize();
  }
  ~GameFixture() override {
    world.reset();
    ResetGame();
  }
  static void ResetGame() {
    ui::UIManager::ResetForTests();
    ui::UISeams::ResetForTests();
    core::InputManager::Clear();
    core::IInputProxyBase::SetIsActive(true);
    core::AudioSlots::Slots() = {};
    engine::Input::Reset();
    engine::Time::SetTimeScale(1);
    audio::AudioPlayManager::ResetForTests();
    game::AppConfigManager::ResetForTests();
    res::SceneObjectManager::ResetForTests();
    res::ResourceManager::ResetForTests();
    ui::LanguageManager::ResetForTests();
    // The game's texts in these tests are the Chinese ones, whatever the machine's language.
    platform::DeviceFacts facts = platform::DeviceFacts::Current();
    facts.system_language = "Chinese";
    platform::DeviceFacts::Override(facts);
  }
  // Registering again is harmless, and refills the slots that the resets emptied.
  static void Register() {
    engine::RegisterEngineTypes();
    core::RegisterCoreTypes();
    res::RegisterResourceTypes();
    ui::RegisterUITypes();
    audio::RegisterAudioTypes();
    sdk::RegisterSdk();
    game::RegisterWindowTypes();
    // The launch's web-time check asks a closed loopback port rather than the shipped page.
    core::HTTPTimeManager::Instance().url1 = "http://127.0.0.1:9/";
  }

  // The start scene: the entry object (which launches into `first_status`), then the Android bridge.
  void StartGame(core::AppMode mode, const std::string& first_status = "UserAgreementStatus",
                 platform::AndroidScenario scenario = {}) {
    android.reset();  // the old stand-in takes its classes with it: gone before the new one registers
    ResetSdk();
    android = std::make_unique<platform::AndroidStandIn>(std::move(scenario));
    Register();
    auto app = std::make_unique<core::ApplicationManager>();
    app->m_AppMode = mode;
    app->m_Status = first_status;
    app->m_globalLogic = {"GLReadConfig", "GLUserConfigManager"};
    InstallSoundRecorder();
    Launch(std::move(app));
    engine::SceneObject::Create("EngineToAndroidMessageCentre").AddComponent<sdk::EngineToAndroidMessageCentre>();
  }
  // The shown object of that name ("PlayWindow/BtnMenu" to say whose; each step is searched below the one
  // before), or null.
  static engine::SceneObject* Shown(const std::string& path) {
    std::size_t slash = path.find('/');
    engine::SceneObject* at = engine::SceneObject::Find(path.substr(0, slash));
    while (at && slash != std::string::npos) {
      std::size_t next = path.find('/', slash + 1);
      at = Below(*at, path.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1));
      slash = next;
    }
    return at && at->ActiveInHierarchy() ? at : nullptr;
  }
  static engine::SceneObject* Below(engine::SceneObject& at, const std::string& name) {
    for (engine::SceneObject* child : at.GetPlacement().Children()) {
      if (child->Name() == name) return child;
      if (engine::SceneObject* found = Below(*child, name)) return found;
    }
    return nullptr;
  }
  // Presses the shown button as a click would; false when there is none.
  static bool Press(const std::string& path) {
    engine::SceneObject* o = Shown(path);
    auto* button = o ? o->GetComponent<engine::Button>() : nullptr;
    if (!button) return false;
    button->Press();
    return true;
  }
  // The click sounds asked for through the core's sound slot (weapon buttons play theirs through the
  // audio facade, whose effects SoundsPlaying lists).
  void RecordSounds() { record_sounds_ = true; }
  void InstallSoundRecorder() {
    if (!record_sounds_) return;
    core::AudioSlots::Slots().play_sfx = [this](std::string_view name) { sounds.emplace_back(name); };
  }
  bool record_sounds_ = false;
  // The clips of the 2D effects now playing through the audio facade.
  static std::vector<std::string> EffectsPlaying() {
    std::vector<std::string> names;
    if (auto& player = audio::AudioPlayManager::a2DPlayer)
      for (const auto& asset : player->sfxList)
        if (asset && asset->IsPlay()) names.push_back(asset->assetName);
    return names;
  }
  // The clip on a 2D music channel, empty when none plays there.
  static std::string MusicOn(int channel) {
    auto& player = audio::AudioPlayManager::a2DPlayer;
    if (!player || !player->bgMusicDic.contains(channel)) return {};
    const auto& asset = player->bgMusicDic.at(channel);
    return asset && asset->IsPlay() ? asset->assetName : std::string();
  }
  std::vector<std::string> sounds;

  static const std::string& Status() { return core::ApplicationStatusManager::s_currentAppStatusName; }
  // Steps frames until the status is `name` or `limit` frames have passed.
  bool FramesUntilStatus(const std::string& name, int limit = 120) {
    for (int i = 0; i < limit && Status() != name; ++i) Frames(1);
    return Status() == name;
  }
};

}  // namespace testing_support
