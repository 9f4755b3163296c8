#pragma once
// RandomService: random integers that a recording can replay. In normal mode it draws from the engine's
// generator and tells OnRandomCreat of every number it draws; once handed a recorded list (SetRandomList) it
// returns the recorded numbers in order instead, whatever range is asked for, for the rest of the run. Running
// out of recorded numbers throws "RandomService Exception no RandomList!" at that draw.
//
// The game draws through it (integers directly, uniform floats from Range01), so that a recording of a run's
// input and numbers can replay the run.
//
// FixRandom: a seeded generator for repeatable sequences without the engine,
//   seed = |(a * seed + b) mod c|  (defaults a = 9301, b = 49297, c = 233280),
// with the multiply and add wrapping at 32 bits and the remainder taking the sign of the dividend, as 32-bit
// signed code computes it; here through unsigned and 64-bit arithmetic, so that no step is undefined.
//
// Main thread only.

#include <cstdint>
#include <deque>
#include <memory>

#include "engine/base/multicast.h"

namespace core {

using RandomHandel = engine::Multicast<int>;  // told of each number drawn in normal mode
using RandomList = std::deque<std::int32_t>;

class RandomService {
 public:
  class FixRandom {
   public:
    static constexpr std::int32_t kA = 9301;
    static constexpr std::int32_t kB = 49297;
    static constexpr std::int32_t kC = 233280;

    std::int32_t m_RandomSeed;

    explicit FixRandom(std::int32_t seed) : m_RandomSeed(seed) {}
    void SetFixRandomSeed(std::int32_t seed) { m_RandomSeed = seed; }
    // A modulus of 0 is refused (std::invalid_argument) and the parameters stay as they were.
    void SetFixRandomParm(std::int32_t a, std::int32_t b, std::int32_t c);
    // Advances and returns the new seed.
    std::int32_t GetFixRandom();
    // min + (next mod (max - min)); min, without advancing, when max - min <= 0.
    std::int32_t Range(std::int32_t min, std::int32_t max);

   private:
    std::int32_t m_randomA = kA;
    std::int32_t m_randomB = kB;
    std::int32_t m_randomC = kC;
  };

  // Replay mode from now on, returning the numbers of `list` (the same list, consumed from its front).
  static void SetRandomList(std::shared_ptr<RandomList> list);
  static int GetRandomListCount();
  static bool IsFixedRandom() { return s_isFixedRandom; }

  // Normal mode: min <= r < max from the engine (min when max <= min), reported. Replay: the next recorded number.
  static int Range(int min, int max);
  static int GetRand(int min, int max) { return Range(min, max); }
  // Range(min, max + 1): max included (at the largest int, which has nothing above it, the top is excluded).
  static int GetRandReal(int min, int max);
  // r / 10000 for r drawn as Range(0, 10001): 0 to 1 inclusive, in steps of 0.0001.
  static float Range01();

  static RandomHandel& OnRandomCreat() { return s_onRandomCreat; }
  static void SetOnRandomCreat(RandomHandel handler) { s_onRandomCreat = std::move(handler); }

  // Normal mode again, no list, no subscriber.
  static void ResetForTests();

 private:
  static int Replay();

  static inline RandomHandel s_onRandomCreat;
  static inline bool s_isFixedRandom = false;
  static inline std::shared_ptr<RandomList> s_randomList = std::make_shared<RandomList>();
};

}  // namespace core
