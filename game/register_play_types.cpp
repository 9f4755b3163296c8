#include "game/register_play_types.h"

#include "engine/type_registry.h"
#include "game/camera_shake.h"

namespace game {

void RegisterPlayTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<CameraShakeState>();
  registry.Register<CameraShaker>();
}

}  // namespace game
