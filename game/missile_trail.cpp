// The missile's trail: the trail renderer of its child "Trail", enabled for a flight and cleared when the
// missile is parked, so a reused missile shows nothing of its previous flight.

#include "engine/render/line_renderer.h"
#include "engine/scene/scene_object.h"
#include "game/projectiles.h"

namespace game {

void Missile::EnableTrail() {
  if (!mTrailRenderer)
    if (engine::SceneObject* trail = Owner().GetPlacement().Find("Trail"))
      mTrailRenderer = trail->GetComponent<engine::TrailRenderer>();
  if (auto* trail = mTrailRenderer.Get()) trail->SetEnabled(true);
}

void Missile::ClearTrail() {
  if (auto* trail = mTrailRenderer.Get()) {
    trail->Clear();
    trail->SetEnabled(false);
  }
}

}  // namespace game
