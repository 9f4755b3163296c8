/*
 * Supplies integers from the engine or from a recording, and computes a separate seeded sequence
 * in FixRandom. GetRand, GetRandReal and Range01 all end in Range, so each takes one recorded
 * number per draw. The mode, list and subscriber are shared by the whole program, so a replay
 * matches only if draws happen in the recorded order.
 */
#include "core/util/random_service.h"

#include <limits>
#include <stdexcept>

#include "engine/base/log.h"
#include "engine/math/random.h"

namespace core {

void RandomService::FixRandom::SetFixRandomParm(std::int32_t a, std::int32_t b, std::int32_t c) {
  // Zero would divide by zero in GetFixRandom. A negative modulus is accepted and acts like its
  // absolute value.
  if (c == 0) throw std::invalid_argument("FixRandom: the modulus must not be 0");
  m_randomA = a;
  m_randomB = b;
  m_randomC = c;
}

// With the default parameters, seed 1 gives 9301 + 49297 = 58598, and the next call gives 127215.
std::int32_t RandomService::FixRandom::GetFixRandom() {
  // The wrapping multiply-add in unsigned arithmetic (signed overflow would be undefined), the remainder in 64
  // bits (so that INT32_MIN % -1 and the absolute value of INT32_MIN stay defined).
  const auto t = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_randomA) *
                                               static_cast<std::uint32_t>(m_RandomSeed) +
                                           static_cast<std::uint32_t>(m_randomB));
  std::int64_t r = static_cast<std::int64_t>(t) % static_cast<std::int64_t>(m_randomC);
  if (r < 0) r = -r;
  m_RandomSeed = static_cast<std::int32_t>(r);  // |r| < |c| <= 2^31
  return m_RandomSeed;
}

std::int32_t RandomService::FixRandom::Range(std::int32_t min, std::int32_t max) {
  // The difference is taken in 64 bits because the full int range does not fit in 32.
  const std::int64_t span = static_cast<std::int64_t>(max) - min;
  if (span <= 0) return min;
  // Range(10, 20) at seed 1 draws 58598, whose remainder by 10 is 8, and returns 18.
  return static_cast<std::int32_t>(min + GetFixRandom() % span);
}

// A null list is accepted here; the count then reads 0 and the next draw throws.
void RandomService::SetRandomList(std::shared_ptr<RandomList> list) {
  s_isFixedRandom = true;
  s_randomList = std::move(list);
}

int RandomService::GetRandomListCount() { return s_randomList ? static_cast<int>(s_randomList->size()) : 0; }

int RandomService::Replay() {
  if (!s_randomList || s_randomList->empty()) throw engine::Exception("RandomService Exception no RandomList!");
  const int r = s_randomList->front();
  s_randomList->pop_front();
  return r;
}

int RandomService::Range(int min, int max) {
  // Replay returns before the engine is asked, so its generator does not advance and the
  // subscriber is not told.
  if (s_isFixedRandom) return Replay();
  const int r = engine::Random::Range(min, max);
  if (s_onRandomCreat) s_onRandomCreat.Raise(r);
  return r;
}

int RandomService::GetRandReal(int min, int max) {
  return Range(min, max == std::numeric_limits<int>::max() ? max : max + 1);
}

// The upper bound is excluded, hence 10001. The recording holds the integer, so 2500 replays as
// 0.25.
float RandomService::Range01() { return static_cast<float>(Range(0, 10001)) / 10000.0f; }

void RandomService::ResetForTests() {
  s_onRandomCreat.Clear();
  s_isFixedRandom = false;
  // A new list is made because a caller may still hold the old one.
  s_randomList = std::make_shared<RandomList>();
}

}  // namespace core
