#pragma once
// Laser: the held weapon. While a finger that pressed on the scene stays down and moves, the beam (LaserScript,
// on the same object) runs from the weapon to the touched point of the planet, and every move of the beam's end
// pushes the planet along the way it travelled: a groove. The laser reads the touches itself; its weapon control
// only puts it under the camera and takes it away again.
//
// A press that hits something switches the beam on, shakes the camera (a shake held until the release) and
// vibrates once; moves aim the beam and keep the looping "Laser" music on channel 0; sliding off into empty
// space or lifting the finger releases it: the beam switches off after its delay, the shakes go, the music fades
// out, and the handheld gives one more short vibration (a slide) or stops vibrating (a lift).
//
// A weapon switch while the beam is held releases it as a lift does, and so does any other deactivation of the
// laser's object: no sound, shake or vibration outlives the laser.

#include <boost/describe/class.hpp>

#include "engine/math/math.h"
#include "engine/physics/physics.h"
#include "engine/scene/object.h"
#include "game/projectiles.h"

namespace game {

class LaserScript;

class Laser : public WeaponBase {
 public:
  // Pushes are spread along the beam end's way, one per this many units, between one and five per update.
  static constexpr double kPushSpacing = 0.4;
  static constexpr int kMaxPushes = 5;
  static constexpr float kRayLength = 500;
  static constexpr float kMusicFade = 0.5f;

  engine::Ref<LaserScript> laserScript;
  int fingerIndex = -1;

  void Loading(engine::Vector3 target, WeaponData weaponData) override;
  void Unload() override;
  void Fire() override {}

  void TouchControl();
  void MouseControl();
  void OnLaserColliderCallBack(engine::Vector3 lastHitPoint, const engine::RaycastHit& hit);
  // How many pushes a move of the beam's end from `last` to `next` makes (0 for the first contact of a stroke).
  static int PushCount(engine::Vector3 last, engine::Vector3 next);

  BOOST_DESCRIBE_CLASS(Laser, (WeaponBase), (), (), ())

 protected:
  void OnFrame() override;
  void OnDisabled() override;

 private:
  bool InFiringStatus() const;
  // A ray from the main camera through a screen point, at most 500 units.
  static bool Cast(engine::Vector2 screen, engine::RaycastHit& hit);
  void Press();
  // The release of the beam: `lifted` stops vibration, otherwise one short vibration marks the slide off.
  void Release(bool lifted);
  // The shakes, the vibration and the loop music of a hold stop.
  void StopHoldEffects(bool lifted);
};

}  // namespace game
