#pragma once
// Weapon controls: the launcher of one weapon each. A control decides whether an attack may fire (cooldown),
// places a pooled projectile near the camera and hands it a copy of the weapon's data. Plain objects owned by
// the player controller, which makes one current at a time.

#include <memory>

#include "core/app/game_types.h"
#include "engine/math/math.h"
#include "engine/scene/object.h"
#include "game/game_data.h"

namespace engine {
class SceneObject;
}

namespace game {

class WeaponControlBase : public std::enable_shared_from_this<WeaponControlBase> {
 public:
  explicit WeaponControlBase(WeaponType weaponType, float coolDown = 1);
  virtual ~WeaponControlBase() = default;

  // `mainCam`: the main camera's object; `targetPos`: where the touch hit the planet; `target`: the planet.
  virtual void Attack(engine::SceneObject& mainCam, engine::Vector3 targetPos, engine::SceneObject& target);
  virtual void Loading(engine::SceneObject& mainCam);
  virtual void Unload();

  WeaponType Type() const { return mWeaponType; }
  const WeaponData* Data() const { return mWeaponData.get(); }
  float TimeToCoolDown() const { return mTimeToCoolDown; }
  bool IsOverLoad() const { return mIsOverLoad; }

 protected:
  // The cooldown step: false when the attack is dropped (cooling down, or no data row to fire with);
  // otherwise starts the cooldown timer.
  bool BeginAttack();
  // A projectile of this weapon from the pool, at `position`, under `target` keeping its world place, loaded
  // to fly to `aim`. Null when the template gives nothing.
  engine::SceneObject* Launch(engine::Vector3 position, engine::SceneObject& target, engine::Vector3 aim);

  WeaponType mWeaponType;
  std::shared_ptr<const WeaponData> mWeaponData;  // null when the data has no row for the type
  float mTimeToCoolDown;
  bool mIsOverLoad = false;
};

class WeaponControlFallStone : public WeaponControlBase {
 public:
  explicit WeaponControlFallStone(WeaponType t = WeaponType::FallingStone) : WeaponControlBase(t, 0.5f) {}
  void Attack(engine::SceneObject& mainCam, engine::Vector3 targetPos, engine::SceneObject& target) override;
};

class WeaponControlMissile : public WeaponControlBase {
 public:
  explicit WeaponControlMissile(WeaponType t = WeaponType::Missile) : WeaponControlBase(t, 0.5f) {}
  void Attack(engine::SceneObject& mainCam, engine::Vector3 targetPos, engine::SceneObject& target) override;
};

class WeaponControlMoon : public WeaponControlBase {
 public:
  explicit WeaponControlMoon(WeaponType t = WeaponType::Moon) : WeaponControlBase(t, 1) {}
  void Attack(engine::SceneObject& mainCam, engine::Vector3 targetPos, engine::SceneObject& target) override;
};

// Six stones, 0.5 s apart. A newer shower's stored camera, hit point and planet steer the stones an older one
// still has to throw.
class WeaponControlFallStones : public WeaponControlBase {
 public:
  static constexpr int kStones = 6;
  static constexpr float kSpacing = 0.5f;

  explicit WeaponControlFallStones(WeaponType t = WeaponType::FallingStones) : WeaponControlBase(t, 1) {}
  void Attack(engine::SceneObject& mainCam, engine::Vector3 targetPos, engine::SceneObject& target) override;
  void FireFallingStones();
  void FireFallingStone();

 private:
  engine::Ref<engine::SceneObject> mCam;
  engine::Vector3 mTargetPos{};
  engine::Ref<engine::SceneObject> mTarget;
};

// The laser's beam reads touches itself, so its control never attacks: becoming current puts a pooled beam
// under the camera, 4 units below it; stopping being current unloads the beam and parks it in the pool.
class WeaponControlLaser : public WeaponControlBase {
 public:
  static constexpr engine::Vector3 kBeamPosition{0, -4, 0};  // below the camera, in its own frame

  explicit WeaponControlLaser(WeaponType t = WeaponType::Laser) : WeaponControlBase(t, 1) {}
  void Attack(engine::SceneObject&, engine::Vector3, engine::SceneObject&) override {}
  void Loading(engine::SceneObject& mainCam) override;
  void Unload() override;
  engine::SceneObject* WeaponObj() const { return mWeaponObj.Get(); }

 private:
  engine::Ref<engine::SceneObject> mWeaponObj;
};

}  // namespace game
