/*
 * Tests saving, loading and cleaning records, both through the static manager and on a table
 * alone. A value goes from a typed field into a table, from there as JSON text into one file per
 * record name, and back into a cached table on the next load. The cache answers before the file
 * does, so tests that want to see the disk call CleanCache first. Others write the file by hand,
 * to check which texts are accepted, which are moved aside and which raise an error.
 */
#include "core/data/record_manager.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/data/data_error.h"
#include "core/json/json_tool.h"
#include "core/events/memory_event.h"
#include "record_fixture.h"

namespace {

using core::FieldType;
using core::RecordManager;
using core::RecordTable;
using core::SingleField;
namespace fs = std::filesystem;

class RecordTest : public coretest::RecordFixture {};

// Each field is stored as JSON text inside a JSON string, so its quotes and backslashes are
// escaped once more: {"a":1} becomes {\"a\":1}. Control characters are not handled, so the inner
// text must not contain them.
std::string Escaped(const std::string& inner) {
  std::string out;
  for (char c : inner) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

TEST_F(RecordTest, EveryFieldTypeSurvivesASaveAndAFreshLoad) {
  // One value of each type, with texts that need escaping and non-ASCII text.
  const std::vector<SingleField> fields = {
      SingleField(std::string("line1\nline2\t\"quoted\" \\ 星球 \x01")),
      SingleField(true),
      SingleField(-2147483647),
      SingleField(0.1f),
      SingleField(engine::Vector2{1.5f, -2}),
      SingleField(engine::Vector3{1e-7f, 2, -3.25f}),
      SingleField(engine::Color{0.2f, 0.4f, 0.6f, 0.8f}),
      SingleField(FieldType::Enum, std::string("Plum"), "Fruit"),
      SingleField(std::vector<std::string>{"a", "b|", ""}),
      SingleField(FieldType::IntArray, std::string("1|2|-3"), ""),
      SingleField(FieldType::FloatArray, std::string("0.5|1"), ""),
      SingleField(FieldType::BoolArray, std::string("True|False"), ""),
      SingleField(FieldType::Vector2Array, std::string("1,2|3,4"), ""),
      SingleField(FieldType::Vector3Array, std::string("1,2,3"), ""),
  };
  ASSERT_EQ(fields.size(), 14u);
  // Key number i belongs to fields[i]; the typed getters at the end rely on this order.
  for (std::size_t i = 0; i < fields.size(); ++i) RecordManager::SaveRecord("All", "k" + std::to_string(i), fields[i]);

  // Without this, GetData would return the table still in memory and the file would not be tested.
  RecordManager::CleanCache();
  auto table = RecordManager::GetData("All");
  ASSERT_EQ(table->Count(), fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(table->GetRecord("k" + std::to_string(i)), fields[i]) << i;

  // The typed getters of the manager read the same values back.
  EXPECT_EQ(RecordManager::GetStringRecord("All", "k0", ""), fields[0].m_content);
  EXPECT_TRUE(RecordManager::GetBoolRecord("All", "k1", false));
  EXPECT_EQ(RecordManager::GetIntRecord("All", "k2", 0), -2147483647);
  // The comparison is exact, so the text must hold enough digits to give back the very same float.
  EXPECT_EQ(RecordManager::GetFloatRecord("All", "k3", 0), 0.1f);
  EXPECT_EQ(RecordManager::GetVector2Record("All", "k4", {}), (engine::Vector2{1.5f, -2}));
  EXPECT_EQ(RecordManager::GetVector3Record("All", "k5", {}), (engine::Vector3{1e-7f, 2, -3.25f}));
  EXPECT_EQ(RecordManager::GetColorRecord("All", "k6", {}), (engine::Color{0.2f, 0.4f, 0.6f, 0.8f}));
}

TEST_F(RecordTest, FirstSaveWritesTheExactFileText) {
  EXPECT_TRUE(RecordManager::GetBoolRecord("GameSettingData", "k", true));
  EXPECT_FALSE(fs::exists(RecordFile("GameSettingData")));  // reading creates no file

  RecordManager::SaveRecord("GameSettingData", "k", false);
  EXPECT_EQ(RecordFile("GameSettingData"), fs::path(root.Path()) / "persistent" / "Record" / "GameSettingData.json");
  // The outer object maps the key to a string, and that string is itself the JSON of the field:
  // type number 1 with the content "False".
  EXPECT_EQ(RecordText("GameSettingData"),
            R"({"k":"{\"m_type\":1,\"m_content\":\"False\",\"m_enumType\":\"\"}"})");

  RecordManager::SaveRecord("R", "v", engine::Vector2{1.5f, -2});
  RecordManager::SaveRecord("R", "e", SingleField(FieldType::Enum, std::string("Plum"), "Fruit"));
  // Both saves went to the same record, so the second one must keep the first key and add its own
  // after it.
  EXPECT_EQ(RecordText("R"), "{\"v\":\"" + Escaped(R"({"m_type":4,"m_content":"1.5,-2","m_enumType":""})") +
                                 "\",\"e\":\"" + Escaped(R"({"m_type":7,"m_content":"Plum","m_enumType":"Fruit"})") +
                                 "\"}");
}

TEST_F(RecordTest, KeysKeepTheOrderTheyWereFirstSaved) {
  RecordManager::SaveRecord("Order", "a", 1);
  RecordManager::SaveRecord("Order", "b", 2);
  // Saving an existing key replaces the value in place: "a" becomes 3 but stays ahead of "b".
  RecordManager::SaveRecord("Order", "a", 3);
  const std::string text = RecordText("Order");
  EXPECT_LT(text.find("\"a\""), text.find("\"b\""));
  RecordManager::CleanCache();
  auto table = RecordManager::GetData("Order");
  std::vector<std::string> keys;
  // Walking the reloaded table shows that the order also survives the way through the file.
  for (const auto& [key, field] : table->Fields()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(table->GetRecord("a", 0), 3);
}

TEST_F(RecordTest, TableLookupsAndDefaults) {
  RecordTable table;
  EXPECT_EQ(table.GetRecord("x", std::string("d")), "d");
  // A plain literal must be taken as text; by the language's overload rules a const char* would go
  // to bool before std::string.
  EXPECT_EQ(table.GetRecord("x", "d"), "d");
  EXPECT_EQ(table.GetRecord("x", 7), 7);
  EXPECT_EQ(table.GetRecord("x", 0.5f), 0.5f);
  EXPECT_EQ(table.GetRecord("x", engine::Vector3{1, 2, 3}), (engine::Vector3{1, 2, 3}));
  try {
    // Without a default, a missing key is an error that names the key.
    table.GetRecord("missing");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "RecordTable Not Find missing");
  }
  // The default is only for a missing key: a stored text that does not convert throws.
  table.SetRecord("s", std::string("abc"));
  EXPECT_THROW(table.GetRecord("s", 0), core::DataError);
  EXPECT_THROW(table.GetRecord("s", engine::Vector2{}), std::exception);

  table.SetEnumRecord("fruit", core::MemoryEvent::FreeMemory);
  // An enum value set this way is stored as a String holding the enumerator's name, not as the
  // Enum type.
  EXPECT_EQ(table.GetRecord("fruit").m_type, FieldType::String);
  EXPECT_EQ(table.GetRecord("fruit", ""), "FreeMemory");
}

TEST_F(RecordTest, CleanRecordLeavesAnEmptyObjectAndCleanCacheRereads) {
  RecordManager::SaveRecord("Guide", "step", 3);
  RecordManager::CleanRecord("Guide");
  // Cleaning a record does not delete its file; it writes an empty object.
  EXPECT_EQ(RecordText("Guide"), "{}");
  EXPECT_EQ(RecordManager::GetData("Guide")->Count(), 0u);

  // Another writer changes the file: seen only after CleanCache.
  WriteRecordFile("Guide", RecordTable::Serialize([] {
                    RecordTable t;
                    t.SetRecord("step", 9);
                    return t;
                  }()));
  // The cached table is still the emptied one, so the default -1 comes back although the file now
  // holds 9.
  EXPECT_EQ(RecordManager::GetIntRecord("Guide", "step", -1), -1);
  RecordManager::CleanCache();
  EXPECT_EQ(RecordManager::GetIntRecord("Guide", "step", -1), 9);

  // A table changed but not saved is lost at CleanCache.
  RecordManager::GetData("Guide")->SetRecord("step", 10);
  RecordManager::CleanCache();
  EXPECT_EQ(RecordManager::GetIntRecord("Guide", "step", -1), 9);
}

TEST_F(RecordTest, AnUnreadableFileIsKeptAsideNotOverwritten) {
  // These fail as a whole: no JSON, JSON cut short, an array, a bare string, and bytes that are
  // not valid UTF-8.
  for (const std::string text : {"abc", "{\"k\":", "[1,2]", "\"just text\"", "{\"bad\":\"\xff\xfe\"}"}) {
    RecordManager::CleanCache();
    // The file set aside in the last round must go too, or this round's file would get a numbered
    // name and the check on ".unreadable" would read the old text.
    fs::remove_all(RecordManager::RecordFolder());
    WriteRecordFile("Pay", text);
    // An emptied log makes sure that the message found below belongs to this text.
    log.Clear();

    EXPECT_EQ(RecordManager::GetData("Pay")->Count(), 0u) << text;
    // The file is moved, not copied, which leaves the name free for the next save.
    EXPECT_FALSE(fs::exists(RecordFile("Pay"))) << text;
    fs::path aside = RecordFile("Pay");
    aside += ".unreadable";
    EXPECT_EQ(coretest::ReadAll(aside), text);
    EXPECT_TRUE(log.Contains("kept as")) << text;

    RecordManager::SaveRecord("Pay", "order", std::string("o-1"));
    // The new file holds just the new key; nothing of the broken text is carried into it.
    EXPECT_EQ(RecordTable::Analysis(RecordText("Pay")).Count(), 1u);
    EXPECT_EQ(coretest::ReadAll(aside), text);  // the old text is still there
  }
}

TEST_F(RecordTest, AFileThatCannotBeReadIsKeptAsideToo) {
  // Something that exists under the record's name but cannot be read as a file.
  fs::create_directories(RecordFile("Odd") / "keep");
  EXPECT_EQ(RecordManager::GetData("Odd")->Count(), 0u);
  fs::path aside = RecordFile("Odd");
  aside += ".unreadable";
  EXPECT_TRUE(fs::is_directory(aside / "keep"));
  // With the odd folder out of the way, saving under the same name works again.
  RecordManager::SaveRecord("Odd", "k", 1);
  EXPECT_EQ(RecordManager::GetIntRecord("Odd", "k", 0), 1);
  EXPECT_TRUE(log.Contains("cannot be read"));
}

TEST_F(RecordTest, AsideNamesDoNotOverwriteEarlierOnes) {
  WriteRecordFile("Pay", "first");
  RecordManager::GetData("Pay");
  // The first load left an empty table in the cache; without this call the second file would not
  // be read.
  RecordManager::CleanCache();
  WriteRecordFile("Pay", "second");
  RecordManager::GetData("Pay");
  fs::path first = RecordFile("Pay"), second = RecordFile("Pay");
  first += ".unreadable";
  second += ".unreadable-1";
  EXPECT_EQ(coretest::ReadAll(first), "first");
  // The second file gets "-1" added, since the plain name is already taken.
  EXPECT_EQ(coretest::ReadAll(second), "second");
}

TEST_F(RecordTest, AnEmptyFileAndAByteOrderMarkAreFine) {
  WriteRecordFile("E", "");
  EXPECT_EQ(RecordManager::GetData("E")->Count(), 0u);
  // An empty file counts as a record without keys, so it is left in its place.
  EXPECT_TRUE(fs::exists(RecordFile("E")));
  // The three bytes of the mark come before the opening brace and are skipped. The field also has
  // no m_enumType, which is allowed.
  WriteRecordFile("B", "\xEF\xBB\xBF{\"k\":\"{\\\"m_type\\\":2,\\\"m_content\\\":\\\"5\\\"}\"}");
  EXPECT_EQ(RecordManager::GetIntRecord("B", "k", 0), 5);
}

TEST_F(RecordTest, AMemberThatIsNoTypedValueFailsAndTouchesNothing) {
  // Here the file is a valid JSON object and only a member is wrong: not an object, an unknown
  // type name, a number that is no type (99, -1, 1.5), or a part of the wrong kind.
  const std::string bad[] = {
      R"({"k":5})",
      R"({"k":"not json"})",
      R"({"k":"[1]"})",
      R"({"k":"{\"m_type\":\"Nope\"}"})",
      R"({"k":"{\"m_type\":99}"})",
      R"({"k":"{\"m_type\":-1}"})",
      R"({"k":"{\"m_type\":1.5}"})",
      R"({"k":"{\"m_content\":5}"})",
      R"({"k":"{\"m_enumType\":[]}"})",
  };
  for (const auto& text : bad) {
    WriteRecordFile("Bad", text);
    try {
      RecordManager::GetData("Bad");
      ADD_FAILURE() << "no error for " << text;
    } catch (const core::DataError& e) {
      // The message must name the key, so that the bad member can be found in a large file.
      EXPECT_NE(std::string(e.what()).find("->k<-"), std::string::npos) << e.what();
    }
    EXPECT_THROW(RecordManager::GetData("Bad"), core::DataError);  // nothing was cached
    // Unlike a file that cannot be parsed, this one keeps its name and its text.
    EXPECT_EQ(RecordText("Bad"), text);
  }
  // Lenient where the mapper is: a type by name, an inline object, unknown and null members.
  WriteRecordFile("Ok", R"({"a":"{\"m_type\":\"Int\",\"m_content\":\"4\",\"x\":1}","b":{"m_type":1,"m_content":"True"},)"
                        R"("c":"{\"m_content\":null}"})");
  auto table = RecordManager::GetData("Ok");
  EXPECT_EQ(table->GetRecord("a").m_type, FieldType::Int);
  EXPECT_EQ(table->GetRecord("a", 0), 4);
  EXPECT_TRUE(table->GetRecord("b", false));
  // A null content counts as not given, and the type is left out too, so the result equals a
  // default field.
  EXPECT_EQ(table->GetRecord("c"), SingleField());
}

