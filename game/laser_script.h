#pragma once
// LaserScript: the laser's beam. Line renderers from a fire point to where the pointer's ray meets the planet, a
// start effect and an end effect of particle systems, a width pulse when the beam switches on and a shrink when
// it switches off. Whenever the beam's end lands on the planet it raises OnCollider with the previous hit point
// ((0, 0, 0) for none) and the new hit, on which the laser pushes the planet.
//
//   off --EnableLaser--> on (growing, then held) --DisableLaserCaller(t)--> switching off (shrinking, aimed by
//   the mouse pointer, for t seconds) --> off
//
// While the beam switches off, EnableLaser does nothing; a press then aims the beam but does not restart it.
//
// Lifetime: routines stop when the object is deactivated (the engine's rule), so a beam parked in the pool
// in the middle of its switch-off would never finish it. Deactivation therefore puts the beam straight into its
// off state (lines hidden at zero width, effects stopped, no last hit): a beam taken from the pool again always
// starts like a new one.
//
// The child objects (lines, fire point, effects) are named in the template by paths below this object, found
// when the component is created; an empty path is the object itself.

#include <boost/describe/class.hpp>
#include <string>
#include <vector>

#include "engine/base/multicast.h"
#include "engine/math/math.h"
#include "engine/math/ray.h"
#include "engine/physics/physics.h"
#include "engine/render/particle_system.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {
class Camera;
class LineRenderer;
struct Touch;
}  // namespace engine

namespace game {

// (last hit point, the new hit).
using LaserColliderEvent = engine::Multicast<engine::Vector3, const engine::RaycastHit&>;

class LaserScript : public engine::Component {
 public:
  static constexpr float kRayLength = 500;
  static constexpr float kGrowWait = 0.025f;
  static constexpr float kUpdateWait = 0.01f;

  // ---- template values ----
  std::vector<std::string> lineRendererPaths;
  std::string firePointPath;
  std::string endVFXPath;    // optional
  std::string psVFXPath;     // optional
  std::string trailVFXPath;  // optional
  float maximumLenght = 100;  // the beam's length along a ray that hits nothing
  float growWidth = 0.5f;
  float growSpeed = 0.1f;
  float shrinkSpeed = 0.1f;
  float disableDelay = 0.5f;  // seconds
  float trailInterval = 0.1f;
  bool trail = false;

  // ---- the beam ----
  bool isEnabled = false;
  std::vector<engine::Ref<engine::LineRenderer>> lineRenderers;
  engine::Ref<engine::SceneObject> firePoint;
  engine::Ref<engine::SceneObject> endPoint;  // the main camera's object, set by the laser
  engine::Ref<engine::SceneObject> endVFX;
  engine::Ref<engine::SceneObject> psVFX;
  engine::Ref<engine::SceneObject> trailVFX;
  engine::Ref<engine::Camera> cam;  // endPoint's camera, taken at the first start
  engine::Ray rayMouse;
  std::vector<engine::Ref<engine::ParticleSystem>> psChilds;
  std::vector<engine::Ref<engine::ParticleSystem>> psEndVFX;
  std::vector<float> lrWidth;  // each line's own width, in line order
  engine::Ref<engine::ParticleSystem> psTrailVFX;
  bool emittingTrail = false;
  bool isStarting = false;
  bool isOver = false;
  engine::EmitParams emitParams;
  engine::Vector3 mLastHitPoint{};
  LaserColliderEvent OnCollider;

  void EnableLaser();
  void UpdateTouchLaser(const engine::Touch& touch);
  void UpdateLaser();  // aims by the mouse pointer
  void DisableLaserCaller(float timer);

  void GrowLaserCaller();
  void ShrinkLaserCaller();
  void HoldLaserCaller();
  void UpdateLaserContinuously();
  void ShootLaser(float duration);

  static void RotateToMouse(engine::SceneObject* obj, engine::Vector3 destination);
  static void AddPSToList(engine::SceneObject& obj, std::vector<engine::Ref<engine::ParticleSystem>>& list,
                          bool addFromObj);
  static void EnablePS(const std::vector<engine::Ref<engine::ParticleSystem>>& list);
  static void DisablePS(const std::vector<engine::Ref<engine::ParticleSystem>>& list);

  engine::Routine GrowLaser(engine::Ref<engine::LineRenderer> line, float originalWidth);
  engine::Routine ShrinkLaser(engine::Ref<engine::LineRenderer> line);
  engine::Routine HoldLaser();
  engine::Routine DisableLaser(float timer);
  engine::Routine UpdateLaserRoutine();
  engine::Routine ShootLaserRoutine(float duration);
  engine::Routine EmitTrail(engine::Vector3 hitPosition);

  BOOST_DESCRIBE_CLASS(LaserScript, (engine::Component),
                       (lineRendererPaths, firePointPath, endVFXPath, psVFXPath, trailVFXPath, maximumLenght,
                        growWidth, growSpeed, shrinkSpeed, disableDelay, trailInterval, trail),
                       (), ())

 protected:
  void OnCreated() override;
  void OnStarted() override;
  void OnDisabled() override;

 private:
  // The body of both aiming calls: `screen` is the pointer's screen position.
  void AimAt(engine::Vector3 screen);
  void SetEnds(int index, engine::Vector3 point);
  engine::SceneObject* Below(const std::string& path) const;
};

}  // namespace game
