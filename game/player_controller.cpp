/*
 * Turns touches into attacks and view turns, and moves the camera rig on status and jump events.
 * At start it makes one control per weapon, finds the camera and its pivot and subscribes to the
 * event bus. Weapon events then replace the current control, which is kept in AppConfigManager and
 * read again at each attack. A touch that begins on an object is reserved as the firing finger,
 * while other fingers turn the pivot. Rig moves also govern the camera shaker, which is switched
 * on by the completion of a move that asks for it.
 */
#include "game/player_controller.h"

#include <stdexcept>
#include <string>

#include "core/app/application_status_manager.h"
#include "core/events/event_keys.h"
#include "core/app/game_types.h"
#include "engine/render/camera.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_object.h"
#include "game/app_config_manager.h"
#include "game/camera_shake.h"
#include "game/planet_controller.h"
#include "game/weapon_controls.h"
#include "ui/anim_system.h"

namespace game {

using core::EnumLogicMsg;
using engine::Vector3;

namespace {
// The statuses in which touches fire and turn the view.
constexpr const char* kHomeStatus = "HomeStatus";
constexpr const char* kPlayStatus = "PlayStatus";
}  // namespace

void PlayerController::OnStarted() {
  mNorWeaponControlFallStone = std::make_shared<WeaponControlFallStone>(WeaponType::FallingStone);
  // The camera is not looked up yet, so this default is set without the Loading call that Select
  // makes.
  AppConfigManager::SetCurSelectWeaponControl(mNorWeaponControlFallStone);
  mNorWeaponControlFallStones = std::make_shared<WeaponControlFallStones>(WeaponType::FallingStones);
  mNorWeaponControlMissile = std::make_shared<WeaponControlMissile>(WeaponType::Missile);
  mNorWeaponControlMoon = std::make_shared<WeaponControlMoon>(WeaponType::Moon);
  mNorWeaponControlLaser = std::make_shared<WeaponControlLaser>(WeaponType::Laser);

  mMainCamera = engine::Camera::Main();
  // The camera's parent is what gets turned, so the camera swings round the pivot instead of
  // spinning in place.
  if (engine::Camera* cam = mMainCamera.Get()) mCamOrigin = cam->GetPlacement().Parent();
  if (CameraShaker* shaker = Shaker()) shaker->SetEnabled(false);

  // Bound weakly: once the rig is gone these are never called.
  using core::GlobalEvent;
  using core::Handler;
  GlobalEvent::AddEvent(EnumLogicMsg::SelectWeapon, Handler<&PlayerController::SelectWeaponCallBack>(this));
  GlobalEvent::AddEvent(EnumLogicMsg::GoPlayStatus, Handler<&PlayerController::GoPlayStatusCallBack>(this));
  GlobalEvent::AddEvent(EnumLogicMsg::GoHomeStatus, Handler<&PlayerController::GoHomeStatusCallBack>(this));
  GlobalEvent::AddEvent(EnumLogicMsg::StartJump, Handler<&PlayerController::StartJumpCallBack>(this));
  GlobalEvent::AddEvent(EnumLogicMsg::ArriveTargetPlanet,
                        Handler<&PlayerController::ArriveTargetPlanetCallBack>(this));
}

void PlayerController::OnFrame() { TouchControl(); }

const std::shared_ptr<WeaponControlBase>& PlayerController::Control(int weaponType) const {
  switch (static_cast<WeaponType>(weaponType)) {
    case WeaponType::FallingStone: return mNorWeaponControlFallStone;
    case WeaponType::Missile: return mNorWeaponControlMissile;
    case WeaponType::Moon: return mNorWeaponControlMoon;
    case WeaponType::Laser: return mNorWeaponControlLaser;
    case WeaponType::FallingStones: return mNorWeaponControlFallStones;
  }
  throw std::out_of_range("weaponType: " + std::to_string(weaponType));
}

void PlayerController::Select(const std::shared_ptr<WeaponControlBase>& control) {
  // The control becomes current even without a camera; only its Loading call is skipped then.
  AppConfigManager::SetCurSelectWeaponControl(control);
  if (engine::Camera* cam = mMainCamera.Get())
    if (control) control->Loading(cam->Owner());
}

void PlayerController::SelectWeaponCallBack(core::EventArgs args) {
  if (args.empty()) throw std::out_of_range("weaponType: no argument");
  // The enum and a plain int are both accepted; another payload type leaves -1 for Control to
  // judge.
  int type = -1;
  if (const auto* w = args[0].TryGet<WeaponType>())
    type = static_cast<int>(*w);
  else if (const auto* i = args[0].TryGet<int>())
    type = *i;
  Select(Control(type));  // throws for a value outside the five weapons; the current control stays
}

bool PlayerController::InFiringStatus() const {
  const std::string& status = core::ApplicationStatusManager::s_currentAppStatusName;
  return status == kHomeStatus || status == kPlayStatus;
}

// `object` and `point` may be used only when this returns true; a hit without an object counts as
// a miss.
bool PlayerController::Pick(Vector3 screen, engine::SceneObject*& object, Vector3& point) const {
  engine::Camera* cam = mMainCamera.Get();
  if (!cam) return false;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(cam->ScreenPointToRay(screen), hit)) return false;
  object = hit.Object();
  point = hit.point;
  return object != nullptr;
}

