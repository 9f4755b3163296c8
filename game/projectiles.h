#pragma once
// Projectiles: pooled objects made from a weapon's template and launched by its weapon control from near the
// camera toward the planet. They fly by a tween; the planet's contact hook calls Crash, which plays the impact
// (sound, effect, vibration), stops the flight and sends the projectile back to the pool; each kind then shakes
// the main camera with its own strength.
//
// A projectile that misses goes back to the pool when its flight ends, unless it has been fetched by a new
// launch meanwhile, so a miss never leaks an object.

#include <boost/describe/class.hpp>
#include <cstdint>

#include "core/app/game_types.h"
#include "engine/scene/component.h"
#include "engine/math/math.h"
#include "engine/scene/object.h"
#include "game/game_data.h"
#include "ui/anim_system.h"

namespace engine {
class SceneObject;
class TrailRenderer;
}  // namespace engine

namespace game {

class CameraShaker;

class WeaponBase : public engine::Component {
 public:
  WeaponType mWeaponType = WeaponType::FallingStone;  // a template value; nothing reads it

  virtual void Loading(engine::Vector3 target, WeaponData weaponData);
  virtual void Unload() {}
  virtual void Fire() {}
  // The impact at `contactPoint` on `planet`: effect, sound, vibration, back to the pool.
  virtual void Crash(engine::Vector3 contactPoint, engine::SceneObject& planet);
  const WeaponData& GetWeaponData() const { return mWeaponData; }
  engine::Vector3 TargetPos() const { return mTargetPos; }

  BOOST_DESCRIBE_CLASS(WeaponBase, (engine::Component), (mWeaponType), (), ())

 protected:
  // A straight flight of the local position to the target (stone and moon).
  void FlyStraight(float delay, float time);
  // The end callback of a flight starting now: recycles the projectile if it touched nothing, unless a new
  // launch has fetched it meanwhile.
  ui::AnimCallBack FlightEnd();
  void RecycleWhenFlightEnds();
  // The shaker of the main camera's object; null without one.
  static CameraShaker* MainShaker();
  static void ShakeMain(float magnitude);

  engine::Vector3 mTargetPos{};
  WeaponData mWeaponData;
  std::uint64_t flightSerial_ = 0;  // the pool's hand-out this flight belongs to
};

class FallStone : public WeaponBase {
 public:
  void Fire() override;
  void Crash(engine::Vector3 contactPoint, engine::SceneObject& planet) override;
  BOOST_DESCRIBE_CLASS(FallStone, (WeaponBase), (), (), ())
};

class Moon : public WeaponBase {
 public:
  void Fire() override;
  void Crash(engine::Vector3 contactPoint, engine::SceneObject& planet) override;
  BOOST_DESCRIBE_CLASS(Moon, (WeaponBase), (), (), ())
};

class Missile : public WeaponBase {
 public:
  void Fire() override;
  void Crash(engine::Vector3 contactPoint, engine::SceneObject& planet) override;
  engine::TrailRenderer* Trail() const { return mTrailRenderer.Get(); }
  BOOST_DESCRIBE_CLASS(Missile, (WeaponBase), (), (), ())

 protected:
  void OnFrame() override;
  void OnDisabled() override;

 private:
  void EnableTrail();
  void ClearTrail();

  engine::Ref<engine::TrailRenderer> mTrailRenderer;
};

// Shake magnitudes of the three kinds (roughness 10, one second of fade in and out).
inline constexpr float kStoneShake = 1.0f;
inline constexpr float kMoonShake = 2.0f;
inline constexpr float kMissileShake = 0.2f;

}  // namespace game
