#pragma once
// GameBootConfig: the boot configuration of a module-based application: whether it runs in the
// background, a settings snapshot per module (keyed by the module's name) and the build stamp that decides
// whether a stored copy is current.
//
// The packaged text resource "GameBootConfig" is the shipped copy. Outside the editor the first run copies
// it to <persistent data path>/Configs/GameBootConfig.txt; later runs use that copy while its buildTime
// equals the packaged one's, and replace it with the packaged text when a new build brings another stamp.
// With no packaged text a stored copy that reads is used as it is.

#include <boost/describe/class.hpp>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "core/data/class_value.h"
#include "engine/reflect/ordered_map.h"

namespace core {

class AppModuleBase;

struct GameBootConfig {
  static constexpr const char* ConfigFileName = "GameBootConfig";
  static constexpr const char* SavePathDir = "Assets/GameCofig/Resources/";

  bool runInBackground = true;
  engine::OrderedMap<std::string, ClassValue> allAppModuleSetting;
  std::int64_t buildTime = 0;

  // The packaged text "GameBootConfig", or empty when there is none.
  static std::optional<std::string> ResourcesLoadConfig();
  // See above; empty when there is no configuration to be had (logged by the JSON mapper when a text
  // does not read).
  static std::optional<GameBootConfig> LoadConfig();
  // The editor-time save: the JSON text to <project root>/Assets/GameCofig/Resources/GameBootConfig.txt.
  static bool Save(const GameBootConfig& config, const std::filesystem::path& projectRoot = ".");
  // <persistent data path>/Configs/GameBootConfig.txt
  static std::filesystem::path StoredPath();

  // The snapshot of a module's settings under its name, and the restore of a module from its snapshot
  // (false when there is none). The module's class must be registered.
  // With `declaredOnly` the snapshot takes only the module class's own properties, not the base's Enable.
  void CaptureModule(const AppModuleBase& module, bool declaredOnly = true);
  bool ApplyTo(AppModuleBase& module);
};

BOOST_DESCRIBE_STRUCT(GameBootConfig, (), (runInBackground, allAppModuleSetting, buildTime))

}  // namespace core
