#include "core/app/register_types.h"

#include "core/app/app_module.h"
#include "core/app/app_module_host.h"
#include "core/app/application_manager.h"
#include "core/app/application_status.h"
#include "core/data/class_value.h"
#include "core/input/custom_event.h"
#include "core/input/engine_input_event.h"
#include "core/net/http_time_manager.h"
#include "core/app/game_boot_config.h"
#include "core/app/global_logic.h"
#include "core/input/input_manager.h"
#include "core/events/memory_event.h"
#include "core/input/press_acceptors.h"
#include "core/app/scene_behaviour_manager.h"
#include "core/app/scene_behaviour_runtime.h"
#include "core/data/single_field.h"
#include "engine/reflect/type_registry.h"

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
  // The engine's own input of a frame, as the developer recorder keeps it.
  InputManager::RegisterEventType<InputEngineFrameEvent>();
  // The launch's web-time check, on the entry object as its runner.
  ApplicationManager::Slots().http_time_init = [](ApplicationManager& host) {
    HTTPTimeManager::Instance().Init_HttpTime(host);
  };
}

}  // namespace core
