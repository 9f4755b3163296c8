#pragma once
// PlayerController, on the camera rig (the main camera's own object): turns touches into weapon attacks and
// view rotation, keeps the five weapon controls and switches between them, and moves the rig when the game goes
// home, into play or through a planet jump. The camera's parent is the pivot a drag turns.

#include <boost/describe/class.hpp>
#include <memory>

#include "core/events/global_event.h"
#include "engine/scene/component.h"
#include "engine/math/math.h"
#include "engine/scene/object.h"
#include "ui/anim_ease.h"

namespace engine {
class Camera;
class SceneObject;
struct Touch;
}  // namespace engine

namespace game {

class WeaponControlBase;
class CameraShaker;

class PlayerController : public engine::Component {
 public:
  float xRotSpd = 0.2f;  // degrees about the pivot's up axis per pixel of horizontal drag
  float yRotSpd = 0.2f;  // degrees about the pivot's right axis per pixel of vertical drag

  // Rig targets (local positions below the pivot) and their move times.
  static constexpr engine::Vector3 kHomePosition{0, 25, -40};
  static constexpr engine::Vector3 kPlayPosition{0, 0, -70};
  static constexpr engine::Vector3 kJumpPosition{0, 100, -500};

  void SelectWeaponCallBack(core::EventArgs args);
  void GoHomeStatusCallBack(core::EventArgs args);
  void GoPlayStatusCallBack(core::EventArgs args);
  void StartJumpCallBack(core::EventArgs args);
  void ArriveTargetPlanetCallBack(core::EventArgs args);

  void TouchControl();
  void MouseControl();
  void SelectDifferentWeapon();
  void DoAttack(engine::Vector3 targetPos);

  int FingerIndex() const { return fingerIndex; }
  const std::shared_ptr<WeaponControlBase>& Control(int weaponType) const;

  BOOST_DESCRIBE_CLASS(PlayerController, (engine::Component), (xRotSpd, yRotSpd), (), ())

 protected:
  void OnStarted() override;
  void OnFrame() override;

 private:
  bool InFiringStatus() const;
  // The pivot turns about its own up axis by d.x and its own right axis by -d.y (pixels).
  void RotateView(engine::Vector2 d);
  // Casts from the main camera through a screen point; the hit object and point when something is there.
  bool Pick(engine::Vector3 screen, engine::SceneObject*& object, engine::Vector3& point) const;
  void Select(const std::shared_ptr<WeaponControlBase>& control);
  CameraShaker* Shaker() const;
  void MoveRig(engine::Vector3 target, float time, ui::InterpType interp, bool enableShakerAtEnd);

  engine::Ref<engine::Camera> mMainCamera;
  engine::Ref<engine::SceneObject> mCamOrigin;
  engine::Vector3 lastFrameTouchPos{};
  engine::Vector3 curFrameTouchPos{};
  bool angleOfViewControlMask = false;
  std::shared_ptr<WeaponControlBase> mNorWeaponControlFallStone;
  std::shared_ptr<WeaponControlBase> mNorWeaponControlFallStones;
  std::shared_ptr<WeaponControlBase> mNorWeaponControlMissile;
  std::shared_ptr<WeaponControlBase> mNorWeaponControlMoon;
  std::shared_ptr<WeaponControlBase> mNorWeaponControlLaser;
  int fingerIndex = -1;
};

}  // namespace game
