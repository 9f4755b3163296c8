/*
 * Turns touches into a held beam that dents the mesh it strikes. Loading connects the weapon to
 * the beam script on its own object and to the main camera. Each frame then passes touches to the
 * beam, and the beam's collider callback returns here to be turned into pushes on the struck
 * deformer. The finger holding the beam is kept in fingerIndex, with -1 for none, and every way of
 * ending a touch hold resets it and stops the effects.
 */
#include "game/laser.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/audio_play_manager.h"
#include "core/app/application_status_manager.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "game/camera_shake.h"
#include "game/laser_script.h"
#include "game/mesh_deformer.h"
#include "sdk/vibrate_manager.h"

namespace game {

using engine::Vector3;

namespace {
constexpr const char* kLaserMusic = "Laser";
constexpr int kMusicChannel = 0;
}  // namespace

void Laser::Loading(Vector3 target, WeaponData weaponData) {
  WeaponBase::Loading(target, std::move(weaponData));
  // Without a LaserScript on the object the reference stays empty, and touch handling returns at
  // once.
  laserScript = Owner().GetComponent<LaserScript>();
  if (LaserScript* beam = laserScript.Get()) {
    engine::Camera* main = engine::Camera::Main();
    beam->endPoint = main ? &main->Owner() : nullptr;
    beam->OnCollider.Add<&Laser::OnLaserColliderCallBack>(this, Life());
  }
}

void Laser::Unload() {
  // This has to come before laserScript is cleared, because Release needs it to switch the beam
  // off.
  if (fingerIndex != -1) Release(true);  // a weapon switch while the beam is held
  mTargetPos = {};
  mWeaponData = WeaponData{};
  if (LaserScript* beam = laserScript.Get()) {
    beam->endPoint = nullptr;
    beam->OnCollider.Clear();
  }
  laserScript = nullptr;
}

void Laser::OnFrame() { TouchControl(); }

bool Laser::InFiringStatus() const {
  const std::string& status = core::ApplicationStatusManager::s_currentAppStatusName;
  // The status is matched by its name as text, so renaming either status without changing this
  // line would stop the laser from firing.
  return status == "HomeStatus" || status == "PlayStatus";
}

bool Laser::Cast(engine::Vector2 screen, engine::RaycastHit& hit) {
  engine::Camera* main = engine::Camera::Main();
  // With no main camera this counts as a miss: a new touch starts nothing, and a moving held
  // finger is treated as having slid off.
  return main && engine::Physics::Raycast(main->ScreenPointToRay({screen.x, screen.y, 0}), hit, kRayLength);
}

void Laser::Press() {
  if (engine::Camera* main = engine::Camera::Main())
    if (auto* shaker = main->Owner().GetComponent<CameraShaker>()) shaker->StartShake(0.4f, 2, 1);
  sdk::VibrateManager::VibrateOneShot();
}

void Laser::Release(bool lifted) {
  // Once this is -1 the finger's further moves match nothing, so it must be lifted and put down
  // again to fire.
  fingerIndex = -1;
  if (LaserScript* beam = laserScript.Get()) beam->DisableLaserCaller(beam->disableDelay);
  StopHoldEffects(lifted);
}

void Laser::OnDisabled() {
  // Taken away while held (the beam switches itself off with its object): nothing of the hold may go on.
  if (fingerIndex == -1) return;
  fingerIndex = -1;
  StopHoldEffects(true);
}

void Laser::StopHoldEffects(bool lifted) {
  if (engine::Camera* main = engine::Camera::Main())
    if (auto* shaker = main->Owner().GetComponent<CameraShaker>()) shaker->RemoveAllShaker();
  // A lifted finger ends the vibration, while sliding off the target gives one more pulse.
  if (lifted)
    sdk::VibrateManager::StopVibrate();
  else
    sdk::VibrateManager::VibrateOneShot();
  audio::AudioPlayManager::StopMusic2D(kMusicChannel, kMusicFade);
}

void Laser::TouchControl() {
  LaserScript* beam = laserScript.Get();
  if (!beam || !InFiringStatus()) return;
  if (engine::Input::TouchCount() == 0) return;
  for (int i = 0; i < engine::Input::TouchCount(); ++i) {
    const engine::Touch touch = engine::Input::GetTouch(i);
    engine::RaycastHit hit;
    // A touch that begins in empty space never owns the beam, even if it later moves onto an
    // object. A second finger that begins on an object takes the beam over, and the first one's
    // moves and end are then ignored.
    if (touch.phase == engine::TouchPhase::Began && Cast(touch.position, hit)) {
      beam->EnableLaser();
      fingerIndex = touch.fingerId;
      beam->UpdateTouchLaser(touch);
      Press();
    }
    if (touch.fingerId == fingerIndex && touch.phase == engine::TouchPhase::Moved) {
      if (Cast(touch.position, hit)) {
        beam->UpdateTouchLaser(touch);
        // The music is requested on moves that still hit, not on the press, so a finger held still
        // does not start it.
        audio::AudioPlayManager::PlayMusic2D(kLaserMusic, kMusicChannel, 1, true, kMusicFade, 0, "", 1);
      } else {
        Release(false);  // slid off into empty space
      }
    }
    if (touch.phase == engine::TouchPhase::Ended && touch.fingerId == fingerIndex) Release(true);
  }
}

void Laser::MouseControl() {
  LaserScript* beam = laserScript.Get();
  if (!beam || !InFiringStatus()) return;
  const engine::Vector3 mouse = engine::Input::MousePosition();
  engine::RaycastHit hit;
  if (engine::Input::GetMouseButtonDown(0) && Cast({mouse.x, mouse.y}, hit)) {
    beam->EnableLaser();
    Press();
  }
  auto release = [&] {
    beam->DisableLaserCaller(beam->disableDelay);
    if (engine::Camera* main = engine::Camera::Main())
      if (auto* shaker = main->Owner().GetComponent<CameraShaker>()) shaker->RemoveAllShaker();
    audio::AudioPlayManager::StopMusic2D(kMusicChannel, kMusicFade);
  };
  if (engine::Input::GetMouseButton(0)) {
    if (Cast({mouse.x, mouse.y}, hit)) {
      beam->UpdateLaser();
      audio::AudioPlayManager::PlayMusic2D(kLaserMusic, kMusicChannel, 1, true, kMusicFade, 0, "", 1);
    } else {
      release();
    }
  }
  if (engine::Input::GetMouseButtonUp(0)) release();
}

// Gives one push per full kPushSpacing travelled, at least 1 and at most kMaxPushes: 3.7 spacings
// give 3, and 0.4 truncates to 0 and is raised to 1. A zero last point means there is no previous
// hit, and only then is the result 0.
int Laser::PushCount(Vector3 last, Vector3 next) {
  if (last == Vector3{}) return 0;
  const double steps = static_cast<double>((next - last).Magnitude()) / kPushSpacing;
  return std::clamp(static_cast<int>(std::trunc(steps)), 1, kMaxPushes);
}

void Laser::OnLaserColliderCallBack(Vector3 lastHitPoint, const engine::RaycastHit& hit) {
  const int n = PushCount(lastHitPoint, hit.point);
  if (n == 0) return;
  engine::SceneObject* struck = hit.Object();
  auto* deformer = struck ? struck->GetComponent<BaseMeshDeformer>() : nullptr;
  if (!deformer) return;
  for (int i = 1; i <= n; ++i) {
    // The fractions run from 1/n to 1, so n = 4 gives 0.25, 0.5, 0.75 and 1. The last hit point
    // itself is left out and the new one is included. Slerp bends the path round the origin
    // instead of cutting a straight chord.
    const Vector3 p = engine::Slerp(lastHitPoint, hit.point, (1.0f / static_cast<float>(n)) * static_cast<float>(i));
    // The negated normal pushes into the surface. Every step uses the normal of the newest hit.
    deformer->AddDeformingForce(p, mWeaponData.DepthOfBoom, -hit.normal, mWeaponData.RangeOfBoom);
  }
}

}  // namespace game
