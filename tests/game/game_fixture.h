#pragma once
// A clean game for one test: the core fixture's fresh world and data root, the packaged content of the source
// tree, the resource facade ready, and every game setting at its start value.

#include <cstdlib>
#include <filesystem>

#include "../core/core_fixture.h"
#include "core/register_types.h"
#include "engine/register_types.h"
#include "game/app_config_manager.h"
#include "game/register_window_types.h"
#include "resources/register_types.h"
#include "resources/resource_manager.h"
#include "resources/scene_object_manager.h"
#include "sdk/register_sdk.h"

namespace testing_support {

inline std::filesystem::path SourceAssets() {
  const char* root = std::getenv("PLANET_SOURCE_DIR");
  return std::filesystem::path(root ? root : ".") / "assets";
}

class GameFixture : public CoreFixture {
 protected:
  GameFixture() {
    // Registering again is harmless, and refills the launch slots that ResetCore emptied.
    engine::RegisterEngineTypes();
    core::RegisterCoreTypes();
    res::RegisterResourceTypes();
    sdk::RegisterSdk();
    game::RegisterWindowTypes();
    engine::Application::SetAssetsRoot(SourceAssets());
    res::ResourceManager::ResetForTests();
    res::SceneObjectManager::ResetForTests();
    res::ResourceManager::Initialize();
    game::AppConfigManager::ResetForTests();
  }
  ~GameFixture() override {
    game::AppConfigManager::ResetForTests();
    res::SceneObjectManager::ResetForTests();
    res::ResourceManager::ResetForTests();
  }
};

}  // namespace testing_support
