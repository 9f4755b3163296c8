/*
 * Carries a projectile from launch to recycling: Loading stores the target and weapon data, Fire
 * starts a tween toward that target, and the flight ends in Crash or in the callback built by
 * FlightEnd. Both ends hand the object back to the pool, so a serial taken at launch tells the
 * callback whether its flight still owns the object. The base Crash does the shared impact work,
 * and the overrides add a camera shake of their own strength.
 */
#include "game/projectiles.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/base/time.h"
#include "game/camera_shake.h"
#include "game/game_sounds.h"
#include "resources/scene_object_manager.h"
#include "sdk/vibrate_manager.h"
#include "ui/anim_system.h"

namespace game {

using engine::Vector3;
using res::SceneObjectManager;

// Must run before Fire and Crash: the flights read mTargetPos, and the impact takes its sound and
// effect names from mWeaponData.
void WeaponBase::Loading(Vector3 target, WeaponData weaponData) {
  mTargetPos = target;
  mWeaponData = std::move(weaponData);
}

void WeaponBase::Crash(Vector3 contactPoint, engine::SceneObject& planet) {
  engine::SceneObject& self = Owner();
  // The tween is stopped before the object returns to the pool, so it does not go on moving a
  // recycled projectile.
  ui::AnimSystem::StopAnim(self, false);
  GameSounds::PlaySFX2D(mWeaponData.AudioName);

  // With the planet at the origin and contact at (0, 0, -10), d is (0, 0, 1): the effect sits at
  // (0, 0, -12), two units off the surface, with its up axis along (0, 0, -1), away from the
  // planet.
  const Vector3 d = (planet.GetPlacement().Position() - contactPoint).Normalized();  // into the planet
  if (engine::SceneObject* vfx = SceneObjectManager::CreateSceneObjectByPool(mWeaponData.TemplateVfxName, &planet, true)) {
    auto& place = vfx->GetPlacement();
    place.SetPosition(contactPoint - d * 2);
    place.SetRotation(engine::Quaternion::FromToRotation(Vector3::Up(), -d));
  }
  sdk::VibrateManager::VibrateOneShot();
  SceneObjectManager::DestroySceneObjectByPool(&self, true);
}

ui::AnimCallBack WeaponBase::FlightEnd() {
  // If this flight holds serial 7 and the object is later handed out as 8, a late callback still
  // carries 7 and leaves the new launch alone.
  flightSerial_ = SceneObjectManager::HandOutSerial(Owner().InstanceId());
  ui::AnimCallBack done;
  done.Add(engine::HandlerId{this, engine::FunctionKeyOf<&WeaponBase::RecycleWhenFlightEnds>()},
           [this](const ui::AnimParameter&) { RecycleWhenFlightEnds(); }, Life());
  return done;
}

void WeaponBase::FlyStraight(float delay, float time) {
  ui::AnimSystem::Move(Owner(), std::nullopt, mTargetPos, delay, time, true, ui::InterpType::Linear, false,
                       ui::RepeatType::Once, -1, nullptr, FlightEnd());
}

void WeaponBase::RecycleWhenFlightEnds() {
  SceneObjectManager::RecycleIfStillHandedOut(engine::Ref<engine::SceneObject>(&Owner()), flightSerial_, true);
}

CameraShaker* WeaponBase::MainShaker() {
  engine::Camera* cam = engine::Camera::Main();
  return cam ? cam->Owner().GetComponent<CameraShaker>() : nullptr;
}

void WeaponBase::ShakeMain(float magnitude) {
  if (CameraShaker* shaker = MainShaker()) shaker->ShakeOnce(magnitude, 10, 1, 1);
}

// ---- the three flying kinds ----

void FallStone::Fire() { FlyStraight(0.5f, 4); }

// The shake comes after the object has gone back to the pool; ShakeMain is static and uses the
// camera's shaker, so it needs nothing from this projectile.
void FallStone::Crash(Vector3 contactPoint, engine::SceneObject& planet) {
  WeaponBase::Crash(contactPoint, planet);
  ShakeMain(kStoneShake);
}

void Moon::Fire() { FlyStraight(0.5f, 4); }

void Moon::Crash(Vector3 contactPoint, engine::SceneObject& planet) {
  WeaponBase::Crash(contactPoint, planet);
  ShakeMain(kMoonShake);
}

void Missile::Fire() {
  engine::SceneObject& self = Owner();
  // The tween system draws the curve's control point at random from the radii.
  ui::AnimSystem::BezierMove(self, self.GetPlacement().LocalPosition(), mTargetPos, 4, {10, 50}, ui::RepeatType::Once,
                             -1, 0, ui::InterpType::Linear, true, ui::PathType::Bezier2, FlightEnd());
  EnableTrail();
  // The missile starts with its nose straight up; OnFrame then swings it toward the target while
  // the tween moves it.
  self.GetPlacement().SetRotation(engine::Quaternion::LookRotation(Vector3::Up(), Vector3::Forward()));
}

void Missile::OnFrame() {
  auto& place = GetPlacement();
  const Vector3 f = place.Forward();
  const Vector3 d = (mTargetPos - place.Position()).Normalized();
  // At 60 frames a second t is about 0.033, so each frame closes a thirtieth of the gap between
  // the heading and the target direction. The clamp stops frames longer than half a second from
  // overshooting.
  const float t = std::clamp(2 * engine::Time::DeltaTime(), 0.0f, 1.0f);
  const Vector3 next = f + (d - f) * t;
  // A blend of opposite directions at t = 0.5 is zero and gives no heading, so the old rotation
  // stays for that frame.
  if (next.SqrMagnitude() > 1e-12f) place.SetRotation(engine::Quaternion::LookRotation(next));
}

void Missile::OnDisabled() { ClearTrail(); }

void Missile::Crash(Vector3 contactPoint, engine::SceneObject& planet) {
  WeaponBase::Crash(contactPoint, planet);
  ShakeMain(kMissileShake);
}

}  // namespace game
