/*
 * Supplies smooth noise and random draws. The noise depends on its arguments alone. The draws
 * share one generator, so each draw shifts the ones after it, and reseeding restarts the sequence.
 */
#include "game/play_random.h"

#include <cmath>
#include <cstdint>
#include <random>

namespace game {

namespace {
// Gradient noise on the integer lattice; gradients picked by a hash of the corner.
float Gradient(int ix, int iy, float dx, float dy) {
  std::uint32_t h = static_cast<std::uint32_t>(ix) * 0x8da6b343u ^ static_cast<std::uint32_t>(iy) * 0xd8163841u;
  h = (h ^ (h >> 13)) * 0x85ebca6bu;
  h ^= h >> 16;
  switch (h & 7u) {
    case 0: return dx + dy;
    case 1: return dx - dy;
    case 2: return -dx + dy;
    case 3: return -dx - dy;
    case 4: return dx;
    case 5: return -dx;
    case 6: return dy;
    default: return -dy;
  }
}
// Maps 0 to 0, 0.5 to 0.5 and 1 to 1 with zero slope at both ends, so neighbouring cells join
// without a crease.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
}  // namespace

float ShakeNoise(float x, float y) {
  // Unlike a bare cast, floor keeps negative input in the right cell: x = -0.25 gives cell -1 and
  // dx 0.75.
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const float dx = x - fx, dy = y - fy;
  const float u = Fade(dx), v = Fade(dy);
  const float a = Gradient(ix, iy, dx, dy) + u * (Gradient(ix + 1, iy, dx - 1, dy) - Gradient(ix, iy, dx, dy));
  const float b = Gradient(ix, iy + 1, dx, dy - 1) +
                  u * (Gradient(ix + 1, iy + 1, dx - 1, dy - 1) - Gradient(ix, iy + 1, dx, dy - 1));
  const float n = a + v * (b - a);  // about -1 .. 1
  const float out = 0.5f + 0.5f * n;
  return out < 0 ? 0 : (out > 1 ? 1 : out);
}

namespace {
std::mt19937& Generator() {
  static std::mt19937 gen(12345u);
  return gen;
}
}  // namespace

int ShakeStartTick() { return std::uniform_int_distribution<int>(-100, 99)(Generator()); }

float RandomRange(float min, float max) {
  if (!(min < max)) return min;
  // The distribution excludes its upper bound, so the bound is moved one float up to let max
  // itself be drawn.
  return std::uniform_real_distribution<float>(min, std::nextafter(max, max + 1))(Generator());
}

engine::Vector3 RandomInsideUnitSphere() {
  // Points of the cube that fall outside the sphere are thrown away and redrawn, which keeps the
  // density even; about 52% pass.
  for (;;) {
    engine::Vector3 p{RandomRange(-1, 1), RandomRange(-1, 1), RandomRange(-1, 1)};
    if (p.SqrMagnitude() <= 1) return p;
  }
}

void SeedPlayRandom(std::uint32_t seed) { Generator().seed(seed); }

}  // namespace game
