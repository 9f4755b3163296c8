/*
 * Turns noise into camera offsets. Each shake holds a fade level that scales its output, and a
 * position in the noise that moves on with every step. The shaker drops finished shakes, steps the
 * others, and overwrites its object's local pose with the sums. Shakers register under their tag
 * when created and leave the table when destroyed. The damping helpers at the end are separate and
 * keep their state in the caller's velocity.
 */
#include "game/camera_shake.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/base/time.h"
#include "game/play_random.h"

namespace game {

using engine::Vector3;

CameraShakeInstance::CameraShakeInstance(float magnitude, float roughness, float fadeInTime, float fadeOutTime)
    : Magnitude(magnitude), Roughness(roughness), fadeOutDuration(fadeOutTime), fadeInDuration(fadeInTime) {
  // Without a fade-in the shake starts at full level and is already fading out; with one it starts
  // at level 0 and is sustained until the level reaches 1.
  sustain = fadeInTime > 0;
  currentFadeTime = fadeInTime > 0 ? 0.0f : 1.0f;
  tick = static_cast<float>(ShakeStartTick());
}

// The fade level stays 0 here, so the shake gives no offset until StartFadeIn is called, as
// StartShake does at once.
CameraShakeInstance::CameraShakeInstance(float magnitude, float roughness)
    : Magnitude(magnitude), Roughness(roughness), sustain(true) {
  tick = static_cast<float>(ShakeStartTick());
}

Vector3 CameraShakeInstance::UpdateShake() {
  const float dt = engine::Time::DeltaTime();
  // Each axis reads the noise along a different line, so the three do not move in step.
  // Subtracting 0.5 makes a noise value of 0.5 mean no offset.
  amt = Vector3{ShakeNoise(tick, 0) - 0.5f, ShakeNoise(0, tick) - 0.5f, ShakeNoise(tick, tick) - 0.5f};

  // With a fade-in of 0.1 s and steps of 0.02 s the level rises by 0.2 a step. The first step that
  // finds it at 1 or more ends the sustain if a fade-out time is set, and the block below starts
  // fading in that same step. With no fade-out time the shake holds.
  if (fadeInDuration > 0 && sustain) {
    if (currentFadeTime < 1)
      currentFadeTime += dt / fadeInDuration;
    else if (fadeOutDuration > 0)
      sustain = false;
  }
  if (!sustain) {
    // Without a fade-out time the shake ends at once rather than dividing by zero (an infinite or NaN fade
    // level would be written into the camera's pose).
    if (fadeOutDuration > 0)
      currentFadeTime -= dt / fadeOutDuration;
    else
      currentFadeTime = 0;
  }

  // While fading out, the noise also slows with the level: at level 0.5 it advances at half speed.
  tick += sustain ? dt * Roughness * roughMod : dt * Roughness * roughMod * currentFadeTime;
  return amt * (Magnitude * magnMod * currentFadeTime);
}

// Fades from the present level, so level 0.5 with a time of 2 s is gone after 1 s of steps. A time
// of 0 makes the shake inactive at once.
void CameraShakeInstance::StartFadeOut(float fadeOutTime) {
  if (fadeOutTime == 0) currentFadeTime = 0;
  fadeOutDuration = fadeOutTime;
  fadeInDuration = 0;
  sustain = false;
}

void CameraShakeInstance::StartFadeIn(float fadeInTime) {
  if (fadeInTime == 0) currentFadeTime = 1;
  fadeInDuration = fadeInTime;
  // Clearing the fade-out time is what makes the shake hold after fading in; otherwise UpdateShake
  // would end the sustain by itself.
  fadeOutDuration = 0;
  sustain = true;
}

// The order matters: IsShaking is also true during both fades, so it is asked last.
CameraShakeState CameraShakeInstance::CurrentState() const {
  if (IsFadingIn()) return CameraShakeState::FadingIn;
  if (IsFadingOut()) return CameraShakeState::FadingOut;
  if (IsShaking()) return CameraShakeState::Sustained;
  return CameraShakeState::Inactive;
}

// ---- presets ----

namespace {
ShakePtr Preset(float magnitude, float roughness, float fadeIn, float fadeOut, Vector3 pos, Vector3 rot) {
  auto s = std::make_shared<CameraShakeInstance>(magnitude, roughness, fadeIn, fadeOut);
  s->PositionInfluence = pos;
  s->RotationInfluence = rot;
  return s;
}
}  // namespace

ShakePtr CameraShakePresets::Bump() { return Preset(2.5f, 4, 0.1f, 0.75f, {0.15f, 0.15f, 0.15f}, {1, 1, 1}); }
// A fade-in of 0 makes this one hit at full strength and decay from the first step.
ShakePtr CameraShakePresets::Explosion() { return Preset(5, 10, 0, 1.5f, {0.25f, 0.25f, 0.25f}, {4, 1, 1}); }
ShakePtr CameraShakePresets::Earthquake() { return Preset(0.6f, 3.5f, 2, 10, {0.25f, 0.25f, 0.25f}, {1, 1, 4}); }
ShakePtr CameraShakePresets::BadTrip() { return Preset(10, 0.15f, 5, 10, {0, 0, 0.15f}, {2, 1, 4}); }
ShakePtr CameraShakePresets::HandheldCamera() { return Preset(1, 0.25f, 5, 10, {0, 0, 0}, {1, 0.5f, 0.5f}); }
ShakePtr CameraShakePresets::Vibration() { return Preset(0.4f, 20, 2, 2, {0, 0.15f, 0}, {1.25f, 0, 4}); }
ShakePtr CameraShakePresets::RoughDriving() { return Preset(1, 2, 1, 1, {0, 0, 0}, {1, 1, 1}); }

// ---- shaker ----

ShakePtr CameraShaker::Shake(ShakePtr instance) {
  // The list and the caller share the instance, so the caller can later fade out or rescale a
  // running shake.
  cameraShakeInstances.push_back(instance);
  return instance;
}

ShakePtr CameraShaker::ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime) {
  return ShakeOnce(magnitude, roughness, fadeInTime, fadeOutTime, DefaultPosInfluence, DefaultRotInfluence);
}

