#pragma once
// Camera shake: a CameraShaker on the camera's object keeps a list of shake instances, each a smooth noise
// signal with its own strength, speed and fade; every frame it sums their offsets and writes the sum as its
// object's local position and rotation. CameraShakerManager finds shakers by tag; CameraShakePresets makes
// ready-made shakes.

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/math/math.h"
#include "engine/scene/object.h"

namespace game {

enum class CameraShakeState { FadingIn = 0, FadingOut = 1, Sustained = 2, Inactive = 3 };
BOOST_DESCRIBE_ENUM(CameraShakeState, FadingIn, FadingOut, Sustained, Inactive)

class CameraShakeInstance {
 public:
  float Magnitude = 0;
  float Roughness = 0;
  engine::Vector3 PositionInfluence{};
  engine::Vector3 RotationInfluence{};  // degrees
  bool DeleteOnInactive = true;

  // Fades in over `fadeInTime` (when above 0), then fades out by itself over `fadeOutTime`.
  CameraShakeInstance(float magnitude, float roughness, float fadeInTime, float fadeOutTime);
  // Held at full strength (once faded in) until told to fade out.
  CameraShakeInstance(float magnitude, float roughness);

  // Advances the shake by one step of the frame's scaled time and returns its offset.
  engine::Vector3 UpdateShake();
  void StartFadeOut(float fadeOutTime);
  void StartFadeIn(float fadeInTime);

  float ScaleRoughness() const { return roughMod; }
  void SetScaleRoughness(float v) { roughMod = v; }
  float ScaleMagnitude() const { return magnMod; }
  void SetScaleMagnitude(float v) { magnMod = v; }
  float NormalizedFadeTime() const { return currentFadeTime; }

  bool IsShaking() const { return currentFadeTime > 0 || sustain; }
  bool IsFadingOut() const { return !sustain && currentFadeTime > 0; }
  bool IsFadingIn() const { return currentFadeTime < 1 && sustain && fadeInDuration > 0; }
  CameraShakeState CurrentState() const;

  float FadeInDuration() const { return fadeInDuration; }
  float FadeOutDuration() const { return fadeOutDuration; }
  bool Sustain() const { return sustain; }
  float Tick() const { return tick; }

 private:
  float roughMod = 1;
  float magnMod = 1;
  float fadeOutDuration = 0;
  float fadeInDuration = 0;
  bool sustain = false;
  float currentFadeTime = 0;
  float tick = 0;
  engine::Vector3 amt{};
};

using ShakePtr = std::shared_ptr<CameraShakeInstance>;

// Ready-made shakes, each a new instance.
struct CameraShakePresets {
  static ShakePtr Bump();
  static ShakePtr Explosion();
  static ShakePtr Earthquake();
  static ShakePtr BadTrip();
  static ShakePtr HandheldCamera();
  static ShakePtr Vibration();
  static ShakePtr RoughDriving();
};

class CameraShaker : public engine::Component {
 public:
  // Scene values.
  engine::Vector3 DefaultPosInfluence{0.15f, 0.15f, 0.15f};
  engine::Vector3 DefaultRotInfluence{1, 1, 1};
  std::string cameraTag;  // empty: the object's name
  bool isUICamera = false;  // keep the local depth the object had when the shaker was enabled

  ShakePtr Shake(ShakePtr instance);
  ShakePtr ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime);
  ShakePtr ShakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime,
                     engine::Vector3 posInfluence, engine::Vector3 rotInfluence);
  ShakePtr StartShake(float magnitude, float roughness, float fadeInTime);
  ShakePtr StartShake(float magnitude, float roughness, float fadeInTime, engine::Vector3 posInfluence,
                      engine::Vector3 rotInfluence);
  std::vector<ShakePtr> ShakeInstances() const { return cameraShakeInstances; }
  void RemoveAllShaker() { cameraShakeInstances.clear(); }

  float UiZ() const { return UI_Z; }
  engine::Vector3 PosAddShake() const { return posAddShake; }
  engine::Vector3 RotAddShake() const { return rotAddShake; }

  BOOST_DESCRIBE_CLASS(CameraShaker, (engine::Component),
                       (DefaultPosInfluence, DefaultRotInfluence, cameraTag, isUICamera), (), ())

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  engine::Vector3 posAddShake{};
  engine::Vector3 rotAddShake{};
  std::vector<ShakePtr> cameraShakeInstances;
  float UI_Z = 0;
};

// Shakers by tag. Held weakly: a shaker that is gone reads as absent.
class CameraShakerManager {
 public:
  // A tag already present keeps its first shaker; the newcomer is refused with an error line.
  static void AddCameraShaker(const std::string& tag, CameraShaker* shake);
  static void RemoveCameraShaker(const std::string& tag);
  // Removes the tag only while it names `shake`: a refused duplicate going away leaves the first alone.
  static void RemoveCameraShaker(const std::string& tag, const CameraShaker* shake);
  // Null, with an error line, for a tag that is not registered.
  static CameraShaker* GetCameraShaker(const std::string& tag);
  static void ResetForTests() { shakers().clear(); }

 private:
  static std::map<std::string, engine::Ref<CameraShaker>, std::less<>>& shakers();
};

struct CameraUtilities {
  static engine::Vector3 MultiplyVectors(engine::Vector3 v, engine::Vector3 w) { return engine::Scale(v, w); }
  // Smooth-damps each Euler angle toward the target along the shorter way round.
  static engine::Vector3 SmoothDampEuler(engine::Vector3 current, engine::Vector3 target, engine::Vector3& velocity,
                                         float smoothTime);
};

}  // namespace game
