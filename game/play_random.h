#pragma once
// The random sources of the 3D play. Every draw goes through the replayable random service, so that a recorded
// run (its input and its numbers) plays back alike: the random start of a shake's walk along the noise (an
// integer in -100 .. 99), and uniform floats over closed ranges for spawn scatter, made from the service's
// Range01 (0 to 1 inclusive in steps of 0.0001: uniform over the closed range, as the scatter wants). In normal
// mode the service draws from the engine's generator, so seeding that replays the same spawn positions. Smooth
// noise is no draw: the same arguments give the same value.

#include <cstdint>

#include "core/util/random_service.h"
#include "engine/math/math.h"
#include "engine/math/random.h"

namespace game {

inline float ShakeNoise(float x, float y) { return engine::PerlinNoise(x, y); }
inline int ShakeStartTick() { return core::RandomService::Range(-100, 100); }
inline float RandomRange(float min, float max) { return min + (max - min) * core::RandomService::Range01(); }
inline void SeedPlayRandom(std::uint32_t seed) { engine::Random::InitState(seed); }

}  // namespace game
