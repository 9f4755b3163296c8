/*
 * Checks which fields JsonObjectMapper handles and how JsonTool turns dictionaries, lists and
 * single objects into text and back. Dictionary values are stored as JSON text inside a JSON
 * string, so their quotes are escaped twice. Empty text reads as an empty container; broken text
 * or the wrong outer shape throws engine::Exception.
 */
#include "core/json/json_tool.h"

#include <gtest/gtest.h>

#include "engine/base/log.h"
#include "json_test_types.h"

namespace {

using core::JsonObjectMapper;
using core::JsonTool;
using namespace jsontest;

class JsonToolTest : public ::testing::Test {
 protected:
  JsonToolTest() { RegisterJsonTestTypes(); }
};

TEST_F(JsonToolTest, TheEngineMapperWritesSerialisableFieldsInMemberOrder) {
  Entry e{Kind::Vector3, "1,2,3", "", 5, {{"k", 1}}};
  // m_cache is dropped for its NonSerialized attribute and m_skipped for being a dictionary,
  // though both hold values here.
  EXPECT_EQ(JsonObjectMapper::ToJson(e), R"({"m_type":10,"m_content":"1,2,3","m_enumType":""})");
  Derived d;
  d.secret = "é";
  // NotJsonSerialized has no effect on this mapper, so secret is written, with é left as plain
  // UTF-8.
  EXPECT_EQ(JsonObjectMapper::ToJson(d), "{\"base_field\":1,\"own\":\"x\",\"secret\":\"é\"}");

  Entry back = JsonObjectMapper::FromJson<Entry>(R"({"m_type":1,"m_content":"7","m_cache":9,"m_skipped":{"k":2}})");
  EXPECT_EQ(back.m_type, Kind::Int);
  EXPECT_EQ(back.m_cache, 0);  // not serialisable, not read
  EXPECT_TRUE(back.m_skipped.empty());
  // An enumeration is written as a number but may also be read by name.
  EXPECT_EQ(JsonObjectMapper::FromJson<Entry>(R"({"m_type":"Vector3"})").m_type, Kind::Vector3);
}

TEST_F(JsonToolTest, DictionariesNestEachValueAsText) {
  engine::OrderedMap<std::string, Entry> records;
  records["speed"] = Entry{Kind::Int, "3", ""};
  records["name"] = Entry{Kind::String, "say \"hi\"", ""};
  const std::string text = JsonTool::Dictionary2Json(records);
  // Each quote around hi becomes \" in the entry's own text, and then \\\" when that text is put
  // into the outer string.
  EXPECT_EQ(text,
            R"({"speed":"{\"m_type\":1,\"m_content\":\"3\",\"m_enumType\":\"\"}",)"
            R"("name":"{\"m_type\":0,\"m_content\":\"say \\\"hi\\\"\",\"m_enumType\":\"\"}"})");
  auto back = JsonTool::Json2Dictionary<Entry>(text);
  ASSERT_EQ(back.size(), 2u);
  // Insertion order is kept; sorting would put "name" first.
  EXPECT_EQ(back.begin()->first, "speed");
  EXPECT_EQ(back.at("speed"), records.at("speed"));
  EXPECT_EQ(back.at("name"), records.at("name"));
}

TEST_F(JsonToolTest, ListsAndPlainValuesRoundTrip) {
  std::vector<Entry> list{{Kind::Int, "1", ""}, {Kind::String, "two", ""}};
  EXPECT_EQ(JsonTool::Json2List<Entry>(JsonTool::List2Json(list)), list);
  std::vector<std::string> words{"a", "b \"c\""};
  EXPECT_EQ(JsonTool::Json2List<std::string>(JsonTool::List2Json(words)), words);
  engine::OrderedMap<std::string, std::vector<int>> nested;
  nested["n"] = {1, 2};
  // Object2Json on a dictionary yields a form that Json2Dictionary reads back.
  auto back = JsonTool::Json2Dictionary<std::vector<int>>(JsonTool::Object2Json(nested));
  EXPECT_EQ(back.at("n"), (std::vector<int>{1, 2}));
  EXPECT_EQ(JsonTool::Json2Object<Inner>(R"({"n":2,"s":"t"})"), (Inner{2, "t"}));
}

TEST_F(JsonToolTest, EmptyTextIsEmptyAndBadTextThrows) {
  EXPECT_TRUE(JsonTool::Json2Dictionary<Entry>("").empty());
  EXPECT_TRUE(JsonTool::Json2List<Entry>("").empty());
  // In order: cut-off text, an array as the outer shape, an entry with an array for its
  // enumeration, an entry that is not JSON, and a bare number.
  const char* bad[] = {"{", "[]", "{\"k\":\"{\\\"m_type\\\":[]}\"}", "{\"k\":\"not json\"}", "7"};
  for (const char* text : bad) {
    EXPECT_THROW(JsonTool::Json2Dictionary<Entry>(text), engine::Exception) << text;
  }
  EXPECT_THROW(JsonTool::Json2List<Entry>("{}"), engine::Exception);
}

}  // namespace
