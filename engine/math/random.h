#pragma once
// Random: the engine's uniform random source, and smooth 2D noise.
//
// One generator (PCG32) per run, seedable, so that a run seeded alike draws alike on every machine: no
// standard-library distribution, whose results differ between libraries, is used. RandomSource is the same
// generator as a value, for code that wants a stream of its own.
//
//   Range(float a, float b)  uniform over the closed range [a, b] (either order)
//   Range(int a, int b)      uniform over [a, b); a when b <= a
//   InsideUnitSphere         uniform in the solid unit ball
//
// PerlinNoise(x, y): gradient noise over the plane, smooth, in 0..1, 0.5 at whole-number points; the same for
// the same arguments in every run.

#include <cstdint>

#include "engine/math/math.h"

namespace engine {

class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed = 0x853C49E6748FEA9BULL) { Seed(seed); }
  void Seed(std::uint64_t seed);

  std::uint32_t NextUInt();
  float Value();  // [0, 1]
  float Range(float a, float b);
  int Range(int a, int b);
  Vector3 InsideUnitSphere();
  Vector3 OnUnitSphere();
  Vector2 InsideUnitCircle();

  struct State {
    std::uint64_t state, increment;
    friend bool operator==(const State&, const State&) = default;
  };
  State GetState() const { return {state_, inc_}; }
  void SetState(State s) {
    state_ = s.state;
    inc_ = s.increment | 1u;
  }

 private:
  std::uint64_t state_ = 0;
  std::uint64_t inc_ = 1;
};

// The run's generator. Main thread only, like the rest of the engine's statics.
class Random {
 public:
  static void InitState(std::uint64_t seed) { Source().Seed(seed); }
  static float Value() { return Source().Value(); }
  static float Range(float a, float b) { return Source().Range(a, b); }
  static int Range(int a, int b) { return Source().Range(a, b); }
  static Vector3 InsideUnitSphere() { return Source().InsideUnitSphere(); }
  static Vector3 OnUnitSphere() { return Source().OnUnitSphere(); }
  static Vector2 InsideUnitCircle() { return Source().InsideUnitCircle(); }
  static RandomSource::State GetState() { return Source().GetState(); }
  static void SetState(RandomSource::State s) { Source().SetState(s); }

 private:
  static RandomSource& Source();
};

float PerlinNoise(float x, float y);

}  // namespace engine
