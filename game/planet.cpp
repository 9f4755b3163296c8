/*
 * Turns a collision into dents spread over later frames. The contact passes a tag filter and a
 * component check, then a coroutine gets its own copy of the weapon data and the projectile is
 * told to crash. The pushes run on without it.
 */
#include "game/planet.h"

#include "engine/physics/physics.h"
#include "engine/scene/scene_object.h"
#include "game/mesh_deformer.h"
#include "game/projectiles.h"

namespace game {

using engine::Vector3;

void Planet::OnStarted() {
  mMeshDeformer = Owner().GetComponent<MeshDeformer>();
  if (auto* deformer = mMeshDeformer.Get()) deformer->Refresh();
}

void Planet::OnCollisionEntered(const engine::Collision& collision) {
  engine::SceneObject* other = collision.object.Get();
  if (!other || collision.contacts.empty()) return;
  OnImpact(*other, collision.contacts[0].point);
}

void Planet::OnImpact(engine::SceneObject& other, Vector3 contactPoint) {
  if (!other.CompareTag("FallingStone") && !other.CompareTag("Missile") && !other.CompareTag("Moon")) return;
  // A tagged object without a projectile component is a template mistake: nothing to push with or crash.
  WeaponBase* weapon = other.GetComponent<WeaponBase>();
  if (!weapon) return;
  StartRoutine(CorApplyForce(weapon->GetWeaponData(), contactPoint));
  weapon->Crash(contactPoint, Owner());
}

engine::Routine Planet::CorApplyForce(WeaponData data, Vector3 point) {
  int count = kPushes;
  while (count-- > 0) {
    // The wait comes before the push, so pushes land after 6, 12 and so on up to 60 waited frames.
    for (int i = 0; i < kFramesBetweenPushes; ++i) co_await engine::NextFrame{};
    // The contact point stays fixed while the planet's position is read again, so the push points
    // inward: from (0, 5, 0) to a planet at the origin it is (0, -1, 0).
    const Vector3 dir = (GetPlacement().Position() - point).Normalized();
    if (auto* deformer = mMeshDeformer.Get()) deformer->AddDeformingForce(point, data.DepthOfBoom, dir, data.RangeOfBoom);
  }
}

}  // namespace game
