// The replayable random service: draws in normal mode (reported), recorded numbers in replay mode, and the
// seeded generator's sequence, including the steps where 32-bit arithmetic wraps.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

#include "core/util/random_service.h"
#include "engine/base/log.h"
#include "engine/math/random.h"

namespace {

using core::RandomService;
using FixRandom = core::RandomService::FixRandom;

class RandomServiceTest : public ::testing::Test {
 protected:
  RandomServiceTest() {
    RandomService::ResetForTests();
    engine::Random::InitState(11);
  }
  ~RandomServiceTest() override { RandomService::ResetForTests(); }
};

TEST_F(RandomServiceTest, NormalDrawsStayInTheirRangesAndAreReported) {
  std::vector<int> reported;
  RandomService::OnRandomCreat().Add([&](int r) { reported.push_back(r); });
  std::set<int> real, half, tenth;
  std::vector<int> returned;
  bool sawOne = false;
  for (int i = 0; i < 20000; ++i) {
    returned.push_back(RandomService::GetRandReal(1, 3));
    real.insert(returned.back());
    returned.push_back(RandomService::Range(1, 3));
    half.insert(returned.back());
    const float f = RandomService::Range01();
    returned.push_back(static_cast<int>(f * 10000 + 0.5f));
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
    sawOne = sawOne || f == 1.0f;
  }
  EXPECT_EQ(real, (std::set<int>{1, 2, 3}));
  EXPECT_EQ(half, (std::set<int>{1, 2}));
  EXPECT_TRUE(sawOne);  // 10000 / 10000 is one of the 10001 values
  EXPECT_EQ(reported, returned);  // every number drawn, in order, as drawn
  EXPECT_EQ(RandomService::Range(5, 5), 5);
  EXPECT_EQ(RandomService::GetRandReal(7, 7), 7);
  const int top = std::numeric_limits<int>::max();
  EXPECT_EQ(RandomService::GetRandReal(top, top), top);  // no overflow past the largest int
}

TEST_F(RandomServiceTest, ReplayReturnsTheRecordedNumbersWhateverTheRangeThenThrows) {
  auto list = std::make_shared<core::RandomList>(core::RandomList{7, 5, 9});
  int reported = 0;
  RandomService::OnRandomCreat().Add([&](int) { ++reported; });
  RandomService::SetRandomList(list);
  EXPECT_TRUE(RandomService::IsFixedRandom());
  EXPECT_EQ(RandomService::GetRandomListCount(), 3);
  EXPECT_EQ(RandomService::Range(0, 2), 7);  // out of the range asked for, unchanged
  EXPECT_EQ(RandomService::GetRandomListCount(), 2);
  EXPECT_EQ(list->size(), 2u);  // the caller's own list is consumed
  EXPECT_EQ(RandomService::GetRand(0, 100), 5);
  EXPECT_EQ(RandomService::GetRandomListCount(), 1);
  EXPECT_FLOAT_EQ(RandomService::Range01(), 0.0009f);
  EXPECT_EQ(RandomService::GetRandomListCount(), 0);
  try {
    RandomService::Range(0, 10);
    ADD_FAILURE() << "no throw";
  } catch (const engine::Exception& e) {
    EXPECT_STREQ(e.what(), "RandomService Exception no RandomList!");
  }
  EXPECT_EQ(reported, 0);  // replayed numbers are not reported again
}

TEST(FixRandomTest, SequenceFromZeroAndTheWrappingSteps) {
  FixRandom r(0);
  EXPECT_EQ(r.GetFixRandom(), 49297);
  EXPECT_EQ(r.GetFixRandom(), 165494);
  EXPECT_EQ(r.GetFixRandom(), 127551);
  EXPECT_EQ(r.GetFixRandom(), 172348);
  EXPECT_EQ(r.m_RandomSeed, 172348);

  struct Wrap {
    std::int32_t seed, a, b, c, next;
  };
  const std::int32_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  const Wrap wraps[] = {
      // 9301 * 233279 + 49297 wraps to -2125190020, whose remainder keeps the minus: |-9220|.
      {233279, FixRandom::kA, FixRandom::kB, FixRandom::kC, 9220},
      {hi, FixRandom::kA, FixRandom::kB, FixRandom::kC, 101252},
      {-5, FixRandom::kA, FixRandom::kB, FixRandom::kC, 2792},
      {lo, 1, 0, -1, 0},   // INT32_MIN % -1
      {lo, 1, 0, hi, 1},   // a negative dividend
      {lo, 1, 0, lo, 0},   // |INT32_MIN| is never needed
      {hi, 2, 0, 7, 2},    // 2 * INT32_MAX wraps to -2
  };
  for (const Wrap& w : wraps) {
    FixRandom f(w.seed);
    f.SetFixRandomParm(w.a, w.b, w.c);
    EXPECT_EQ(f.GetFixRandom(), w.next) << "seed " << w.seed << " a " << w.a << " c " << w.c;
  }
}

TEST(FixRandomTest, RangeAndItsRefusals) {
  FixRandom r(0);
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(9, 2), 9);
  EXPECT_EQ(r.m_RandomSeed, 0);  // an empty range does not advance
  EXPECT_EQ(r.Range(10, 20), 10 + 49297 % 10);
  FixRandom wide(0);
  EXPECT_EQ(wide.Range(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()),
            std::numeric_limits<std::int32_t>::min() + 49297);  // the span of the whole int range, in 64 bits
  EXPECT_THROW(r.SetFixRandomParm(1, 2, 0), std::invalid_argument);
  r.SetFixRandomSeed(0);
  EXPECT_EQ(r.GetFixRandom(), 49297);  // the refused parameters changed nothing
  FixRandom same(123);
  FixRandom again(123);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(same.GetFixRandom(), again.GetFixRandom());
}

}  // namespace
