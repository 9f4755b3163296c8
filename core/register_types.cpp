#include "core/register_types.h"

#include "core/application_manager.h"
#include "core/application_status.h"
#include "core/global_logic.h"
#include "core/memory_event.h"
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
  // --- records, configs and typed rows ---
  // Typed values name their enumeration by simple name; the shared memory keys are one of them.
  registry.Register<MemoryEvent>();
  registry.Register<SingleField>();
}

}  // namespace core
