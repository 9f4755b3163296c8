/*
 * Starting a routine goes through Task(), which makes the host component whenever the weak mTask
 * reads null.
 */
#include "core/app/scene_behaviour_helper.h"

#include "engine/scene/scene_object.h"

namespace core {

SceneBehaviourHelper::TaskBehaviour& SceneBehaviourHelper::Task() {
  if (TaskBehaviour* task = mTask.Get()) return *task;
  auto& object = engine::SceneObject::Create("#SceneBehaviourHelper#");
  object.MarkSurviveSceneLoads();
  TaskBehaviour& task = object.AddComponent<TaskBehaviour>();
  mTask = &task;
  return task;
}

void SceneBehaviourHelper::CancelWait(engine::RoutineId& routine) {
  if (routine == 0) return;
  // Reads mTask directly, since Task() would create a host merely to cancel on it; with the host
  // gone, only the id is left to clear.
  if (TaskBehaviour* task = mTask.Get()) task->StopRoutine(routine);
  routine = 0;
}

engine::RoutineId SceneBehaviourHelper::StartRoutine(engine::Routine routine) {
  return Task().StartRoutine(std::move(routine));
}

}  // namespace core
