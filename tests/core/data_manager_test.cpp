/*
 * Exercises DataManager's table cache over a folder of tab separated texts. A request by name
 * fetches a text from the current TextSource, parses it into a shared DataTable and keeps it; a
 * failed request comes out as a DataError that names the table. The source must be set before the
 * first request and stay until the cache is cleaned, since cached tables hold references that
 * cleaning gives back.
 */
#include "core/data/data_manager.h"

#include "core/data/data_error.h"
#include "core/io/text_source.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

using core::DataManager;

class DataManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = std::make_shared<core::FolderTextSource>(dir_.path());
    core::TextSource::Set(source_);
    dir_.Write("Resources/item.txt", "id\tName\n1\tRock\n");
    dir_.Write("Resources/Sub/Levels.txt", "id\tN\n1\t2\n");
    // The only row has one cell for two columns, which makes parsing fail after the text was
    // found.
    dir_.Write("Resources/broken.txt", "id\tA\n1\n");
    dir_.Write("Resources/empty.txt", "");
  }
  void TearDown() override {
    DataManager::CleanCache();
    core::TextSource::Set(nullptr);
  }
  // Returns the DataError text, or an empty string when the load works; another exception type
  // escapes and fails the test.
  static std::string ErrorOf(std::string_view name) {
    try {
      DataManager::GetData(name);
    } catch (const core::DataError& e) {
      return e.what();
    }
    return "";
  }
  coretest::ScratchFolder dir_;
  std::shared_ptr<core::FolderTextSource> source_;
};

TEST_F(DataManagerTest, LoadsOnceAndSharesTheTable) {
  auto a = DataManager::GetData("item");
  auto b = DataManager::GetData("item");
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(a->m_tableName, "item");
  EXPECT_EQ(a->GetLineFromKey("1")->GetString("Name"), "Rock");
  EXPECT_EQ(source_->ReferenceCount("item"), 1);

  DataManager::CleanCache();
  EXPECT_EQ(source_->ReferenceCount("item"), 0);
  EXPECT_FALSE(DataManager::IsCached("item"));
  auto c = DataManager::GetData("item");
  // a is still held, so its address cannot be reused and the inequality proves a new table.
  EXPECT_NE(c.get(), a.get());
  EXPECT_EQ(a->GetLineFromKey("1")->GetString("Name"), "Rock");  // a reader's table stays alive
}

TEST_F(DataManagerTest, NamesMatchWithoutRegardToCaseAndMayHoldFolders) {
  EXPECT_EQ(DataManager::GetData("ITEM")->Count(), 1u);
  EXPECT_EQ(DataManager::GetData("sub/levels")->GetLineFromKey("1")->GetInt("N"), 2);
  EXPECT_TRUE(DataManager::GetIsExistData("Item"));
  EXPECT_FALSE(DataManager::GetIsExistData("nothing"));
}

TEST_F(DataManagerTest, FailuresAreWrappedCacheNothingAndGiveTheReferenceBack) {
  auto missing = ErrorOf("nothing");
  EXPECT_EQ(missing.rfind("GetData Exception ->nothing<- : ", 0), 0u) << missing;
  EXPECT_NE(missing.find("DataTable Analysis Error: "), std::string::npos);

  // A text that exists but is empty is reported as not found, while a missing one fails in the
  // parser.
  auto empty = ErrorOf("empty");
  EXPECT_EQ(empty.rfind("GetData Exception ->empty<- : ", 0), 0u);
  EXPECT_NE(empty.find("Dont Find ->empty<-"), std::string::npos);

  auto broken = ErrorOf("broken");
  EXPECT_EQ(broken.rfind("GetData Exception ->broken<- : ", 0), 0u);
  EXPECT_NE(broken.find("解析正文"), std::string::npos);

  for (const char* name : {"nothing", "empty", "broken"}) {
    EXPECT_FALSE(DataManager::IsCached(name));
    EXPECT_EQ(source_->ReferenceCount(name), 0) << name;
  }
}

TEST_F(DataManagerTest, NamesThatLeaveTheResourcesFolderFindNothing) {
  // This file exists one level above Resources, so ../secret fails because of its name and not for
  // want of a file.
  dir_.Write("secret.txt", "id\tA\n1\tx\n");
  coretest::LogCapture log;
  for (const char* name : {"../secret", "/etc/passwd", "Sub/../../secret", "a\\b", ""}) {
    EXPECT_FALSE(DataManager::GetIsExistData(name)) << name;
    EXPECT_FALSE(ErrorOf(name).empty()) << name;
  }
}

}  // namespace
