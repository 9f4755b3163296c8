/*
 * Runs ConfigManager over small JSON texts in the fixture's Resources folder and pins its caching,
 * errors and lookups. A text is written before it is asked for by name, because the first load is
 * cached. Pointer comparisons show whether a map was shared or rebuilt, and the source's reference
 * counts show whether a load still holds its text.
 */
#include "core/data/config_manager.h"

#include <gtest/gtest.h>

#include "core/data/data_error.h"
#include "record_fixture.h"

namespace {

using core::ConfigManager;
using core::FieldType;

class ConfigManagerTest : public coretest::RecordFixture {
 protected:
  void Config(const std::string& name, const std::string& text) { assets.Write("Resources/" + name + ".txt", text); }
};

// A config is JSON inside JSON: each outer value is a string that is itself an object, so the
// inner quotes need the backslashes the raw literal keeps.
const char* kUrlConfig =
    R"({"Login":"{\"m_type\":0,\"m_content\":\"https://example.invalid/login\",\"m_enumType\":\"\"}",)"
    R"("Debug":"{\"m_type\":1,\"m_content\":\"true\",\"m_enumType\":\"\"}"})";

TEST_F(ConfigManagerTest, LoadsOnceSharesTheMapAndReloadsAfterCleanCache) {
  Config("URLConfig", kUrlConfig);
  auto first = ConfigManager::GetData("URLConfig");
  EXPECT_EQ(ConfigManager::GetData("URLConfig"), first);
  EXPECT_EQ(source->ReferenceCount("URLConfig"), 1);
  ASSERT_EQ(first->size(), 2u);
  EXPECT_EQ(first->begin()->first, "Login");  // file order

  EXPECT_EQ(ConfigManager::GetData("URLConfig", "Login").GetString(), "https://example.invalid/login");
  EXPECT_TRUE(ConfigManager::GetData("URLConfig", "Debug").GetBool());  // "true" reads as true

  ConfigManager::CleanCache();
  EXPECT_EQ(source->ReferenceCount("URLConfig"), 0);
  auto second = ConfigManager::GetData("URLConfig");
  // first is still held here, so the new map cannot land at the old address and the comparison
  // proves a reload.
  EXPECT_NE(second, first);
  EXPECT_EQ(first->size(), 2u);  // a map a caller holds stays valid
}

TEST_F(ConfigManagerTest, EmptyAndMalformedTexts) {
  Config("Empty", "{}");
  EXPECT_TRUE(ConfigManager::GetData("Empty")->empty());

  Config("Blank", "");
  try {
    ConfigManager::GetData("Blank");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "ConfigManager GetData not find Blank");
  }
  EXPECT_EQ(source->ReferenceCount("Blank"), 0);  // the failed load gave its reference back
  EXPECT_THROW(ConfigManager::GetData("Blank"), engine::Exception);  // and cached nothing

  // A missing text and a text that is no JSON object: an empty config, cached.
  auto missing = ConfigManager::GetData("Missing");
  EXPECT_TRUE(missing->empty());
  EXPECT_EQ(ConfigManager::GetData("Missing"), missing);
  Config("NotObject", "[1,2]");
  EXPECT_TRUE(ConfigManager::GetData("NotObject")->empty());

  // m_type holds a text where kUrlConfig has a number, so the load fails after the text was
  // fetched and must still return its reference.
  Config("BadMember", R"({"k":"{\"m_type\":\"x\"}"})");
  EXPECT_THROW(ConfigManager::GetData("BadMember"), core::DataError);
  EXPECT_EQ(source->ReferenceCount("BadMember"), 0);

  // Empty was loaded earlier in this test, so the failure comes from the key lookup and not from
  // the load.
  try {
    ConfigManager::GetData("Empty", "nokey");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "The given key 'nokey' was not present in the dictionary.");
  }
  ConfigManager::CleanCache();
  EXPECT_EQ(source->ReferenceCount("Empty"), 0);
}

TEST_F(ConfigManagerTest, ExistenceFollowsThePackagedTextsWithoutRegardToCase) {
  Config("SDKConfig_Android", "{}");
  EXPECT_TRUE(ConfigManager::GetIsExistConfig("sdkconfig_android"));
  EXPECT_FALSE(ConfigManager::GetIsExistConfig("EncryptionConfig"));
}

}  // namespace
