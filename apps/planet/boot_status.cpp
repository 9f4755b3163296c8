#include "boot_status.h"

#include "core/application_manager.h"
#include "engine/log.h"
#include "engine/type_registry.h"

namespace planet {

void BootStatus::OnEnterStatus() {
  engine::Debug::Log("Boot: mode " + std::string(core::AppModeName(core::ApplicationManager::AppMode())) +
                     ", version " + core::ApplicationManager::Version());
}

void RegisterPlanetTypes() { engine::TypeRegistry::Instance().Register<BootStatus>(); }

}  // namespace planet
