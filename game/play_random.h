#pragma once
// The random sources of the 3D play, all the engine's: smooth two-dimensional noise in 0..1 for shakes, the
// random start of a shake's walk along the noise (an integer in -100 .. 99), and uniform floats over closed ranges
// for spawn scatter. Seeding the engine's generator replays the same spawn positions.

#include <cstdint>

#include "engine/math/math.h"
#include "engine/math/random.h"

namespace game {

inline float ShakeNoise(float x, float y) { return engine::PerlinNoise(x, y); }
inline int ShakeStartTick() { return engine::Random::Range(-100, 100); }
inline float RandomRange(float min, float max) { return engine::Random::Range(min, max); }
inline void SeedPlayRandom(std::uint32_t seed) { engine::Random::InitState(seed); }

}  // namespace game
