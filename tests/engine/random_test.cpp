// The engine's random source and noise: ranges as stated, repeatable by seed, noise smooth and in 0..1.

#include "engine/math/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using engine::RandomSource;

TEST(RandomTest, RangesAreClosedForFloatsAndHalfOpenForInts) {
  RandomSource r(7);
  std::set<int> ints;
  bool low = false, high = false;
  // 20000 draws over 200 ints give each about 100 chances, and each outer 0.1 of the 4.0 wide
  // float range gets about 500. The fixed seed makes the outcome repeatable.
  for (int i = 0; i < 20000; ++i) {
    int n = r.Range(-100, 100);
    ASSERT_GE(n, -100);
    ASSERT_LT(n, 100);
    ints.insert(n);
    float f = r.Range(-2.0f, 2.0f);
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 2.0f);
    low |= f < -1.9f;
    high |= f > 1.9f;
    ASSERT_LE(r.InsideUnitSphere().SqrMagnitude(), 1.0f);
  }
  EXPECT_EQ(ints.size(), 200u);  // every value of -100 .. 99 came up
  EXPECT_TRUE(low && high);
  EXPECT_EQ(r.Range(5, 5), 5);
  // With reversed int bounds the first argument comes back, while reversed floats below just have
  // to stay between the two.
  EXPECT_EQ(r.Range(5, 3), 5);
  EXPECT_FLOAT_EQ(r.Range(3.0f, 3.0f), 3.0f);
  float reversed = r.Range(6.0f, 2.0f);
  EXPECT_TRUE(reversed >= 2 && reversed <= 6);
}

TEST(RandomTest, TheSameSeedDrawsTheSameAndStateRestores) {
  engine::Random::InitState(42);
  float a = engine::Random::Range(0.0f, 1.0f);
  // The state is taken after the first draw, so restoring it replays the second draw, b, without
  // repeating the first.
  auto state = engine::Random::GetState();
  int b = engine::Random::Range(0, 1000);
  engine::Random::InitState(42);
  EXPECT_EQ(engine::Random::Range(0.0f, 1.0f), a);
  engine::Random::SetState(state);
  EXPECT_EQ(engine::Random::Range(0, 1000), b);
  RandomSource x(1), y(2);
  EXPECT_NE(x.NextUInt(), y.NextUInt());
}

TEST(NoiseTest, SmoothInZeroToOneAndHalfAtLatticePoints) {
  float lo = 1, hi = 0;
  for (int i = 0; i < 4000; ++i) {
    // x runs from -300 to about 392 and y from 0 to 29.76, so negative and positive cells are both
    // sampled.
    float x = static_cast<float>(i) * 0.173f - 300, y = static_cast<float>(i % 97) * 0.31f;
    float n = engine::PerlinNoise(x, y);
    ASSERT_GE(n, 0.0f);
    ASSERT_LE(n, 1.0f);
    lo = std::min(lo, n);
    hi = std::max(hi, n);
    // Smooth: a tiny step changes little.
    ASSERT_NEAR(engine::PerlinNoise(x + 1e-3f, y), n, 0.01f);
  }
  EXPECT_LT(lo, 0.25f);
  EXPECT_GT(hi, 0.75f);
  // At whole-number coordinates the noise sits at its midpoint, negative ones included; NaN gives
  // the same 0.5 further down.
  EXPECT_FLOAT_EQ(engine::PerlinNoise(-37, 12), 0.5f);
  EXPECT_EQ(engine::PerlinNoise(3.3f, 4.4f), engine::PerlinNoise(3.3f, 4.4f));
  // Far-off and non-finite inputs give a value, not a fault.
  float far = engine::PerlinNoise(1e30f, -1e30f);
  EXPECT_TRUE(far >= 0 && far <= 1);
  EXPECT_FLOAT_EQ(engine::PerlinNoise(NAN, 1), 0.5f);
}

}  // namespace
