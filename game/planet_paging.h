#pragma once
// Paging through the planets in the selection window: one step left or right, wrapping at both ends.

#include "core/app/game_types.h"

namespace game {

inline constexpr int kPlanetTypeCount = 8;

// `steps` places on from `type` (negative: backwards), modulo the number of planets; -1 from the first is the last.
inline core::PlanetType StepPlanet(core::PlanetType type, int steps) {
  const int n = ((static_cast<int>(type) + steps) % kPlanetTypeCount + kPlanetTypeCount) % kPlanetTypeCount;
  return static_cast<core::PlanetType>(n);
}

}  // namespace game
