#include "core/register_types.h"

#include "core/application_manager.h"
#include "core/application_status.h"
#include "core/global_logic.h"
#include "core/scene_behaviour_manager.h"
#include "core/scene_behaviour_runtime.h"
#include "engine/type_registry.h"

namespace core {

void RegisterCoreTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<ApplicationManager>();
  registry.Register<IApplicationStatus>();
  registry.Register<IApplicationGlobalLogic>();
  registry.Register<SceneBehaviourRuntime>();
  registry.Register<SceneBehaviourExtend>();
}

}  // namespace core
