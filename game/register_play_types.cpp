/*
 * Fills the shared type registry with the component classes of the 3D play in a single pass,
 * entering WeaponBase before the three projectile kinds derived from it.
 */
#include "game/register_play_types.h"

#include "engine/reflect/type_registry.h"
#include "game/camera_post_process.h"
#include "game/camera_shake.h"
#include "game/csg_manager.h"
#include "game/laser.h"
#include "game/laser_script.h"
#include "game/mesh_deformer.h"
#include "game/planet.h"
#include "game/planet_controller.h"
#include "game/player_controller.h"
#include "game/projectiles.h"
#include "game/select_planet_window.h"

namespace game {

// A new component class of the 3D play needs its own line here, and this function must run before
// a scene or template that names one of these classes is loaded.
void RegisterPlayTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<CameraShakeState>();
  registry.Register<CameraShaker>();
  registry.Register<BoolOp>();
  registry.Register<CSGManager>();
  registry.Register<BaseMeshDeformer>();
  registry.Register<MeshDeformer>();
  registry.Register<Planet>();
  registry.Register<PlanetController>();
  registry.Register<DrawOn3D>();
  registry.Register<WeaponBase>();
  registry.Register<FallStone>();
  registry.Register<Moon>();
  registry.Register<Missile>();
  registry.Register<LaserScript>();
  registry.Register<Laser>();
  registry.Register<PlayerController>();
  registry.Register<CameraPostProcess>();
  registry.Register<SelectPlanetWindow>();
  registry.Register<JumpWindow>();
}

}  // namespace game