TEST_F(RecordTest, AFailedSaveThrowsAndKeepsTheOldFile) {
  RecordManager::SaveRecord("Keep", "k", 1);
  // The folder cannot take the temporary file: make the record file's place a folder the rename cannot
  // replace.
  fs::remove(RecordFile("Keep"));
  // A file cannot be renamed onto a folder, so the last step of the save fails.
  fs::create_directories(RecordFile("Keep") / "inside");
  try {
    RecordManager::SaveRecord("Keep", "k", 2);
    FAIL() << "a failed save reported success";
  } catch (const engine::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("Record save failed ->Keep<-"), std::string::npos);
  }
  // The failed save must not clear away what stands in the record's place.
  EXPECT_TRUE(fs::is_directory(RecordFile("Keep") / "inside"));

  // No record folder possible at all: the persistent folder is a file.
  RecordManager::CleanCache();
  fs::remove_all(RecordManager::RecordFolder());
  // A plain file now has the folder's name, so the folder cannot be created and the save has to
  // throw.
  std::ofstream(RecordManager::RecordFolder()) << "x";
  EXPECT_THROW(RecordManager::SaveRecord("New", "k", 1), engine::Exception);
}

TEST_F(RecordTest, CleanAllRecordEmptiesTheFolderButKeepsIt) {
  // No folder yet: it fails before the cache is emptied.
  auto cached = RecordManager::GetData("A");
  EXPECT_THROW(RecordManager::CleanAllRecord(), std::exception);
  // This compares pointers: getting the very same table back proves that the cache was not
  // touched.
  EXPECT_EQ(RecordManager::GetData("A"), cached);

  RecordManager::SaveRecord("A", "k", 1);
  RecordManager::SaveRecord("B", "k", 2);
  // A subfolder is added because cleaning has to remove whatever is in the folder, not just record
  // files.
  fs::create_directories(RecordManager::RecordFolder() / "sub");
  RecordManager::CleanAllRecord();
  EXPECT_TRUE(fs::is_directory(RecordManager::RecordFolder()));
  EXPECT_TRUE(fs::is_empty(RecordManager::RecordFolder()));
  // With the cache still filled this would give 1.
  EXPECT_EQ(RecordManager::GetIntRecord("A", "k", -1), -1);  // the cache went too
}

// The record text and the engine mapper's dictionary form are one format: each side reads what the other
// writes.
TEST_F(RecordTest, TheRecordTextIsJsonToolsDictionaryForm) {
  RecordTable table;
  table.SetRecord("s", std::string("a \"b\" \\ 星\n"));
  table.SetRecord("b", false);
  table.SetRecord("v", engine::Vector2{1.5f, -2});
  table.SetRecord("e", SingleField(FieldType::Enum, std::string("Plum"), "Fruit"));
  const std::string text = RecordTable::Serialize(table);
  // The texts must match byte for byte, key order and escaping included.
  EXPECT_EQ(core::JsonTool::Dictionary2Json(table.Fields()), text);

  // The other direction: the general mapper has to unpack the nested text of each member into a
  // field.
  auto read = core::JsonTool::Json2Dictionary<SingleField>(text);
  // Equal sizes together with the lookup of each key below mean that no key is missing and none
  // was added.
  ASSERT_EQ(read.size(), table.Count());
  for (const auto& [key, field] : table.Fields()) EXPECT_EQ(read.at(key), field) << key;
}

}  // namespace
