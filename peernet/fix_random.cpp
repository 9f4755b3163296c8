#include "peernet/fix_random.h"

#include <stdexcept>

#include "peernet/cipher_settings.h"

namespace peernet {

FixRandom::FixRandom(std::int32_t seed)
    : m_RandomSeed(seed),
      m_randomA(cipher_settings::kRandomA),
      m_randomB(cipher_settings::kRandomB),
      m_randomC(cipher_settings::kRandomC) {}

void FixRandom::SetFixRandomParm(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) throw std::invalid_argument("FixRandom: the modulus must not be 0");
  m_randomA = a;
  m_randomB = b;
  m_randomC = c;
}

std::int32_t FixRandom::GetFixRandom() {
  // Wrapping multiply-add through unsigned arithmetic (signed overflow is undefined in C++).
  const auto t = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_RandomSeed) * static_cast<std::uint32_t>(m_randomA) +
                                           static_cast<std::uint32_t>(m_randomB));
  // In 64 bits, so that INT32_MIN % -1 and |INT32_MIN| stay defined.
  std::int64_t r = static_cast<std::int64_t>(t) % static_cast<std::int64_t>(m_randomC);
  if (r < 0) r = -r;
  m_RandomSeed = static_cast<std::int32_t>(r);  // |r| < |C| ≤ 2^31, and only C = INT32_MIN can reach 2^31 − 1
  return m_RandomSeed;
}

std::int32_t FixRandom::Range(std::int32_t min, std::int32_t max) {
  if (min >= max) return min;
  const std::int64_t span = static_cast<std::int64_t>(max) - min;
  return static_cast<std::int32_t>(min + GetFixRandom() % span);
}

}  // namespace peernet
