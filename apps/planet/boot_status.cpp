/*
 * Logs the application mode and version, then loads the resource manifest and logs its form and
 * entry count. Entering BootStatus runs the same report and ignores its result.
 */
#include "boot_status.h"

#include "core/app/application_manager.h"
#include "engine/base/log.h"
#include "engine/reflect/type_registry.h"
#include "resources/resource_manager.h"

namespace planet {

void BootStatus::OnEnterStatus() { ReportBoot(); }

bool ReportBoot() {
  engine::Debug::Log("Boot: mode " + std::string(core::AppModeName(core::ApplicationManager::AppMode())) +
                     ", version " + core::ApplicationManager::Version());
  // Reading the manifest now shows at once whether the chosen resource form is there.
  const char* form = res::ResourceManager::LoadType() == res::AssetsLoadType::AssetBundle ? "asset bundles" : "packaged resources";
  // The mode line is already logged by now, so it does not depend on the manifest. A null manifest
  // is reported as 0 listed.
  return engine::Guarded("Boot: resources: ", [&] {
    res::ResourcesConfigManager::Initialize();
    auto manifest = res::ResourcesConfigManager::Config();
    engine::Debug::Log(std::string("Boot: resources from ") + form + ", " +
                       std::to_string(manifest ? manifest->Count() : 0) + " listed");
  });
}

void RegisterPlanetTypes() { engine::TypeRegistry::Instance().Register<BootStatus>(); }

}  // namespace planet
