/*
 * Checks the row object cache that DataGenerateManager keeps for each row class. Asking for an id
 * makes an object whose LoadData finds the row in a DataManager table and copies its cells into
 * fields; later requests return the same object until the cache is emptied. The fixture clears the
 * Planet rows, and tests that load another row class clear that class themselves, because the
 * caches are static and outlive a test.
 */
#include "core/data/data_generate.h"

#include <gtest/gtest.h>

#include "core/io/text_source.h"
#include "test_support.h"

namespace gentest {

// Reads the table "Planet"; the "Generate" in its name is dropped.
class PlanetGenerate : public core::DataGenerateBase {
 public:
  std::string m_key;
  int m_Size = 0;
  // Counts failed LoadData calls too, since the increment comes before the lookup. A derived class
  // without its own counter adds to this one.
  static inline int loads = 0;
  void LoadData(const std::string& key) override {
    ++loads;
    // The table handle is a temporary; the row stays usable because DataManager's cache keeps the
    // table alive.
    const core::SingleData* row = core::DataManager::GetData("Planet")->GetLineFromKey(key);
    if (row == nullptr) throw engine::Exception("PlanetGenerate LoadData Exception Not Fond key ->" + key + "<-");
    m_key = key;
    m_Size = row->GetInt("Size");
  }
};

// Reads the table of its own name, and only through the class's own table.
class Planet : public core::DataGenerateBase {};

// A second class, so the memory-event test sees a first registration.
class FreeableGenerate : public PlanetGenerate {};

}  // namespace gentest

namespace {

using core::DataGenerateManager;
using gentest::PlanetGenerate;

class DataGenerateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = std::make_shared<core::FolderTextSource>(dir_.path());
    core::TextSource::Set(source_);
    dir_.Write("Resources/Planet.txt", "id\tSize\ntype\tInt\n1\t10\n2\t20\n3\t30\n");
    // rock leaves Cost empty and so takes 5 from the default row, while moon has its own 7.
    dir_.Write("Resources/item.txt", "id\tItemName\tCost\ntype\tString\tInt\ndefault\t\t5\nrock\tRock\t\nmoon\tMoon\t7\n");
    DataGenerateManager<PlanetGenerate>::CleanCache();
  }
  // The text source goes last, because cleaning the table cache gives text references back to it.
  void TearDown() override {
    DataGenerateManager<PlanetGenerate>::CleanCache();
    core::DataManager::CleanCache();
    core::TextSource::Set(nullptr);
  }
  coretest::ScratchFolder dir_;
  std::shared_ptr<core::FolderTextSource> source_;
  coretest::LogCapture log_;
};

// The table name is the class name without its namespace and without Generate, so PlanetGenerate
// and Planet share one table name.
TEST_F(DataGenerateTest, DataNameDropsGenerate) {
  EXPECT_EQ(DataGenerateManager<PlanetGenerate>::DataName(), "Planet");
  EXPECT_EQ(DataGenerateManager<gentest::Planet>::DataName(), "Planet");
  EXPECT_EQ(DataGenerateManager<core::itemGenerate>::DataName(), "item");
}

TEST_F(DataGenerateTest, RowsAreCachedByIdAndFailuresCacheNothing) {
  auto a = DataGenerateManager<PlanetGenerate>::GetData("2");
  EXPECT_EQ(a->m_Size, 20);
  EXPECT_EQ(DataGenerateManager<PlanetGenerate>::GetData(std::string("2")), a);
  EXPECT_TRUE(DataGenerateManager<PlanetGenerate>::GetExistKey("3"));
  EXPECT_FALSE(DataGenerateManager<PlanetGenerate>::GetExistKey("9"));

  // The rows read above were counted as well, so the count restarts to cover just the two failing
  // calls.
  PlanetGenerate::loads = 0;
  EXPECT_THROW(DataGenerateManager<PlanetGenerate>::GetData("9"), engine::Exception);
  EXPECT_THROW(DataGenerateManager<PlanetGenerate>::GetData("9"), engine::Exception);
  EXPECT_EQ(PlanetGenerate::loads, 2);  // tried again: nothing was cached
  try {
    DataGenerateManager<PlanetGenerate>::GetData(static_cast<const char*>(nullptr));
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "DataGenerateManager<PlanetGenerate> GetData key is Null !");
  }
}

std::vector<std::string> Keys(const DataGenerateManager<PlanetGenerate>::List& list) {
  std::vector<std::string> keys;
  for (const auto& row : list) keys.push_back(row->m_key);
  return keys;
}

TEST_F(DataGenerateTest, PreLoadKeepsEarlierRowsAndAllDataRebuildsInTheSameList) {
  using M = DataGenerateManager<PlanetGenerate>;
  // The list object is the cache's own, so a reference taken now shows every later change.
  const auto& list = M::GetAllDataList();
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"1", "2", "3"}));

  M::CleanCache();
  // Loading 3 first puts it at the front; PreLoad then adds the ids not yet cached, 1 and 2, in
  // table order.
  auto three = M::GetData("3");
  M::PreLoad();
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"3", "1", "2"}));  // the earlier row keeps its place
  EXPECT_EQ(M::GetData("3"), three);

  const auto& again = M::GetAllDataList();
  EXPECT_EQ(&again, &list);                                          // the same list object ...
  EXPECT_EQ(Keys(list), (std::vector<std::string>{"1", "2", "3"}));  // ... in table order ...
  EXPECT_NE(M::GetData("3"), three);                                 // ... with new objects
  EXPECT_EQ(M::GetAllData().size(), 3u);
}

TEST_F(DataGenerateTest, ItemRowsReadTheirCellsWithDefaults) {
  auto rock = DataGenerateManager<core::itemGenerate>::GetData("rock");
  EXPECT_EQ(rock->m_key, "rock");
  EXPECT_EQ(rock->m_ItemName, "Rock");
  EXPECT_EQ(rock->m_Cost, 5);
  try {
    DataGenerateManager<core::itemGenerate>::GetData("nope");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "itemGenerate LoadData Exception Not Fond key ->nope<-");
  }
  DataGenerateManager<core::itemGenerate>::CleanCache();
}

TEST_F(DataGenerateTest, OnlyFreeHeapMemoryEmptiesTheRowCache) {
  // The events are cleared before the class is first used, so that a handler added on that use is
  // still there when the two events are sent. The inherited LoadData asks for Planet by name, so
  // these rows need no table called Freeable.
  core::GlobalEvent::ResetForTests();
  using M = DataGenerateManager<gentest::FreeableGenerate>;
  EXPECT_FALSE(M::IsInit());
  auto row = M::GetData("1");
  EXPECT_TRUE(M::IsInit());
  core::GlobalEvent::DispatchEvent(core::MemoryEvent::FreeMemory);
  EXPECT_EQ(M::GetData("1"), row);
  core::GlobalEvent::DispatchEvent(core::MemoryEvent::FreeHeapMemory);
  // row still holds the old object, so a different pointer means a fresh load.
  EXPECT_NE(M::GetData("1"), row);
  M::CleanCache();
  core::GlobalEvent::ResetForTests();
}

}  // namespace
