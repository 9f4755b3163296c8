#pragma once
// SceneBehaviourRuntime: the one persistent component that hands the engine's frame callbacks to plain
// callback fields, for code that is not a component (HTTP helpers, table downloads, asset loads). Such code
// also starts its frame-stepped routines on this component: it is their host.
//
// Every callback runs only when it is set, and unguarded: an exception ends that callback for the frame
// (the engine reports it and goes on with the next component).

#include <boost/describe/class.hpp>

#include "core/app/singleton.h"
#include "engine/base/multicast.h"

namespace core {

class SceneBehaviourRuntime : public SceneSingleton<SceneBehaviourRuntime> {
 public:
  // Callback fields, in declaration order; all none at first.
  engine::CallBack OnUpdate;
  engine::CallBackOf<float> OnUpdateExpend;  // gets the scaled frame time in seconds
  engine::CallBack OnFixedUpdate;
  engine::CallBack OnLateUpdate;
  engine::CallBack OnGUIUpdate;
  engine::CallBack OnDrawGizmosUpdate;
  engine::CallBack OnApplicationExit;

  BOOST_DESCRIBE_CLASS(SceneBehaviourRuntime, (SceneSingleton<SceneBehaviourRuntime>), (), (), ())

 protected:
  void Init() override;
  void OnFrame() override;
  void OnFixedStep() override;
  void OnLateFrame() override;
  void OnGuiPass() override;
  void OnGizmos() override;
  void OnQuitting() override;
};

}  // namespace core
