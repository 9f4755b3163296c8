#include "core/register_types.h"

#include "core/app_module.h"
#include "core/app_module_host.h"
#include "core/application_manager.h"
#include "core/application_status.h"
#include "core/class_value.h"
#include "core/custom_event.h"
#include "core/game_boot_config.h"
#include "core/global_logic.h"
#include "core/input_manager.h"
#include "core/memory_event.h"
#include "core/press_acceptors.h"
#include "core/scene_behaviour_manager.h"
#include "core/scene_behaviour_runtime.h"
#include "core/single_field.h"
#include "engine/type_registry.h"

namespace core {

void RegisterCoreTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<ApplicationManager>();
  registry.Register<IApplicationStatus>();
  registry.Register<IApplicationGlobalLogic>();
  registry.Register<SceneBehaviourRuntime>();
  registry.Register<SceneBehaviourExtend>();
  // --- application modules and the boot configuration ---
  RegisterSnapshotTypes();
  registry.Register<GameBootConfig>();
  registry.Register<AppModuleBase>().Property("Enable", &AppModuleBase::Enable, &AppModuleBase::SetEnable);
  registry.Register<AppModuleHost>();
  // --- records, configs and typed rows ---
  // Typed values name their enumeration by simple name; the shared memory keys are one of them.
  registry.Register<MemoryEvent>();
  registry.Register<SingleField>();
  // --- input bus and press acceptors ---
  RegisterPressAcceptorTypes();  // window templates name them
  InputManager::RegisterLaunchSlot();
  // The sample operation event: guide steps listen for it by name.
  InputManager::RegisterEventType<CustomEvent>();
}

}  // namespace core
