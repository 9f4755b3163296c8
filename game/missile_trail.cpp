// The missile's trail: the trail renderer of its child "Trail", enabled for a flight and cleared when the
// missile is parked, so a reused missile shows nothing of its previous flight.

#include "engine/scene_object.h"
#include "game/projectiles.h"

#if __has_include("engine/trail_renderer.h")
#include "engine/trail_renderer.h"
#define GAME_HAS_TRAIL 1
#endif

namespace game {

#ifdef GAME_HAS_TRAIL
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
#else
void Missile::EnableTrail() {}
void Missile::ClearTrail() {}
#endif

}  // namespace game
