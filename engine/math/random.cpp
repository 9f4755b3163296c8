/*
 * Steps one 64-bit state to give uniform integers, floats and points, and computes 2D gradient
 * noise from a shuffled table. The draws all come down to NextUInt, so results depend on the seed
 * and the order of calls. The sphere and circle draws reject points outside the shape, so they use
 * a varying number of steps. The noise table is shuffled by a generator of its own, which leaves
 * the run's stream untouched.
 */
#include "engine/math/random.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

void RandomSource::Seed(std::uint64_t seed) {
  // The PCG32 seeding sequence.
  state_ = 0;
  // The increment must be odd for the state to run through its full period of 2^64; seed 5 gives
  // 11.
  inc_ = (seed << 1u) | 1u;
  NextUInt();
  state_ += seed;
  NextUInt();
}

std::uint32_t RandomSource::NextUInt() {
  std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  auto rot = static_cast<std::uint32_t>(old >> 59u);
  // The top five bits of the old state pick the rotation, 0 to 31. At rotation 0 the mask makes
  // the left shift 0, as shifting a 32-bit value by 32 is undefined.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float RandomSource::Value() {
  // 24 bits over 2^24 - 1 steps: both 0 and 1 can come out.
  return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float RandomSource::Range(float a, float b) { return a + (b - a) * Value(); }

int RandomSource::Range(int a, int b) {
  if (b <= a) return a;
  // Subtracted in 64 bits, since b - a can overflow int. With span 6, a draw of 2^31 gives pick 3.
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  // Multiply-shift: unbiased enough for spans far below 2^32, and no modulo.
  const std::uint64_t pick = (static_cast<std::uint64_t>(NextUInt()) * span) >> 32;
  return static_cast<int>(a + static_cast<std::int64_t>(pick));
}

Vector3 RandomSource::InsideUnitSphere() {
  for (;;) {
    Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.SqrMagnitude() <= 1) return p;
  }
}

Vector3 RandomSource::OnUnitSphere() {
  for (;;) {
    Vector3 p = InsideUnitSphere();
    // Points close to the centre are redrawn, because Normalized returns zero for a very short
    // vector.
    if (p.SqrMagnitude() > 1e-6f) return p.Normalized();
  }
}

Vector2 RandomSource::InsideUnitCircle() {
  for (;;) {
    Vector2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.x * p.x + p.y * p.y <= 1) return p;
  }
}

RandomSource& Random::Source() {
  static RandomSource source;
  return source;
}

// ---- noise ----------------------------------------------------------------------------------------

namespace {

// A fixed shuffle of 0..255, doubled so that lookups need no wrap.
const std::array<std::uint8_t, 512>& Permutation() {
  static const std::array<std::uint8_t, 512> table = [] {
    std::array<std::uint8_t, 256> p{};
    for (int i = 0; i < 256; ++i) p[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    RandomSource shuffle(0x5EED);
    // Fisher-Yates shuffle: the bound i + 1 is exclusive, so an entry may stay in place.
    for (int i = 255; i > 0; --i) std::swap(p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(shuffle.Range(0, i + 1))]);
    std::array<std::uint8_t, 512> doubled{};
    for (std::size_t i = 0; i < 512; ++i) doubled[i] = p[i & 255];
    return doubled;
  }();
  return table;
}

// Slope and curvature are 0 at t = 0 and t = 1, so neighbouring cells join without a crease.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// Dot product of the lattice point's gradient (one of eight directions) with the offset.
float Grad(std::uint8_t hash, float x, float y) {
  switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
  }
}

}  // namespace

float PerlinNoise(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  const auto& p = Permutation();
  const double fx = std::floor(static_cast<double>(x)), fy = std::floor(static_cast<double>(y));
  // The lattice repeats every 256 cells; reduce first, so that huge inputs convert safely.
  auto cell = [](double f) {
    // Floor, unlike truncation, brings negative cells into 0..255: -1 becomes 255.
    double m = f - 256.0 * std::floor(f / 256.0);
    return static_cast<std::size_t>(std::clamp(m, 0.0, 255.0));
  };
  const std::size_t xi = cell(fx), yi = cell(fy);
  const auto dx = static_cast<float>(static_cast<double>(x) - fx), dy = static_cast<float>(static_cast<double>(y) - fy);
  const float u = Fade(dx), v = Fade(dy);
  // The largest possible index is 255 + 255 + 1 = 511, the table's last.
  const std::uint8_t aa = p[p[xi] + yi], ab = p[p[xi] + yi + 1], ba = p[p[xi + 1] + yi], bb = p[p[xi + 1] + yi + 1];
  const float x1 = Grad(aa, dx, dy) + u * (Grad(ba, dx - 1, dy) - Grad(aa, dx, dy));
  const float x2 = Grad(ab, dx, dy - 1) + u * (Grad(bb, dx - 1, dy - 1) - Grad(ab, dx, dy - 1));
  const float n = x1 + v * (x2 - x1);  // about -1 .. 1
  return std::clamp(0.5f + 0.5f * n, 0.0f, 1.0f);
}

}  // namespace engine
