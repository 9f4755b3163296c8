/*
 * Turns a player's attack into pooled projectiles that start near the camera and fly at the
 * planet. Projectile attacks first pass BeginAttack, which holds the control overloaded until a
 * timer clears the flag, and then Launch places, parents, loads and fires one object. The shower
 * instead spreads its stones over timer ticks, each reading the camera, hit point and planet
 * stored in the control. The laser skips the cooldown: its beam lives from Loading to Unload.
 */
#include "game/weapon_controls.h"

#include "core/events/timer.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "game/app_config_manager.h"
#include "game/laser.h"
#include "game/play_random.h"
#include "game/projectiles.h"
#include "resources/scene_object_manager.h"

namespace game {

using engine::Vector3;
using res::SceneObjectManager;

namespace {
Vector3 Scatter(float min, float max) {
  const float x = RandomRange(min, max);
  const float y = RandomRange(min, max);
  const float z = RandomRange(min, max);
  return {x, y, z};
}
// The unit vector from the planet toward the camera.
Vector3 TowardCamera(const engine::SceneObject& cam, const engine::SceneObject& planet) {
  return (cam.GetPlacement().Position() - planet.GetPlacement().Position()).Normalized();
}
}  // namespace

// The data row is looked up once, so a control built without one stays without it.
WeaponControlBase::WeaponControlBase(WeaponType weaponType, float coolDown)
    : mWeaponType(weaponType), mWeaponData(AppConfigManager::GetWeaponData(weaponType)), mTimeToCoolDown(coolDown) {}

void WeaponControlBase::Attack(engine::SceneObject&, Vector3, engine::SceneObject&) {}
void WeaponControlBase::Loading(engine::SceneObject&) {}
void WeaponControlBase::Unload() {}

// The data check comes before the flag is set, so a missing row logs on each attempt and starts no
// cooldown.
bool WeaponControlBase::BeginAttack() {
  if (mIsOverLoad) return false;
  if (!mWeaponData) {
    engine::Debug::LogError("WeaponControl: no weapon data for weapon type " +
                            std::to_string(static_cast<int>(mWeaponType)));
    return false;
  }
  mIsOverLoad = true;
  // The timer may outlive the control (the player controller goes with its scene): it holds it weakly.
  std::weak_ptr<WeaponControlBase> self = weak_from_this();
  // Needs a control owned by a shared_ptr; otherwise the weak pointer is empty and the flag would
  // stay set.
  core::Timer::DelayCallBack(mTimeToCoolDown, [self](core::TimerArgs) {
    if (auto control = self.lock()) control->mIsOverLoad = false;
  });
  return true;
}

// Call only after BeginAttack has returned true, since mWeaponData is used unchecked. An object
// without a WeaponBase is still placed and returned, but not fired.
engine::SceneObject* WeaponControlBase::Launch(Vector3 position, engine::SceneObject& target, Vector3 aim) {
  engine::SceneObject* obj = SceneObjectManager::CreateSceneObjectByPool(mWeaponData->TemplateName, nullptr, true);
  if (!obj) return nullptr;
  obj->GetPlacement().SetPosition(position);
  obj->GetPlacement().SetParent(&target, true);
  if (auto* weapon = obj->GetComponent<WeaponBase>()) {
    weapon->Loading(aim, mWeaponData->Clone());
    weapon->Fire();
  }
  return obj;
}

void WeaponControlFallStone::Attack(engine::SceneObject& mainCam, Vector3 targetPos, engine::SceneObject& target) {
  if (!BeginAttack()) return;
  const Vector3 c = mainCam.GetPlacement().Position();
  const Vector3 n = TowardCamera(mainCam, target);
  // The start lies beyond the camera as seen from the planet: camera (0, 0, -10) and planet at the
  // origin give (0, 0, -13) before scatter.
  Launch(c + n * 3 + Scatter(-2, 2), target, targetPos);
}

void WeaponControlMissile::Attack(engine::SceneObject& mainCam, Vector3 targetPos, engine::SceneObject& target) {
  if (!BeginAttack()) return;
  const Vector3 c = mainCam.GetPlacement().Position();
  const Vector3 n = TowardCamera(mainCam, target);
  Launch(c + n * 4 + Scatter(-3, 3), target, targetPos);
}

void WeaponControlMoon::Attack(engine::SceneObject& mainCam, Vector3 targetPos, engine::SceneObject& target) {
  if (!BeginAttack()) return;
  const Vector3 c = mainCam.GetPlacement().Position();
  const Vector3 n = TowardCamera(mainCam, target);
  // Only the height varies here, 2 to 6 units down the world's y axis.
  Launch(c + n * 3 + Vector3{0, RandomRange(-6, -2), 0}, target, targetPos);
}

void WeaponControlFallStones::Attack(engine::SceneObject& mainCam, Vector3 targetPos, engine::SceneObject& target) {
  if (!BeginAttack()) return;
  mCam = &mainCam;
  mTargetPos = targetPos;
  mTarget = &target;
  FireFallingStones();
}

void WeaponControlFallStones::FireFallingStones() {
  std::weak_ptr<WeaponControlBase> self = weak_from_this();
  core::Timer::CallBackOfIntervalTimer(kSpacing, kStones, [self](core::TimerArgs) {
    // The cast holds because the pointer came from this very object; once the control is gone, the
    // remaining ticks do nothing.
    if (auto control = self.lock()) static_cast<WeaponControlFallStones&>(*control).FireFallingStone();
  });
}

void WeaponControlFallStones::FireFallingStone() {
  engine::SceneObject* cam = mCam.Get();
  engine::SceneObject* target = mTarget.Get();
  // Checked per stone, as the camera or planet may vanish between ticks.
  if (!cam || !target || !mWeaponData) return;
  engine::SceneObject* obj = SceneObjectManager::CreateSceneObjectByPool(mWeaponData->TemplateName, nullptr, true);
  if (!obj) return;
  const Vector3 c = cam->GetPlacement().Position();
  const Vector3 planet = target->GetPlacement().Position();
  const Vector3 n = (c - planet).Normalized();
  obj->GetPlacement().SetPosition(c + n * 5 + Scatter(-3, 3));
  obj->GetPlacement().SetParent(target, true);
  // Aims below the surface: a hit at (0, 0, -10) on a planet at the origin gives (0, 0, -5), then
  // up to 3 units off per axis.
  const Vector3 aim = mTargetPos + (planet - mTargetPos).Normalized() * 5 + Scatter(-3, 3);
  if (auto* stone = obj->GetComponent<FallStone>()) {
    stone->Loading(aim, mWeaponData->Clone());
    stone->Fire();
  }
}

// Pair each call with Unload: a second Loading would overwrite the only reference to the first
// beam.
void WeaponControlLaser::Loading(engine::SceneObject& mainCam) {
  if (!mWeaponData) {
    engine::Debug::LogError("WeaponControl: no weapon data for weapon type " +
                            std::to_string(static_cast<int>(mWeaponType)));
    return;
  }
  engine::SceneObject* obj = SceneObjectManager::CreateSceneObjectByPool(mWeaponData->TemplateName, nullptr, true);
  mWeaponObj = obj;
  if (!obj) return;
  obj->GetPlacement().SetParent(&mainCam, false);
  obj->GetPlacement().SetLocalPosition(kBeamPosition);
  if (auto* laser = obj->GetComponent<Laser>()) {
    laser->Loading({}, mWeaponData->Clone());
    laser->Fire();
  }
}

void WeaponControlLaser::Unload() {
  engine::SceneObject* obj = mWeaponObj.Get();
  // Cleared first, so a repeated Unload finds nothing to return to the pool.
  mWeaponObj = nullptr;
  if (!obj) return;
  if (auto* laser = obj->GetComponent<Laser>()) laser->Unload();
  SceneObjectManager::DestroySceneObjectByPool(obj, true);
}

}  // namespace game
