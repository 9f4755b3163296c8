#pragma once
// A clean game for one test: the SDK fixture's fresh world, data root and Android stand-in, the packaged
// content of the source tree, the resource facade ready, and every game setting at its start value.
// StartGame launches the entry object as the start scene does: global logic, first status, bridge object.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../sdk/sdk_fixture.h"
#include "core/application_status_manager.h"
#include "core/register_types.h"
#include "engine/register_types.h"
#include "game/app_config_manager.h"
#include "game/register_window_types.h"
#include "resources/register_types.h"
#include "resources/resource_manager.h"
#include "resources/scene_object_manager.h"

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
    game::AppConfigManager::ResetForTests();
    res::SceneObjectManager::ResetForTests();
    res::ResourceManager::ResetForTests();
  }
  // Registering again is harmless, and refills the slots that the resets emptied.
  static void Register() {
    engine::RegisterEngineTypes();
    core::RegisterCoreTypes();
    res::RegisterResourceTypes();
    sdk::RegisterSdk();
    game::RegisterWindowTypes();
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
    Launch(std::move(app));
    engine::SceneObject::Create("EngineToAndroidMessageCentre").AddComponent<sdk::EngineToAndroidMessageCentre>();
  }
  static const std::string& Status() { return core::ApplicationStatusManager::s_currentAppStatusName; }
  // Steps frames until the status is `name` or `limit` frames have passed.
  bool FramesUntilStatus(const std::string& name, int limit = 120) {
    for (int i = 0; i < limit && Status() != name; ++i) Frames(1);
    return Status() == name;
  }
};

}  // namespace testing_support
