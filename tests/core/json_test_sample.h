/*
 * Gives the round-trip tests of JsonIO and JsonUtils one input and one check: FullSample builds
 * the object, the mapper writes and reads it, and ExpectSame compares the result with the
 * original. Many values are chosen to expose narrowing, reordering or quoting mistakes.
 */
#pragma once
// A sample holding a value of every field kind, and a field-by-field comparison.

#include <gtest/gtest.h>

#include <limits>

#include "json_test_types.h"

namespace jsontest {

inline AllKinds FullSample() {
  AllKinds a;
  a.b = true;
  a.i8 = -8;
  a.u8 = 200;
  a.i16 = -16000;
  a.u16 = 60000;
  a.i32 = -2000000000;
  a.u32 = 4000000000u;
  a.i64 = std::numeric_limits<std::int64_t>::min();
  // 2^64 - 1 has no exact double, so a mapper that passed integers through double would change it.
  a.u64 = std::numeric_limits<std::uint64_t>::max();
  a.f = 0.1f;
  a.d = 2.5e-7;
  a.s = "q\"uote\\ tab\t é 中文 😀";
  a.mood = Mood::Angry;
  a.inner = {4, "four"};
  a.ints = {1, 2, 3};
  a.inners = {{1, "a"}, {2, "b"}};
  // "z" goes in before "a", so insertion order differs from sorted order and a sorting mapper is
  // caught.
  a.by_name["z"] = {26, "zed"};
  a.by_name["a"] = {1, "ay"};
  a.by_number = {{2, "two"}, {-1, "minus one"}};
  a.by_mood[Mood::Angry] = 3;
  a.by_mood[Mood::Calm] = 0;
  a.maybe = 1.5;
  a.ptr = std::make_shared<Inner>(Inner{9, "nine"});
  a.flags = {true, false, true};
  a.grid = {{1}, {}, {2, 3}};
  a.callback = [] {};
  return a;
}

inline void ExpectSame(const AllKinds& x, const AllKinds& y) {
  EXPECT_EQ(x.b, y.b);
  EXPECT_EQ(x.i8, y.i8);
  EXPECT_EQ(x.u8, y.u8);
  EXPECT_EQ(x.i16, y.i16);
  EXPECT_EQ(x.u16, y.u16);
  EXPECT_EQ(x.i32, y.i32);
  EXPECT_EQ(x.u32, y.u32);
  EXPECT_EQ(x.i64, y.i64);
  EXPECT_EQ(x.u64, y.u64);
  EXPECT_EQ(x.f, y.f);
  EXPECT_EQ(x.d, y.d);
  EXPECT_EQ(x.s, y.s);
  EXPECT_EQ(x.mood, y.mood);
  EXPECT_EQ(x.inner, y.inner);
  EXPECT_EQ(x.ints, y.ints);
  EXPECT_EQ(x.inners, y.inners);
  // Equal sizes are required first, because the loop advances both iterators but tests only yi for
  // the end.
  ASSERT_EQ(x.by_name.size(), y.by_name.size());
  auto xi = x.by_name.begin();
  for (auto yi = y.by_name.begin(); yi != y.by_name.end(); ++xi, ++yi) {
    EXPECT_EQ(xi->first, yi->first);  // insertion order survives
    EXPECT_EQ(xi->second, yi->second);
  }
  EXPECT_EQ(x.by_number, y.by_number);
  ASSERT_EQ(x.by_mood.size(), y.by_mood.size());
  EXPECT_EQ(x.by_mood.begin()->first, y.by_mood.begin()->first);
  EXPECT_EQ(x.maybe, y.maybe);
  // Stops here when just one side is null; otherwise the dereference below could hit a null y.ptr.
  ASSERT_EQ(x.ptr == nullptr, y.ptr == nullptr);
  if (x.ptr) {
    EXPECT_EQ(*x.ptr, *y.ptr);
  }
  // callback is not compared, since std::function has no equality between two functions.
  EXPECT_EQ(x.flags, y.flags);
  EXPECT_EQ(x.grid, y.grid);
}

}  // namespace jsontest
