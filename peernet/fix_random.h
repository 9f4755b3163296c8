#pragma once
// FixRandom: the seeded linear congruential generator the packet cipher derives its keys from.
// state = |(state × A + B) mod C|, in 32-bit signed arithmetic that wraps; the remainder takes the sign
// of the dividend. The same seed and parameters give the same sequence on every peer.

#include <cstdint>

namespace peernet {

class FixRandom {
 public:
  explicit FixRandom(std::int32_t seed);

  void SetFixRandomSeed(std::int32_t seed) { m_RandomSeed = seed; }
  // `c` must not be 0 (std::invalid_argument).
  void SetFixRandomParm(std::int32_t a, std::int32_t b, std::int32_t c);
  // Advances and returns the next value.
  std::int32_t GetFixRandom();
  // A value in [min, max); min when min ≥ max, without advancing.
  std::int32_t Range(std::int32_t min, std::int32_t max);

  std::int32_t Seed() const { return m_RandomSeed; }

 private:
  std::int32_t m_RandomSeed;
  std::int32_t m_randomA;
  std::int32_t m_randomB;
  std::int32_t m_randomC;
};

}  // namespace peernet
