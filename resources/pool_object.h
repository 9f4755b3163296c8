#pragma once
// PoolObject: the optional component through which pooled instances hear about pool events, and the small
// pooled helpers built on it.
//
// Hooks, in slot order: OnCreate (once, when the pool makes the instance), OnFetch (each hand-out), OnRecycle
// (each recycle), OnObjectDestroy (before the pool destroys it).

#include <boost/describe/class.hpp>

#include "core/events/global_event.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"

namespace res {

class PoolObject : public engine::Component {
 public:
  bool SetActive = true;  // a designer's value; the pool does not read it

  virtual void OnCreate() {}
  virtual void OnFetch() {}
  virtual void OnRecycle() {}
  virtual void OnObjectDestroy() {}

  BOOST_DESCRIBE_CLASS(PoolObject, (engine::Component), (SetActive), (), ())
};

// A pooled effect whose detail children follow the render level: child 2 shows above level 1, child 3 above 2.
class ParticleLODService : public PoolObject {
 public:
  engine::Ref<engine::SceneObject> m_LOD_1;
  engine::Ref<engine::SceneObject> m_LOD_2;
  engine::Ref<engine::SceneObject> m_LOD_3;

  void ResetLOD(int LOD);
  void ReceviceUpdateLOD(core::EventArgs objs);
  void OnCreate() override;
  void OnObjectDestroy() override;

  BOOST_DESCRIBE_CLASS(ParticleLODService, (PoolObject), (), (), ())

 private:
  bool registered_ = false;
};

// Recycles its own object 8 seconds after each enabling. A timer whose object was recycled and handed to a new
// owner meanwhile does nothing: only the hand-out it was started for can be ended by it.
class TimeToRecycleSelf : public engine::Component {
 public:
  static constexpr float kDelay = 8.0f;
  BOOST_DESCRIBE_CLASS(TimeToRecycleSelf, (engine::Component), (), (), ())

 protected:
  void OnEnabled() override;
};

// Plays a particle system (with its children's) while the object is enabled and stops it when it is disabled,
// so a pooled effect starts over on every fetch and falls silent when it is parked.
class EffectTool_Stop : public engine::Component {
 public:
  engine::Ref<engine::ParticleSystem> particle;  // set by code, or found on creation
  BOOST_DESCRIBE_CLASS(EffectTool_Stop, (engine::Component), (), (), ())

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
};

}  // namespace res
