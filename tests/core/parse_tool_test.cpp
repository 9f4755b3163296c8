/*
 * Checks how ParseTool turns cell text into numbers, vectors, colours and arrays, and how it
 * writes them back. Lists are split at "|" and the components of a vector at ",". Text that does
 * not parse throws core::DataError, while an unsupported type for a single object or too few
 * separators when writing an array is logged instead. The words that stand for null or an empty
 * list differ from method to method, and their case matters in several of them.
 */
#include "core/data/parse_tool.h"

#include "core/data/data_error.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using core::FieldType;
using core::NestedArray;
using core::ParseTool;
using engine::Color;
using engine::Vector2;
using engine::Vector3;

TEST(ParseTool, Integers) {
  // Surrounding whitespace, a plus sign and leading zeros are accepted, and both ends of the
  // 32-bit range fit.
  const std::pair<const char*, int> good[] = {{"0", 0},         {"42", 42},   {"-7", -7},
                                              {"+7", 7},        {" 12 ", 12}, {"\t5\n", 5},
                                              {"2147483647", 2147483647}, {"-2147483648", std::numeric_limits<int>::min()},
                                              {"007", 7}};
  for (const auto& [text, value] : good) EXPECT_EQ(ParseTool::GetInt(text), value) << text;
  // 2147483648 and -2147483649 lie one step outside the range and must throw, not wrap. A
  // thousands comma is refused here, though GetFloat takes it.
  for (const char* bad : {"", " ", "1.5", "1,000", "12a", "--1", "+", "2147483648", "-2147483649",
                          "99999999999999999999", "1 2", "null", "0x10"}) {
    EXPECT_THROW(ParseTool::GetInt(bad), core::DataError) << bad;
  }
}

TEST(ParseTool, Floats) {
  // Commas count as group separators and are ignored wherever they stand between digits, so "1,5"
  // is 15 and not 1.5. A value too small for a float becomes 0, while one too large, such as 1e50,
  // throws.
  const std::pair<const char*, float> good[] = {
      {"1.5", 1.5f},  {"-0.25", -0.25f}, {" 3 ", 3.f},        {"1,000.5", 1000.5f}, {"1e3", 1000.f},
      {"2.5E-2", 0.025f}, {".5", 0.5f}, {"5.", 5.f},          {"+4", 4.f},          {"1,5", 15.f},
      {"1e-50", 0.f}};
  for (const auto& [text, value] : good) EXPECT_FLOAT_EQ(ParseTool::GetFloat(text), value) << text;
  // The point is always ".", whatever the device's locale says.
  for (const char* bad : {"", ".", "-", "1.2.3", "e5", "1e", "abc", ",5", "1 .5", "NaN", "1e50"}) {
    EXPECT_THROW(ParseTool::GetFloat(bad), core::DataError) << bad;
  }
}

TEST(ParseTool, BoolsAndStrings) {
  // Case and surrounding spaces do not matter, but 1 and 0 are not booleans.
  EXPECT_TRUE(ParseTool::GetBool("true"));
  EXPECT_FALSE(ParseTool::GetBool("False"));
  EXPECT_TRUE(ParseTool::GetBool(" TRUE "));
  for (const char* bad : {"1", "0", "yes", "", "truee"}) EXPECT_THROW(ParseTool::GetBool(bad), core::DataError);

  // A null string is an empty optional, which differs from the empty text checked below.
  EXPECT_EQ(ParseTool::GetString("NULL"), std::nullopt);
  EXPECT_EQ(ParseTool::GetString("null"), std::nullopt);
  EXPECT_EQ(ParseTool::GetString("nul"), "nul");
  EXPECT_EQ(ParseTool::GetString(""), "");
}

