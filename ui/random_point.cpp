/*
 * Draws points by rejection from one shared generator, so each result depends on the draws made
 * before it.
 */
#include "ui/random_point.h"

#include <random>

namespace ui {
namespace {
constexpr unsigned kSeed = 20240601u;
std::mt19937& Generator() {
  static std::mt19937 generator{kSeed};
  return generator;
}
}  // namespace

engine::Vector3 RandomInsideUnitSphere() {
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  for (;;) {
    const engine::Vector3 p{d(Generator()), d(Generator()), d(Generator())};
    // Dropping cube points outside the sphere keeps the density even; about 52% pass.
    if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
  }
}

void ResetRandomPoints() { Generator().seed(kSeed); }

}  // namespace ui
