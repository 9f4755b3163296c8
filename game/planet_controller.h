#pragma once
// On the camera rig: PlanetController puts the current planet at the world origin and swaps it during a jump;
// DrawOn3D tells the planet's material where the last pointer press hit, for the shader's marker.

#include <boost/describe/class.hpp>

#include "core/app/game_types.h"
#include "core/events/global_event.h"
#include "engine/scene/component.h"
#include "engine/math/math.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {
class Camera;
class MeshRenderer;
class SceneObject;
}  // namespace engine

namespace game {

class PlanetController : public engine::Component {
 public:
  // The planet last spawned. After a jump has started it still names the parked one until the next spawn.
  engine::SceneObject* CurPlanet() const { return curPlanet_.Get(); }

  void StartJumpCallBack(core::EventArgs args);
  void ArriveTargetPlanetCallBack(core::EventArgs args);
  // args[0]: a PlanetType. No event is bound to it.
  void ChangePlanetCallBack(core::EventArgs args);

  BOOST_DESCRIBE_CLASS(PlanetController, (engine::Component), (), (), ())

 protected:
  void OnStarted() override;

 private:
  // The planet of `type` from the pool (or new) at the origin. A type without a data row spawns nothing
  // and logs an error.
  void Spawn(core::PlanetType type);

  engine::Ref<engine::SceneObject> curPlanet_;
};

class DrawOn3D : public engine::Component {
 public:
  static int CircleCenterPoint();  // the property id of "_CircleCenterPoint"

  // The renderer of the first active object tagged "Planet".
  void SetPlanetMR();
  engine::MeshRenderer* PlanetMR() const { return planetMR_.Get(); }

  BOOST_DESCRIBE_CLASS(DrawOn3D, (engine::Component), (), (), ())

 protected:
  void OnStarted() override;
  void OnFrame() override;

 private:
  engine::Routine CorDrawMat(engine::Vector3 point);

  engine::Ref<engine::MeshRenderer> planetMR_;
  engine::Ref<engine::Camera> cam_;
};

}  // namespace game
