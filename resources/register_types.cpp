#include "resources/register_types.h"

#include <memory>

#include "core/application_manager.h"
#include "core/text_source.h"
#include "engine/type_registry.h"
#include "resources/pool_object.h"
#include "resources/resource_manager.h"
#include "resources/resource_text_source.h"

namespace res {

void RegisterResourceTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<PoolObject>();
  registry.Register<ParticleLODService>();
  registry.Register<TimeToRecycleSelf>();
  registry.Register<EffectTool_Stop>();

  core::ApplicationManager::Slots().resource_initialize = [](bool useAssetsBundle, bool useCache) {
    ResourceManager::Initialize(useAssetsBundle ? AssetsLoadType::AssetBundle : AssetsLoadType::Resources, useCache);
    core::TextSource::Set(std::make_shared<ResourceTextSource>());
  };
}

}  // namespace res