TEST(ParseTool, Lists) {
  using Strings = std::vector<std::string>;
  EXPECT_EQ(ParseTool::String2StringArray("None"), Strings{});
  EXPECT_EQ(ParseTool::String2StringArray("null"), Strings{});
  EXPECT_EQ(ParseTool::String2StringArray("Null"), Strings{});
  EXPECT_EQ(ParseTool::String2StringArray(""), Strings{});
  // Only the exact spellings above mean an empty list; "none" in lower case is an ordinary
  // element.
  EXPECT_EQ(ParseTool::String2StringArray("none"), Strings{"none"});
  // Nothing between two separators is kept as an empty string, so the later elements keep their
  // index.
  EXPECT_EQ(ParseTool::String2StringArray("a||b"), (Strings{"a", "", "b"}));

  EXPECT_EQ(ParseTool::String2IntArray(""), std::vector<int>{});
  // Unlike the string list, the int list does not take "null" as empty and fails trying to read it
  // as a number.
  EXPECT_THROW(ParseTool::String2IntArray("null"), core::DataError);
  EXPECT_EQ(ParseTool::String2IntArray("1|-2|3"), (std::vector<int>{1, -2, 3}));
  EXPECT_THROW(ParseTool::String2IntArray("1|x"), core::DataError);
  EXPECT_EQ(ParseTool::String2FloatArray("None"), std::vector<float>{});
  EXPECT_EQ(ParseTool::String2FloatArray("0.5|2"), (std::vector<float>{0.5f, 2.f}));
  EXPECT_EQ(ParseTool::String2BoolArray("true|FALSE"), (std::vector<bool>{true, false}));
}