void PlayerController::RotateView(engine::Vector2 d) {
  engine::SceneObject* pivot = mCamOrigin.Get();
  if (!pivot) return;
  auto& place = pivot->GetPlacement();
  // Both products turn about the pivot's own axes, and the second reads the rotation the first has
  // just stored: yaw, then pitch about the yawed right axis. Swapping them would give a different
  // view.
  place.SetRotation(place.Rotation() * engine::Quaternion::AngleAxis(d.x * xRotSpd, Vector3::Up()));
  place.SetRotation(place.Rotation() * engine::Quaternion::AngleAxis(-(d.y * yRotSpd), Vector3::Right()));
}

void PlayerController::TouchControl() {
  if (!InFiringStatus()) return;
  if (engine::Input::TouchCount() == 0) return;
  for (int i = 0; i < engine::Input::TouchCount(); ++i) {
    const engine::Touch touch = engine::Input::GetTouch(i);
    if (touch.phase == engine::TouchPhase::Began) {
      engine::SceneObject* object = nullptr;
      Vector3 point{};
      if (Pick({touch.position.x, touch.position.y, 0}, object, point)) {
        // Any hit object claims the finger, though only the planet is attacked. If finger 0 lands
        // on the planet and finger 1 on empty space, fingerIndex stays 0, so dragging 1 turns the
        // view and dragging 0 does not.
        fingerIndex = touch.fingerId;
        if (object->CompareTag("Planet")) DoAttack(point);
      }
    }
    if (touch.phase == engine::TouchPhase::Moved && touch.fingerId != fingerIndex) RotateView(touch.deltaPosition);
    if (touch.phase == engine::TouchPhase::Ended && touch.fingerId == fingerIndex) fingerIndex = -1;
  }
}

void PlayerController::MouseControl() {
  if (!InFiringStatus()) return;
  if (engine::Input::GetMouseButtonDown(0)) {
    engine::SceneObject* object = nullptr;
    Vector3 point{};
    if (Pick(engine::Input::MousePosition(), object, point)) {
      // Stays set until the release, so holding a press that began on an object does not turn the
      // view.
      angleOfViewControlMask = true;
      if (object->CompareTag("Planet")) DoAttack(point);
      return;
    }
  }
  if (engine::Input::GetMouseButton(0)) {
    if (angleOfViewControlMask) return;
    // The zero vector stands for no previous position, so the first frame of a drag only records
    // one. With (100, 100) recorded and the pointer now at (112, 95), the view turns by (12, -5).
    if (!(lastFrameTouchPos == Vector3{})) {
      curFrameTouchPos = engine::Input::MousePosition();
      const Vector3 d = curFrameTouchPos - lastFrameTouchPos;
      RotateView({d.x, d.y});
    }
    lastFrameTouchPos = engine::Input::MousePosition();
  }
  if (engine::Input::GetMouseButtonUp(0)) {
    // Without this reset the next drag would begin with a jump from the place where the last one
    // ended.
    angleOfViewControlMask = false;
    curFrameTouchPos = {};
    lastFrameTouchPos = {};
  }
}

