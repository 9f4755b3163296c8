#include "engine/register_types.h"

#include "engine/animator.h"
#include "engine/particle_system.h"
#include "engine/rect_transform.h"
#include "engine/renderer.h"
#include "engine/type_registry.h"

namespace engine {

void RegisterEngineTypes() {
  auto& registry = TypeRegistry::Instance();
  registry.Register<Animator>();
  registry.Register<ParticleSystem>();
  registry.Register<Renderer>();
  registry.Register<RectTransform>();
}

}  // namespace engine
