#pragma once
// The random sources of the 3D play: smooth two-dimensional noise in 0..1 for shakes, the random start of a
// shake's walk along the noise (an integer in -100 .. 99), uniform floats over closed ranges for spawn scatter and
// points inside the unit sphere for curved flights. One seedable generator serves them all, so a test can replay
// the same spawn positions.

#include <cstdint>

#include "engine/math.h"

namespace game {

float ShakeNoise(float x, float y);
int ShakeStartTick();
float RandomRange(float min, float max);  // closed range
engine::Vector3 RandomInsideUnitSphere();
void SeedPlayRandom(std::uint32_t seed);

}  // namespace game