ShakePtr CameraShaker::ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime,
                                 Vector3 posInfluence, Vector3 rotInfluence) {
  return Shake(Preset(magnitude, roughness, fadeInTime, fadeOutTime, posInfluence, rotInfluence));
}

ShakePtr CameraShaker::StartShake(float magnitude, float roughness, float fadeInTime) {
  return StartShake(magnitude, roughness, fadeInTime, DefaultPosInfluence, DefaultRotInfluence);
}

ShakePtr CameraShaker::StartShake(float magnitude, float roughness, float fadeInTime, Vector3 posInfluence,
                                  Vector3 rotInfluence) {
  auto s = std::make_shared<CameraShakeInstance>(magnitude, roughness);
  s->PositionInfluence = posInfluence;
  s->RotationInfluence = rotInfluence;
  s->StartFadeIn(fadeInTime);
  return Shake(std::move(s));
}

void CameraShaker::OnCreated() {
  // The resolved name is stored in the field, so OnDestroyed removes the same key that was
  // registered here.
  if (cameraTag.empty()) cameraTag = Owner().Name();
  CameraShakerManager::AddCameraShaker(cameraTag, this);
}

// Read before OnFrame starts overwriting the local position, which would lose the original depth.
void CameraShaker::OnEnabled() { UI_Z = GetPlacement().LocalPosition().z; }

