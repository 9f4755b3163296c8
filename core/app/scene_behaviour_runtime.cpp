/*
 * Forwards each engine hook to the callback field of the same phase and keeps the owning object
 * across scene loads.
 */
#include "core/app/scene_behaviour_runtime.h"

#include "engine/base/time.h"

namespace core {

void SceneBehaviourRuntime::Init() { Owner().MarkSurviveSceneLoads(); }

void SceneBehaviourRuntime::OnFrame() {
  if (OnUpdate) OnUpdate();
  // Runs after the plain callback, so an exception thrown by OnUpdate also skips this one for the
  // frame.
  if (OnUpdateExpend) OnUpdateExpend(engine::Time::DeltaTime());
}

void SceneBehaviourRuntime::OnFixedStep() {
  if (OnFixedUpdate) OnFixedUpdate();
}

void SceneBehaviourRuntime::OnLateFrame() {
  if (OnLateUpdate) OnLateUpdate();
}

void SceneBehaviourRuntime::OnGuiPass() {
  if (OnGUIUpdate) OnGUIUpdate();
}

void SceneBehaviourRuntime::OnGizmos() {
  if (OnDrawGizmosUpdate) OnDrawGizmosUpdate();
}

void SceneBehaviourRuntime::OnQuitting() {
  if (OnApplicationExit) OnApplicationExit();
}

}  // namespace core