void PlayerController::SelectDifferentWeapon() {
  using engine::Input;
  using engine::Key;
  // Null means no key was pressed, and the selection stays. With several keys pressed in one
  // frame, the first in this chain wins.
  const std::shared_ptr<WeaponControlBase>* pick = nullptr;
  if (Input::GetKeyDown(Key::F1))
    pick = &mNorWeaponControlFallStone;
  else if (Input::GetKeyDown(Key::F2))
    pick = &mNorWeaponControlMissile;
  else if (Input::GetKeyDown(Key::F3))
    pick = &mNorWeaponControlLaser;
  else if (Input::GetKeyDown(Key::F4))
    pick = &mNorWeaponControlMoon;
  else if (Input::GetKeyDown(Key::F5))
    pick = &mNorWeaponControlFallStones;
  if (pick) Select(*pick);
}

void PlayerController::DoAttack(Vector3 targetPos) {
  const auto& control = AppConfigManager::CurSelectWeaponControl();
  engine::Camera* cam = mMainCamera.Get();
  // The PlanetController must sit on the same object as this component; without it, or without a
  // control, camera or planet, the attack is silently dropped.
  auto* planets = Owner().GetComponent<PlanetController>();
  engine::SceneObject* planet = planets ? planets->CurPlanet() : nullptr;
  if (!control || !cam || !planet) return;
  control->Attack(cam->Owner(), targetPos, *planet);
}

// ---- rig moves ----

CameraShaker* PlayerController::Shaker() const { return Owner().GetComponent<CameraShaker>(); }

void PlayerController::MoveRig(Vector3 target, float time, ui::InterpType interp, bool enableShakerAtEnd) {
  // Stays empty unless the shaker is wanted at the end. The address of kPlayPosition below is just
  // part of the handler's id; the destination comes from `target`.
  ui::AnimCallBack done;
  if (enableShakerAtEnd) {
    // Held weakly, like the bus handlers: a move that ends after the rig is gone does nothing.
    done.Add(engine::HandlerId{this, &kPlayPosition}, [this](const ui::AnimParameter&) {
      if (CameraShaker* shaker = Shaker()) shaker->SetEnabled(true);
    }, Life());
  }
  ui::AnimSystem::Move(Owner(), std::nullopt, target, 0, time, true, interp, false,
                       ui::RepeatType::Once, -1, nullptr, std::move(done));
}

void PlayerController::GoHomeStatusCallBack(core::EventArgs) {
  // The shaker stays off at home, since the move that follows does not enable it.
  if (CameraShaker* shaker = Shaker()) shaker->SetEnabled(false);
  MoveRig(kHomePosition, 1, ui::InterpType::OutQuart, false);
}

void PlayerController::GoPlayStatusCallBack(core::EventArgs) {
  MoveRig(kPlayPosition, 1, ui::InterpType::OutQuart, true);
}

void PlayerController::StartJumpCallBack(core::EventArgs) {
  if (CameraShaker* shaker = Shaker()) shaker->SetEnabled(false);
  MoveRig(kJumpPosition, 1, ui::InterpType::Linear, true);
}

void PlayerController::ArriveTargetPlanetCallBack(core::EventArgs) {
  // The jump's own move may have enabled the shaker when it ended, so it is switched off again for
  // the 5 second approach.
  if (CameraShaker* shaker = Shaker()) shaker->SetEnabled(false);
  MoveRig(kPlayPosition, 5, ui::InterpType::Linear, true);
}

}  // namespace game
