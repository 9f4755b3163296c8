/*
 * Connects the resource layer to the core by filling function slots, so the core can call it
 * without including its headers. RegisterResourceTypes registers the components, installs the
 * record backing, then fills the launch and status slots. Apart from the registrations and the
 * install, it only stores functions: the facade is initialised and records are read when those are
 * called later.
 */
#include "resources/register_types.h"

#include <memory>

#include "core/app/application_manager.h"
#include "core/app/application_status_manager.h"
#include "core/data/record_manager.h"
#include "core/io/text_source.h"
#include "engine/reflect/type_registry.h"
#include "engine/base/log.h"
#include "resources/hot_update_manager.h"
#include "resources/hot_update_record.h"
#include "resources/memory_manager.h"
#include "resources/pool_object.h"
#include "resources/preload_manager.h"
#include "resources/resource_io_tool.h"
#include "resources/resource_manager.h"
#include "resources/resource_text_source.h"

namespace res {
namespace {

// The record store behind the path rules. A record file that does not read leaves every bundle where the
// package has it (the defaults), logged, rather than failing every load.
HotUpdateRecord::Backing RecordBacking() {
  // Each lambda below copies the name, because the lambdas outlive this function.
  const std::string name(HotUpdateRecord::c_RecordName);
  HotUpdateRecord::Backing backing;
  // A failed read gives the caller's own default back, so the result looks the same as for a key
  // that was never recorded.
  backing.getString = [name](std::string_view key, std::string_view defaultValue) {
    try {
      return core::RecordManager::GetStringRecord(name, std::string(key), std::string(defaultValue));
    } catch (const std::exception& e) {
      engine::Debug::LogError("HotUpdateRecord unreadable: " + engine::ExceptionText(e));
      return std::string(defaultValue);
    }
  };
  backing.getBool = [name](std::string_view key, bool defaultValue) {
    try {
      return core::RecordManager::GetBoolRecord(name, std::string(key), defaultValue);
    } catch (const std::exception& e) {
      engine::Debug::LogError("HotUpdateRecord unreadable: " + engine::ExceptionText(e));
      return defaultValue;
    }
  };
  // One file write for all keys; the cached table changes only once the file holds them.
  backing.save = [name](const HotUpdateRecord::Changes& changes) {
    // Unlike the reads above, nothing is caught here: a failed read or save reaches whoever called
    // save. The changes go into a copy, so an exception from SaveData skips the final assignment.
    auto table = core::RecordManager::GetData(name);
    core::RecordTable next = *table;
    for (const auto& [key, value] : changes.strings) next.SetRecord(key, value);
    for (const auto& [key, value] : changes.bools) next.SetRecord(key, value);
    core::RecordManager::SaveData(name, next);
    *table = std::move(next);
  };
  backing.clean = [name] { core::RecordManager::CleanRecord(name); };
  return backing;
}

}  // namespace

void RegisterResourceTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<PoolObject>();
  registry.Register<ParticleLODService>();
  registry.Register<TimeToRecycleSelf>();
  registry.Register<EffectTool_Stop>();
  registry.Register<PreloadManager>();
  registry.Register<ResourceIOTool>();

  HotUpdateRecord::Install(RecordBacking());
  core::ApplicationManager::Slots().resource_initialize = [](bool useAssetsBundle, bool useCache) {
    ResourceManager::Initialize(useAssetsBundle ? AssetsLoadType::AssetBundle : AssetsLoadType::Resources, useCache);
    // Set after Initialize, because the core's packaged texts are then read through the facade,
    // which must already know its load type.
    core::TextSource::Set(std::make_shared<ResourceTextSource>());
  };
  // Asked anew at each call of the slot, so a version changed after registration is seen.
  core::ApplicationManager::Slots().hot_update_version = [] { return HotUpdateManager::GetHotUpdateVersion(); };
  core::ApplicationManager::Slots().memory_manager_init = &MemoryManager::Init;
  auto& status = core::ApplicationStatusManager::Slots();
  status.need_release_memory = &MemoryManager::NeedReleaseMemory;
  status.free_memory = &MemoryManager::FreeMemory;
  // The hot update gets the same clean-up function as the status switch, so a change to FreeMemory
  // affects both.
  HotUpdateManager::s_freeMemory = &MemoryManager::FreeMemory;
}

}  // namespace res
