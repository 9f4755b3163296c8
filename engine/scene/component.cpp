/*
 * Passes a component's lookups to its owning object, and its enabling and routines to the world
 * that runs it. The flag can change at any time before destruction is pending, but the world is
 * told only while the owner is active in the hierarchy.
 */
#include "engine/scene/component.h"

#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

Component::~Component() = default;

Placement& Component::GetPlacement() const { return owner_->GetPlacement(); }

const std::string& Component::Name() const { return owner_->Name(); }

// Before the component has an owner, as while a scene file is being applied, this just records the
// flag.
void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled || doomed_) return;
  enabled_ = enabled;
  if (!owner_ || !owner_->ActiveInHierarchy()) return;
  if (enabled)
    world_->Activate(*this);
  else
    world_->Deactivate(*this);
}

RoutineId Component::StartRoutine(Routine routine) {
  if (!world_ || !owner_->ActiveInHierarchy() || doomed_) {
    Debug::LogError("Routine could not be started because the object \"" + Name() + "\" is inactive");
    return 0;
  }
  return world_->StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
  if (world_) world_->StopRoutine(id);
}

void Component::StopAllRoutines() {
  if (world_) world_->StopRoutines(*this);
}

}  // namespace engine
