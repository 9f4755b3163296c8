/*
 * Checks a map that iterates in insertion order and also finds entries by key. The tests change it
 * through inserts, erasures, copies and moves, then read it back both by iterating and by looking
 * keys up, because the two views must agree after each change. The last test adds that a reference
 * to an entry survives changes to other entries.
 */
#include "engine/reflect/ordered_map.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::OrderedMap;

template <class M>
std::vector<std::string> Keys(const M& map) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : map) keys.push_back(k);
  return keys;
}

using Strings = std::vector<std::string>;

TEST(OrderedMapTest, IteratesInInsertionOrderAndAssignmentKeepsThePlace) {
  OrderedMap<std::string, int> m;
  m["zeta"] = 1;
  m.insert({"alpha", 2});
  m.emplace("mid", 3);
  EXPECT_FALSE(m.insert({"zeta", 99}).second);  // insert leaves an existing entry alone
  EXPECT_EQ(m.at("zeta"), 1);
  m.insert_or_assign("zeta", 10);
  m["alpha"] = 20;
  EXPECT_EQ(Keys(m), (Strings{"zeta", "alpha", "mid"}));
  EXPECT_EQ(m.at("zeta"), 10);
  EXPECT_EQ(m.at("alpha"), 20);
  EXPECT_EQ(m.size(), 3u);
}

TEST(OrderedMapTest, EraseKeepsTheOrderOfTheRestAndReinsertionGoesLast) {
  OrderedMap<std::string, int> m{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}};
  EXPECT_EQ(m.erase("b"), 1u);
  EXPECT_EQ(m.erase("b"), 0u);
  EXPECT_EQ(Keys(m), (Strings{"a", "c", "d"}));
  // Erasing by iterator returns the entry after the erased one: a leaves a, c, d, so the result is
  // c.
  auto next = m.erase(m.find("a"));
  EXPECT_EQ(next->first, "c");
  m["b"] = 5;
  EXPECT_EQ(Keys(m), (Strings{"c", "d", "b"}));
  EXPECT_FALSE(m.contains("a"));
  EXPECT_TRUE(m.contains("b"));
  EXPECT_EQ(m.find("a"), m.end());
}

TEST(OrderedMapTest, IndexStaysConsistentThroughManyErasures) {
  OrderedMap<int, int> m;
  for (int i = 0; i < 1000; ++i) m[i] = i * 10;
  // Leaves gaps throughout the sequence, so the 500 odd keys must keep both their order and their
  // lookups.
  for (int i = 0; i < 1000; i += 2) m.erase(i);
  ASSERT_EQ(m.size(), 500u);
  int expected = 1;
  for (const auto& [k, v] : m) {
    EXPECT_EQ(k, expected);
    EXPECT_EQ(v, expected * 10);
    expected += 2;
  }
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(m.contains(i), i % 2 == 1) << i;
}

TEST(OrderedMapTest, CopiesAreIndependentAndMovesKeepTheIndex) {
  OrderedMap<std::string, int> original{{"x", 1}, {"y", 2}};
  OrderedMap<std::string, int> copy = original;
  copy.erase("x");
  copy["z"] = 3;
  EXPECT_EQ(Keys(original), (Strings{"x", "y"}));
  EXPECT_EQ(Keys(copy), (Strings{"y", "z"}));
  ASSERT_NE(copy.find("z"), copy.end());  // the copy's index points into the copy
  // Writes through the copy's iterator; the original still reading 2 shows that the entries are
  // not shared.
  copy.find("y")->second = 20;
  EXPECT_EQ(original.at("y"), 2);

  OrderedMap<std::string, int> moved = std::move(copy);
  EXPECT_EQ(moved.at("y"), 20);
  moved.erase("y");
  EXPECT_EQ(Keys(moved), (Strings{"z"}));

  copy = original;  // a moved-from map can be assigned again
  EXPECT_EQ(Keys(copy), (Strings{"x", "y"}));
  EXPECT_TRUE(copy == original);
  OrderedMap<std::string, int> reordered{{"y", 2}, {"x", 1}};
  EXPECT_FALSE(reordered == original);  // order matters
}

TEST(OrderedMapTest, AtThrowsForMissingKeysAndClearEmpties) {
  OrderedMap<std::string, int> m{{"a", 1}};
  EXPECT_THROW(m.at("nope"), std::out_of_range);
  // The const reference selects the const overload of at, which must throw as well.
  const auto& cm = m;
  EXPECT_THROW(cm.at("nope"), std::out_of_range);
  m.clear();
  EXPECT_TRUE(m.empty());
  EXPECT_FALSE(m.contains("a"));
  m["a"] = 2;
  EXPECT_EQ(m.at("a"), 2);
}

TEST(OrderedMapTest, ReferencesStayValidWhileOtherEntriesChange) {
  OrderedMap<int, std::string> m;
  m[1] = "one";
  // Held across 198 inserts and the erasure of its neighbour. Comparing addresses below proves the
  // entry never moved, which equal text alone would not.
  std::string& one = m[1];
  for (int i = 2; i < 200; ++i) m[i] = "n";
  m.erase(2);
  EXPECT_EQ(one, "one");
  EXPECT_EQ(&one, &m.at(1));
}

}  // namespace
