// FreeListMap: slot order and reuse of freed slots, lookups that survive heavy churn of colliding keys (the
// open-addressed index closes gaps on erase), and moves that leave a usable empty map.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "resources/free_list_map.h"

namespace {

using res::FreeListMap;
using Texts = FreeListMap<std::string, int, res::TextHash>;

// Every key lands on the same home cell: each lookup walks the probe run, each erase has to close a gap.
struct SameHash {
  std::size_t operator()(std::int64_t) const { return 42; }
};

template <class Map>
std::vector<std::pair<std::int64_t, int>> InOrder(Map& map) {
  std::vector<std::pair<std::int64_t, int>> out;
  map.ForEach([&](std::int64_t k, int v) { out.emplace_back(k, v); });
  return out;
}

TEST(FreeListMapTest, NewKeysTakeTheSlotFreedLast) {
  Texts map;
  map.Set("a", 1);
  map.Set("b", 2);
  map.Set("c", 3);
  EXPECT_TRUE(map.Erase(std::string_view("a")));
  EXPECT_TRUE(map.Erase(std::string_view("c")));
  map.Set("d", 4);  // c's slot, freed last
  map.Set("e", 5);  // then a's
  EXPECT_EQ(map.Keys(), (std::vector<std::string>{"e", "b", "d"}));
  EXPECT_EQ(map.First()->first, "e");
  map.Set("b", 20);  // replacing keeps the slot
  EXPECT_EQ(map.Keys(), (std::vector<std::string>{"e", "b", "d"}));
  EXPECT_EQ(*map.Find(std::string_view("b")), 20);
  EXPECT_EQ(map.Take(std::string_view("b")), std::optional<int>(20));
  EXPECT_EQ(map.Take(std::string_view("b")), std::nullopt);
  EXPECT_FALSE(map.Erase(std::string_view("b")));
  EXPECT_EQ(map.size(), 2u);
  // A hash computed once serves every call that takes one.
  const std::size_t h = Texts::HashOf(std::string_view("d"));
  EXPECT_EQ(*map.Find(std::string_view("d"), h), 4);
  EXPECT_TRUE(map.Erase(std::string_view("d"), h));
  EXPECT_EQ(map.Find(std::string_view("d"), h), nullptr);
}

// Random adds, replaces and removes against a plain model of the same rules (a slot list and a free stack),
// with every key colliding and with ordinary hashing.
template <class Hash>
void ChurnAgainstModel(unsigned seed) {
  FreeListMap<std::int64_t, int, Hash> map;
  std::vector<std::optional<std::pair<std::int64_t, int>>> slots;
  std::vector<std::size_t> freed;
  auto modelFind = [&](std::int64_t k) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < slots.size(); ++i)
      if (slots[i] && slots[i]->first == k) return i;
    return std::nullopt;
  };
  std::mt19937 rng(seed);
  for (int step = 0; step < 4000; ++step) {
    const std::int64_t key = static_cast<std::int64_t>(rng() % 48);
    const int value = step;
    if (rng() % 3 != 0) {
      map.Set(key, value);
      if (auto at = modelFind(key)) {
        slots[*at]->second = value;
      } else if (freed.empty()) {
        slots.emplace_back(std::make_pair(key, value));
      } else {
        slots[freed.back()] = std::make_pair(key, value);
        freed.pop_back();
      }
    } else {
      const auto at = modelFind(key);
      ASSERT_EQ(map.Erase(key), at.has_value()) << "step " << step;
      if (at) {
        slots[*at].reset();
        freed.push_back(*at);
      }
    }
    if (step % 97 == 0 || step > 3900) {
      std::vector<std::pair<std::int64_t, int>> expected;
      for (const auto& s : slots)
        if (s) expected.push_back(*s);
      ASSERT_EQ(InOrder(map), expected) << "step " << step;
      ASSERT_EQ(map.size(), expected.size());
      for (std::int64_t k = 0; k < 48; ++k) {
        const auto at = modelFind(k);
        const int* found = map.Find(k);
        ASSERT_EQ(found != nullptr, at.has_value()) << "key " << k << " step " << step;
        if (found) {
          ASSERT_EQ(*found, slots[*at]->second);
        }
      }
    }
  }
}

TEST(FreeListMapTest, ChurnMatchesTheModelWithCollidingAndSpreadKeys) {
  for (unsigned seed : {1u, 7u, 2024u}) {
    ChurnAgainstModel<SameHash>(seed);
    ChurnAgainstModel<std::hash<std::int64_t>>(seed);
  }
}

TEST(FreeListMapTest, AMovedFromMapIsEmptyAndUsableAndClearKeepsNothing) {
  FreeListMap<std::int64_t, int> map;
  for (int i = 0; i < 100; ++i) map.Set(i, i);
  FreeListMap<std::int64_t, int> moved(std::move(map));
  EXPECT_EQ(moved.size(), 100u);
  EXPECT_EQ(*moved.Find(std::int64_t{77}), 77);
  EXPECT_TRUE(map.empty());  // NOLINT: a moved-from map is specified empty
  EXPECT_EQ(map.Find(std::int64_t{77}), nullptr);
  map.Set(5, 50);
  EXPECT_EQ(*map.Find(std::int64_t{5}), 50);

  moved = std::move(map);
  EXPECT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved.Find(std::int64_t{77}), nullptr);

  moved.Clear();
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(moved.Find(std::int64_t{5}), nullptr);
  EXPECT_EQ(moved.First(), nullptr);
  moved.Set(9, 90);
  EXPECT_EQ(moved.First()->first, 9);  // slot order starts over after Clear
}

}  // namespace