void CameraShaker::OnFrame() {
  if (engine::Input::GetKeyDown(engine::Key::E)) Shake(CameraShakePresets::Bump());

  posAddShake = {};
  rotAddShake = {};
  for (std::size_t i = 0; i < cameraShakeInstances.size();) {
    CameraShakeInstance& s = *cameraShakeInstances[i];
    // Taken before the steps, so a shake that runs out in this frame is removed in the next one.
    const CameraShakeState state = s.CurrentState();
    // An inactive shake with DeleteOnInactive off stays in the list without being stepped, and can
    // be started again with StartFadeIn.
    if (state == CameraShakeState::Inactive && s.DeleteOnInactive) {
      cameraShakeInstances.erase(cameraShakeInstances.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (state != CameraShakeState::Inactive) {
      // Each sum takes its own step, so a running shake advances twice a frame; its tuned timings rely on it.
      posAddShake += engine::Scale(s.UpdateShake(), s.PositionInfluence);
      rotAddShake += engine::Scale(s.UpdateShake(), s.RotationInfluence);
    }
    ++i;
  }
  if (isUICamera) posAddShake.z = UI_Z;

  auto& placement = GetPlacement();
  // Written even when no shake runs, which brings the object back to zero offset and rotation. Any
  // lasting camera pose therefore has to come from a parent object.
  placement.SetLocalPosition(posAddShake);
  placement.SetLocalEulerAngles(rotAddShake);
}

void CameraShaker::OnDestroyed() { CameraShakerManager::RemoveCameraShaker(cameraTag, this); }

// ---- manager ----

std::map<std::string, engine::Ref<CameraShaker>, std::less<>>& CameraShakerManager::shakers() {
  static std::map<std::string, engine::Ref<CameraShaker>, std::less<>> table;
  return table;
}

void CameraShakerManager::AddCameraShaker(const std::string& tag, CameraShaker* shake) {
  auto& table = shakers();
  auto it = table.find(tag);
  // An entry whose shaker is gone does not count as a duplicate; the new shaker replaces it.
  if (it != table.end() && it->second) {
    engine::Debug::LogError("有重复的CameraShake tag ：" + tag + " sceneObject :" +
                            (shake ? shake->Owner().Name() : std::string()));
    return;
  }
  table[tag] = engine::Ref<CameraShaker>(shake);
}

void CameraShakerManager::RemoveCameraShaker(const std::string& tag) { shakers().erase(tag); }

void CameraShakerManager::RemoveCameraShaker(const std::string& tag, const CameraShaker* shake) {
  auto& table = shakers();
  auto it = table.find(tag);
  if (it == table.end()) return;
  CameraShaker* registered = it->second.Get();
  // Also clears an entry whose shaker no longer exists, whoever asks.
  if (registered == nullptr || registered == shake) table.erase(it);
}

CameraShaker* CameraShakerManager::GetCameraShaker(const std::string& tag) {
  auto& table = shakers();
  auto it = table.find(tag);
  if (it == table.end() || !it->second) {
    engine::Debug::LogError("未找到GetCameraShake tag：" + tag);
    return nullptr;
  }
  return it->second.Get();
}

// ---- utilities ----

namespace {
// A critically damped spring toward `target`, the usual smoothing of a camera follow.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  // The lower bound keeps the division below from dividing by zero.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // A polynomial approximation of exp(-x), which keeps the spring stable for long frames.
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // No overshoot past the target.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = 0;
  }
  return out;
}
float SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float dt) {
  // From 350 to 10 the difference is -340, which becomes +20, so the angle heads for 370 instead
  // of turning back through 180. The result can therefore lie outside 0 to 360.
  float delta = std::fmod(target - current, 360.0f);
  if (delta > 180) delta -= 360;
  if (delta < -180) delta += 360;
  return SmoothDamp(current, current + delta, velocity, smoothTime, dt);
}
}  // namespace

Vector3 CameraUtilities::SmoothDampEuler(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime) {
  const float dt = engine::Time::DeltaTime();
  return {SmoothDampAngle(current.x, target.x, velocity.x, smoothTime, dt),
          SmoothDampAngle(current.y, target.y, velocity.y, smoothTime, dt),
          SmoothDampAngle(current.z, target.z, velocity.z, smoothTime, dt)};
}

}  // namespace game
