#pragma once
// Component: behaviour attached to a scene object. The world calls the callbacks below in a fixed order;
// components run in the order they were added (across all objects).
//
//   creation   OnCreated      when added to an active object (or when its object first becomes active)
//   enable     OnEnabled      after creation, and whenever it becomes active and enabled again
//   start      OnStarted      just before its first per-frame call
//   per frame  OnFrame, then OnLateFrame after every component's OnFrame; OnFixedStep at fixed steps
//   GUI        OnGuiPass      several passes per frame
//   disable    OnDisabled     when disabled, deactivated or destroyed
//   destroy    OnDestroyed    at the end of the frame in which it was destroyed
//   and OnCollisionEntered, OnImageRendered, OnPaused, OnFocused, OnQuitting, OnGizmos.
//
// An exception from a callback is reported through the log and the world goes on with the next component.

#include <boost/describe/class.hpp>
#include <cstdint>
#include <string>

#include "engine/scene/object.h"
#include "engine/scene/routine.h"

namespace engine {

class SceneObject;
class Placement;
class World;
struct Collision;
class RenderTexture;

class Component : public Object {
 public:
  ~Component() override;

  SceneObject& Owner() const { return *owner_; }
  Placement& GetPlacement() const;
  const std::string& Name() const;

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const { return hot_; }

  // Starts a routine on this component; it runs at once up to its first wait. 0 when the object is inactive.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

 protected:
  Component() = default;

  virtual void OnCreated() {}
  virtual void OnEnabled() {}
  virtual void OnStarted() {}
  // The per-frame callbacks' own bodies mark the component as not using them, so the world stops calling
  // them: an override therefore does not call these base versions.
  virtual void OnFrame() { unused_ |= kFrameBit; }
  virtual void OnLateFrame() { unused_ |= kLateBit; }
  virtual void OnFixedStep() { unused_ |= kFixedBit; }
  virtual void OnGuiPass() { unused_ |= kGuiBit; }
  virtual void OnGizmos() {}
  virtual void OnDisabled() {}
  virtual void OnDestroyed() {}
  virtual void OnCollisionEntered(const Collision&) {}
  virtual void OnImageRendered(RenderTexture* /*source*/, RenderTexture* /*destination*/) {}
  virtual void OnPaused(bool /*paused*/) {}
  virtual void OnFocused(bool /*focused*/) {}
  virtual void OnQuitting() {}

 private:
  friend class World;
  friend class SceneObject;
  friend struct EngineCallbacks;  // physics and cameras raise the collision and image callbacks

  SceneObject* owner_ = nullptr;
  World* world_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool hot_ = false;      // created, enabled and active in the hierarchy: the per-frame test
  bool doomed_ = false;   // destruction pending
  static constexpr std::uint8_t kFrameBit = 1, kLateBit = 2, kFixedBit = 4, kGuiBit = 8;
  std::uint8_t unused_ = 0;  // per-frame callbacks this component does not implement
  bool removed_ = false;     // destroyed: leaves the world's lists before it is freed
};

// Components are made by class name: every registered component type names Component as its base.
BOOST_DESCRIBE_STRUCT(Component, (), ())

}  // namespace engine