TEST(ParseTool, VectorsAndColours) {
  // Surplus components are ignored, so the 5 is dropped; too few of them throw, as checked further
  // down.
  EXPECT_EQ(ParseTool::String2Vector2("3,4,5"), (Vector2{3, 4}));
  EXPECT_EQ(ParseTool::String2Vector3("1,2.5,-3"), (Vector3{1, 2.5f, -3}));
  // Alpha may be left out and is then 1.
  EXPECT_EQ(ParseTool::String2Color("1,0,0"), (Color{1, 0, 0, 1}));
  EXPECT_EQ(ParseTool::String2Color("0.1,0.2,0.3,0.4"), (Color{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(ParseTool::String2Vector2Array("1,2|3,4"), (std::vector<Vector2>{{1, 2}, {3, 4}}));
  EXPECT_EQ(ParseTool::String2Vector3Array("None"), std::vector<Vector3>{});

  const std::pair<const char*, const char*> bad[] = {
      {"1", "ParseVector2: Don't convert value to Vector2 value:1\n"},
      {"1,x", "ParseVector2: Don't convert value to Vector2 value:1,x\n"},
  };
  for (const auto& [text, head] : bad) {
    try {
      ParseTool::String2Vector2(text);
      // Reached only when no exception came, which would otherwise pass unnoticed.
      ADD_FAILURE() << text;
    } catch (const core::DataError& e) {
      // rfind from position 0 tests for a prefix, so the message may go on after the part that is
      // checked.
      EXPECT_EQ(std::string(e.what()).rfind(head, 0), 0u) << e.what();
    }
  }
  try {
    ParseTool::String2Color("1,0");
    FAIL();
  } catch (const core::DataError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("ParseColor: Don't convert value to Color value:1,0\n", 0), 0u);
  }
  EXPECT_THROW(ParseTool::String2Vector3("1,2"), core::DataError);
}

TEST(ParseTool, NestedArrays) {
  // IntArray[,]: "|" then ",".
  auto a = ParseTool::String2Array(FieldType::IntArray, "1,2|3", ",");
  // The "," handed in adds a second level below "|": "1,2|3" splits into "1,2" and "3", and the
  // rows may differ in length.
  ASSERT_EQ(a.levels, 2);
  ASSERT_EQ(a.children.size(), 2u);
  EXPECT_EQ(a.children[0].elements, (std::vector<core::CellValue>{1, 2}));
  EXPECT_EQ(a.children[1].elements, (std::vector<core::CellValue>{3}));

  auto gap = ParseTool::String2Array(FieldType::IntArray, "1,2||3", ",");
  ASSERT_EQ(gap.children.size(), 3u);
  // The empty piece becomes an empty row instead of disappearing, so "3" stays at index 2.
  EXPECT_EQ(gap.children[1].Size(), 0u);

  EXPECT_EQ(ParseTool::String2Array(FieldType::StringArray, "NULL", "").Size(), 0u);
  auto texts = ParseTool::String2Array(FieldType::StringArray, "a|null|b", "");
  // A null inside the list remains as an empty cell value, whereas NULL as the whole text gives an
  // empty array.
  EXPECT_EQ(texts.elements, (std::vector<core::CellValue>{std::string("a"), std::monostate{}, std::string("b")}));
  auto vectors = ParseTool::String2Array(FieldType::Vector2Array, "1,2|3,4", "");
  EXPECT_EQ(vectors.elements, (std::vector<core::CellValue>{Vector2{1, 2}, Vector2{3, 4}}));

  // Int is not an array type, so it is refused even though "1" is a valid number.
  EXPECT_THROW(ParseTool::String2Array(FieldType::Int, "1", ""), core::DataError);
  EXPECT_THROW(ParseTool::String2Array(FieldType::IntArray, "1|x", ""), core::DataError);
}

TEST(ParseTool, ArraysToText) {
  auto a = ParseTool::String2Array(FieldType::IntArray, "1,2|3", ",");
  EXPECT_EQ(ParseTool::ArrayObject2String(a, ","), "1,2|3");
  EXPECT_EQ(ParseTool::ArrayObject2String(nullptr, ","), "null");
  // A null element goes together with its separator.
  auto texts = ParseTool::String2Array(FieldType::StringArray, "a|null|b", "");
  // Three elements come out as two, so writing an array with nulls and reading it again does not
  // restore it.
  EXPECT_EQ(ParseTool::ArrayObject2String(texts, ""), "a|b");
  // Too few separators for the levels: logged, and the text so far is the answer.
  coretest::LogCapture log;
  // a has two levels and needs a separator beyond "|" for the inner one; with none given, not even
  // the first row is written.
  EXPECT_EQ(ParseTool::ArrayObject2String(a, ""), "");
  EXPECT_TRUE(log.Contains("charTagIndex:"));
}

TEST(ParseTool, SingleValuesToText) {
  EXPECT_EQ(ParseTool::SingleData2String(Vector2{1, 2.5f}), "1,2.5");
  EXPECT_EQ(ParseTool::SingleData2String(Vector3{1, -2, 0.125f}), "1,-2,0.125");
  EXPECT_EQ(ParseTool::SingleData2String(Color{1, 0, 0, 1}), "1,0,0,1");
  EXPECT_EQ(ParseTool::SingleData2String(7), "7");
  // Written with a capital, which GetBool reads back because it ignores case.
  EXPECT_EQ(ParseTool::SingleData2String(true), "True");
  // Floats are written so that they read back exactly.
  for (float f : {0.1f, 1.0f / 3.0f, 1e-5f, 123456.789f, -2.5e20f}) {
    // Compared with exact equality, so the text must carry enough digits to pick out the same
    // float again.
    EXPECT_EQ(ParseTool::GetFloat(ParseTool::FloatToString(f)), f) << ParseTool::FloatToString(f);
  }
}

TEST(ParseTool, SingleObjectsAndFilter) {
  EXPECT_EQ(ParseTool::String2SingleObject(FieldType::Int, "5"), core::CellValue(5));
  EXPECT_EQ(ParseTool::String2SingleObject(FieldType::String, "null"), core::CellValue());
  coretest::LogCapture log;
  // Colours are not handled here although String2Color exists. The result is an empty cell value
  // and a log entry, not an exception.
  EXPECT_EQ(ParseTool::String2SingleObject(FieldType::Color, "1,1,1"), core::CellValue());
  EXPECT_TRUE(log.Contains("不支持的数据类型："));
  EXPECT_TRUE(log.Contains(" value:1,1,1"));

  for (const char* none : {"Null", "null", "NULL", "nu11", "none", "nil", ""}) {
    EXPECT_EQ(ParseTool::StringFilter(none), std::nullopt) << none;
  }
  // The opposite of the list methods: the filter drops "none" and keeps "None", while
  // String2StringArray treats "None" as empty and keeps "none".
  EXPECT_EQ(ParseTool::StringFilter("None"), "None");
}

}  // namespace
