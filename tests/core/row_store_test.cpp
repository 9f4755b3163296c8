#include "core/data/row_store.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace {

struct Row {
  std::string text;
};

// Random adds, finds and removes over a small id space, checked against a map: removals close the gaps in
// the index's probe runs, so every later lookup shows a gap closed wrongly. A row keeps its address while it
// is stored, through a move of the store too.
TEST(RowStore, FollowsAMapThroughAddsAndRemovesAndKeepsAddresses) {
  core::RowStore<Row> store;
  std::map<std::string, std::pair<std::string, const Row*>> model;
  std::mt19937 rng(7);
  for (int step = 0; step < 40000; ++step) {
    const std::string id = "r" + std::to_string(rng() % 3000);
    switch (rng() % 3) {
      case 0: {
        auto [row, fresh] = store.TryEmplace(id);
        ASSERT_EQ(fresh, !model.count(id)) << id;
        if (fresh) {
          ASSERT_TRUE(row->text.empty()) << "a reused place must hold a fresh row";
          row->text = "v" + std::to_string(step);
          model[id] = {row->text, row};
        } else {
          ASSERT_EQ(row, model[id].second);
        }
        break;
      }
      case 1:
        ASSERT_EQ(store.Erase(id), model.erase(id) == 1) << id;
        break;
      default: {
        const Row* row = store.Find(id);
        auto it = model.find(id);
        ASSERT_EQ(row != nullptr, it != model.end()) << id;
        if (row) {
          ASSERT_EQ(row, it->second.second);
          ASSERT_EQ(row->text, it->second.first);
        }
      }
    }
    ASSERT_EQ(store.Size(), model.size());
    if (step == 20000) {
      core::RowStore<Row> moved = std::move(store);
      store = std::move(moved);
    }
  }
  for (const auto& [id, entry] : model) ASSERT_EQ(store.Find(id), entry.second) << id;
  std::size_t visited = 0;
  store.ForEach([&](Row&) { ++visited; });
  EXPECT_EQ(visited, model.size());
}

TEST(RowStore, ReservedRowsAndAnEmptyStore) {
  core::RowStore<Row> store;
  EXPECT_EQ(store.Find("a"), nullptr);
  EXPECT_FALSE(store.Erase("a"));
  store.Reserve(1000);
  EXPECT_EQ(store.Find("a"), nullptr);
  const Row* first = store.TryEmplace("a").first;
  for (int i = 0; i < 2000; ++i) store.TryEmplace(std::to_string(i));  // past the reservation
  EXPECT_EQ(store.Find("a"), first);
  EXPECT_EQ(store.Size(), 2001u);
  core::RowStore<Row> moved = std::move(store);
  EXPECT_EQ(store.Size(), 0u);
  EXPECT_EQ(store.Find("a"), nullptr);
  EXPECT_EQ(moved.Find("a"), first);
}

}  // namespace
