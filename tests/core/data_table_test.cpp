/*
 * Tests the tab separated table format from text to typed cells and back. Analysis takes the first
 * line as column names, then header rows labelled type, note and default, then data rows keyed by
 * their first cell; rows point back to their table for column names and defaults, and Serialize
 * writes the same layout again. Broken texts must end in a DataError that names the stage and
 * place. Hand-written tables pin exact results, and seeded random texts cover cell cutting and
 * malformed input.
 */
#include "core/data/data_table.h"

#include "core/data/data_error.h"
#include "core/data/parse_tool.h"
#include "engine/base/text.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using core::DataFieldAssetType;
using core::DataTable;
using core::FieldType;

// Drops every CR, so a CR LF text becomes its LF twin; a text with lone CRs would lose those line
// ends.
std::string Lf(std::string crlf) {
  std::string out;
  for (char c : crlf) {
    if (c != '\r') out += c;
  }
  return out;
}

std::string ErrorOf(std::string_view text) {
  try {
    DataTable::Analysis(text);
  } catch (const core::DataError& e) {
    return e.what();
  }
  return "";
}

// Row 1002 leaves Cost and Tags empty. Cost has the default 0 to fall back on, Tags has no
// default, and the tests below rely on that difference.
const std::string kExample =
    "id\tName\tCost\tTags\r\n"
    "type\tString\tInt\tStringArray\r\n"
    "default\t\t0\t\r\n"
    "1001\tRock\t5\tsmall|grey\r\n"
    "1002\tMoon\t\t\r\n";

TEST(DataTable, ReadsTheExampleTable) {
  auto t = DataTable::Analysis(kExample);
  EXPECT_EQ(t.TableKeys, (std::vector<std::string>{"id", "Name", "Cost", "Tags"}));
  EXPECT_EQ(t.TableIDs, (std::vector<std::string>{"1001", "1002"}));
  EXPECT_EQ(t.GetFieldType("Cost"), FieldType::Int);
  EXPECT_EQ(t.GetFieldType("Tags"), FieldType::StringArray);
  EXPECT_EQ(t.GetFieldType("id"), FieldType::String);
  EXPECT_EQ(t.GetDefault("Cost"), "0");
  EXPECT_EQ(t.GetDefault("id"), "default");  // the label itself, from position 0
  EXPECT_EQ(t.m_fieldAssetTypes.at("Cost"), DataFieldAssetType::Data);

  const auto* moon = t.GetLineFromKey("1002");
  ASSERT_NE(moon, nullptr);
  EXPECT_EQ(moon->m_SingleDataKey, "1002");
  EXPECT_EQ(moon->data, &t);
  EXPECT_FALSE(moon->Contains("Cost"));  // empty cells are not stored
  EXPECT_EQ(moon->GetInt("Cost"), 0);
  EXPECT_EQ(moon->Cells().size(), 2u);
  // With neither a cell nor a default there is no value to convert, so the typed read throws
  // instead of returning an empty array.
  EXPECT_THROW(moon->GetStringArray("Tags"), core::DataError);
  EXPECT_EQ(t.GetLineFromKey("1001")->GetStringArray("Tags"), (std::vector<std::string>{"small", "grey"}));
  EXPECT_EQ(t.GetLineFromKey("nope"), nullptr);
}

TEST(DataTable, CrLfAndLfTextsGiveTheSameTable) {
  auto a = DataTable::Analysis(kExample);
  auto b = DataTable::Analysis(Lf(kExample));
  EXPECT_EQ(DataTable::Serialize(a), DataTable::Serialize(b));
  EXPECT_EQ(a.TableIDs, b.TableIDs);
}

// Texts and what they must read as: column names, row ids, and one cell to look at.
struct ShapeCase {
  const char* name;
  std::string text;
  std::vector<std::string> keys;
  std::vector<std::string> ids;
  std::string row, column;
  // The raw cell that Find should give, without the column default; nullopt when the cell is empty
  // in the text.
  std::optional<std::string> cell;
  friend void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }
};

class TableShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(TableShapes, Read) {
  const auto& c = GetParam();
  auto t = DataTable::Analysis(c.text);
  EXPECT_EQ(t.TableKeys, c.keys);
  EXPECT_EQ(t.TableIDs, c.ids);
  const auto* row = t.GetLineFromKey(c.row);
  ASSERT_NE(row, nullptr);
  auto cell = row->Find(c.column);
  EXPECT_EQ(cell ? std::optional<std::string>(std::string(*cell)) : std::nullopt, c.cell);
}

// In the first case the blank key is dropped, leaving Name as column 1, so it reads x from cell 1
// and y is ignored as an extra. In the last case a default of 7 exists, yet Find gives nullopt,
// because it looks at the row's own cells and not at defaults.
INSTANTIATE_TEST_SUITE_P(
    Texts, TableShapes,
    ::testing::Values(
        ShapeCase{"blank key cell shifts later columns", "id\t\tName\n1\tx\ty\n", {"id", "Name"}, {"1"}, "1", "Name",
                  "x"},
        ShapeCase{"trailing tab adds no column", "id\tName\t\n1\ta\t\n", {"id", "Name"}, {"1"}, "1", "Name", "a"},
        ShapeCase{"extra cells are ignored", "id\tA\n1\ta\tb\tc\n", {"id", "A"}, {"1"}, "1", "A", "a"},
        ShapeCase{"type after the first data row is data", "id\tA\n1\tx\ntype\tInt\n", {"id", "A"}, {"1", "type"},
                  "type", "A", "Int"},
        ShapeCase{"quoted stretch keeps its tab and quotes", "id\tA\tB\n1\t\"a\tb\"\tc\n", {"id", "A", "B"}, {"1"},
                  "1", "A", "\"a\tb\""},
        ShapeCase{"unbalanced quote runs to the end of its line", "id\tA\tB\n1\tx\t\"y\tz\n2\tp\tq\n",
                  {"id", "A", "B"}, {"1", "2"}, "1", "B", "\"y\tz"},
        ShapeCase{"blank lines are skipped", "id\tA\n\n\n1\ta\n\r\n\r\n2\tb\n", {"id", "A"}, {"1", "2"}, "2", "A",
                  "b"},
        ShapeCase{"lone CR ends a line too", "id\tA\r1\ta\r2\tb", {"id", "A"}, {"1", "2"}, "2", "A", "b"},
        ShapeCase{"empty cell is no cell", "id\tA\tB\n1\t\tb\n", {"id", "A", "B"}, {"1"}, "1", "A", std::nullopt},
        ShapeCase{"header rows in any order", "id\tA\ndefault\t7\nnote\tn\ntype\tInt\n1\t\n", {"id", "A"}, {"1"},
                  "1", "A", std::nullopt}),
    [](const auto& info) {
      std::string n = info.param.name;
      // gtest accepts only letters, digits and underscores in a case name. The cast matters
      // because isalnum is undefined for negative char values.
      for (auto& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

TEST(DataTable, HeaderRowsInAnyOrderReadAlike) {
  const std::string rows = "1\ta\t\n";
  const std::string note = "note\tthe name\tthe count\n";
  const std::string type = "type\tString\tInt\n";
  const std::string def = "default\tnobody\t3\n";
  auto a = DataTable::Analysis("id\tName\tCount\n" + type + note + def + rows);
  auto b = DataTable::Analysis("id\tName\tCount\n" + def + type + note + rows);
  auto c = DataTable::Analysis("id\tName\tCount\n" + note + def + type + rows);
  // Serialize writes the header rows in one fixed order, so equal output means the tables hold the
  // same header values.
  EXPECT_EQ(DataTable::Serialize(a), DataTable::Serialize(b));
  EXPECT_EQ(DataTable::Serialize(a), DataTable::Serialize(c));
  EXPECT_EQ(a.GetNote("id"), "note");
  EXPECT_EQ(a.GetLineFromKey("1")->GetInt("Count"), 3);
}

TEST(DataTable, ALaterHeaderRowReplacesTheEarlierWholly) {
  // The second default row has an empty cell for A, which removes the earlier 1 instead of keeping
  // it. The z sits in a fourth cell, past the last column, and is ignored.
  auto t = DataTable::Analysis("id\tA\tB\ndefault\t1\t2\ndefault\t\t5\nnote\tx\ty\nnote\t\t\tz\n1\t\t\n");
  EXPECT_EQ(t.GetDefault("A"), std::nullopt);
  EXPECT_EQ(t.GetDefault("B"), "5");
  EXPECT_EQ(t.GetNote("A"), std::nullopt);
  EXPECT_EQ(t.GetLineFromKey("1")->GetInt("B"), 5);
}

TEST(DataTable, TypeCells) {
  // A type cell is a type name or number, then optional separators in brackets, an enum name after
  // the bar and an asset kind after the ampersand. Column E uses all of them: Vector3Array, ;:,
  // Shape and TableKey.
  auto t = DataTable::Analysis(
      "id\tA\tB\tC\tD\tE\tF\n"
      "type\tIntArray[,]\tEnum|FieldType\tString&Texture\t2\tVector3Array[;:]|Shape&TableKey\t\n"
      "1\t\t\t\t\t\t\n");
  EXPECT_EQ(t.GetFieldType("A"), FieldType::IntArray);
  EXPECT_EQ(t.GetArraySplitFormat("A"), ",");
  EXPECT_EQ(t.GetFieldType("B"), FieldType::Enum);
  EXPECT_EQ(t.GetEnumType("B"), "FieldType");
  EXPECT_EQ(t.GetFieldType("C"), FieldType::String);
  EXPECT_EQ(t.m_fieldAssetTypes.at("C"), DataFieldAssetType::Texture);
  EXPECT_EQ(t.GetFieldType("D"), FieldType::Int);
  EXPECT_EQ(t.GetFieldType("E"), FieldType::Vector3Array);
  EXPECT_EQ(t.GetArraySplitFormat("E"), ";:");
  EXPECT_EQ(t.GetEnumType("E"), "Shape");
  EXPECT_EQ(t.m_fieldAssetTypes.at("E"), DataFieldAssetType::TableKey);
  // An empty type cell leaves no entry in the maps, and String is what the getter answers for a
  // missing one.
  EXPECT_EQ(t.m_tableTypes.count("F"), 0u);
  EXPECT_EQ(t.GetFieldType("F"), FieldType::String);
  EXPECT_EQ(t.m_fieldAssetTypes.count("F"), 0u);
}

// Malformed texts: each fails with the framed text of its stage and place.
struct FailCase {
  const char* name;
  std::string text;
  std::string head;   // the exact text up to the cause
  std::string cause;  // a part of the cause
  friend void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }
};

class TableFailures : public ::testing::TestWithParam<FailCase> {};

TEST_P(TableFailures, Fail) {
  const auto& c = GetParam();
  auto error = ErrorOf(c.text);
  ASSERT_FALSE(error.empty()) << "no error";
  EXPECT_EQ(error.substr(0, c.head.size()), c.head) << error;
  // The search starts after the head, since a cause such as A also occurs inside the head and
  // would match there.
  EXPECT_NE(error.find(c.cause, c.head.size()), std::string::npos) << error;
}

// Column numbers count from 0, with id as column 0. Row numbers start at 0 too, but the second
// data row is row 2 in the CR LF case and row 1 in the LF duplicate id case, so changing a text's
// line ends may change its expected head. Unlike default and note, a second type row for the same
// column is an error.
INSTANTIATE_TEST_SUITE_P(
    Texts, TableFailures,
    ::testing::Values(
        FailCase{"too few cells, CR LF", "id\tA\tB\r\n1\tx\ty\r\n2\tz\r\n",
                 "DataTable Analysis Error: 错误位置：解析正文 行:2 列：2 key:->2<- PropertyName：-><-\n", "cells"},
        FailCase{"duplicate id", "id\tA\n1\tx\n1\ty\n",
                 "DataTable Analysis Error: 错误位置：解析正文 行:1 列：0 key:->1<- PropertyName：->id<-\n",
                 "same key"},
        FailCase{"empty id", "id\tA\n\tx\n",
                 "DataTable Analysis Error: 错误位置：解析正文 行:0 列：0 key:-><- PropertyName：->id<-\n",
                 "Add SingleData fail! The dataTable dont have MainKey!"},
        FailCase{"duplicate column", "id\tA\tA\n",
                 "DataTable Analysis Error: 错误位置：解析Key 行:0 列：2 key:-><- PropertyName：-><-\n", "A"},
        FailCase{"data without columns", "\n1\tx\n",
                 "DataTable Analysis Error: 错误位置：解析正文 行:0 列：0 key:->1<- PropertyName：-><-\n", "no column"},
        FailCase{"unknown type name", "id\tA\ntype\tNumber\n",
                 "DataTable Analysis Error: 错误位置：解析类型 行:0 列：1 key:-><- PropertyName：->A<-\n",
                 "AnalysisFieldType Exception: Number\n"},
        FailCase{"unknown asset kind", "id\tA\ntype\tInt&Sound\n",
                 "DataTable Analysis Error: 错误位置：解析类型 行:0 列：1 key:-><- PropertyName：->A<-\n",
                 "AnalysisFieldType Exception: "},
        FailCase{"number that is no member", "id\tA\ntype\t99\n",
                 "DataTable Analysis Error: 错误位置：解析类型 行:0 列：1 key:-><- PropertyName：->A<-\n",
                 "AnalysisFieldType Exception: "},
        FailCase{"column typed twice", "id\tA\ntype\tInt\ntype\tFloat\n",
                 "DataTable Analysis Error: 错误位置：解析类型 行:1 列：1 key:-><- PropertyName：->A<-\n", "A"}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (auto& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

TEST(DataTable, MissingTextIsAParseError) {
  try {
    // A missing text fails in the column name stage at row 0, as a DataError that callers can
    // handle like other parse failures.
    DataTable::AnalysisNullable(std::optional<std::string>());
    FAIL();
  } catch (const core::DataError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("DataTable Analysis Error: 错误位置：解析Key 行:0", 0), 0u) << e.what();
  }
}

TEST(DataTable, SerializeThenAnalysisGivesTheTableBack) {
  // Two cells here are awkward to write back: Count in row a equals its default 1, and Name in row
  // b holds a tab inside quotes.
  const std::string text =
      "id\tName\tCount\tList\tKind\tPic\r\n"
      "type\tString\tInt\tIntArray[,]\tEnum|FieldType\tString&Texture\r\n"
      "note\tname\tcount\tlist\tkind\tpicture\r\n"
      "default\t\t1\t\tInt\t\r\n"
      "a\tRock\t1\t1,2|3\tBool\tp.png\r\n"
      "b\t\"quoted\ttab\"\t7\t\tInt\t\r\n";
  auto t = DataTable::Analysis(text);
  auto again = DataTable::Analysis(DataTable::Serialize(t));
  EXPECT_EQ(again.TableKeys, t.TableKeys);
  EXPECT_EQ(again.TableIDs, t.TableIDs);
  EXPECT_EQ(again.m_tableTypes, t.m_tableTypes);
  EXPECT_EQ(again.m_ArraySplitFormat, t.m_ArraySplitFormat);
  EXPECT_EQ(again.m_tableEnumTypes, t.m_tableEnumTypes);
  EXPECT_EQ(again.m_fieldAssetTypes, t.m_fieldAssetTypes);
  EXPECT_EQ(again.m_noteValue.at("Pic"), "picture");
  EXPECT_EQ(again.m_defaultValue.at("Count"), "1");
  // The quotes are part of the stored cell, which is why the tab is still protected when the cell
  // is written out again.
  EXPECT_EQ(again.GetLineFromKey("b")->Find("Name"), "\"quoted\ttab\"");
  EXPECT_EQ(again.GetLineFromKey("b")->GetInt("Count"), 7);
  // A cell equal to its default is written empty and reads back through the default.
  EXPECT_FALSE(again.GetLineFromKey("a")->Contains("Count"));
  EXPECT_EQ(again.GetLineFromKey("a")->GetInt("Count"), 1);
  EXPECT_EQ(DataTable::Serialize(again), DataTable::Serialize(t));
}

TEST(DataTable, SerializeWritesTheFixedLayout) {
  DataTable t;
  t.TableKeys = {"id", "A", "B"};
  t.SetFieldType("A", FieldType::FloatArray);
  t.m_ArraySplitFormat["A"] = ";";
  t.SetAssetTypes("B", DataFieldAssetType::Template);
  t.SetFieldType("id", FieldType::Int);  // ignored for the id column
  core::SingleData row;
  row.Set("id", "7");
  row.Set("A", "1;2");
  t.AddData(std::move(row));
  // B never got a field type and is written as String. Header rows without values shrink to their
  // label, while a data row keeps a tab for every column, so the empty B leaves a trailing tab.
  EXPECT_EQ(DataTable::Serialize(t),
            "id\tA\tB\r\n"
            "type\tFloatArray[;]\tString&Template\r\n"
            "note\r\n"
            "default\r\n"
            "7\t1;2\t\r\n");
}

TEST(DataTable, RowOperations) {
  auto t = DataTable::Analysis(kExample);
  core::SingleData row;
  row.Set("Name", "nameless");
  // The row has no cell for id, the first entry of TableKeys, so neither AddData nor SetData can
  // key it.
  EXPECT_THROW(t.AddData(row), core::DataError);
  try {
    t.SetData(row);
    FAIL();
  } catch (const core::DataError& e) {
    EXPECT_STREQ(e.what(), "Add SingleData fail! The dataTable dont have MainKeyKey!");
  }
  row.Set("id", "1003");
  auto& added = t.AddData(row);
  EXPECT_EQ(added.data, &t);
  EXPECT_EQ(added.m_SingleDataKey, "1003");
  EXPECT_EQ(added.GetInt("Cost"), 0);  // column defaults serve added rows too
  EXPECT_THROW(t.AddData(row), core::DataError);  // the id is taken

  row.Set("Name", "Replaced");
  t.SetData(row);
  EXPECT_EQ(t.GetLineFromKey("1003")->GetString("Name"), "Replaced");
  EXPECT_EQ(t.TableIDs.size(), 3u);

  // A copy of a parsed row belongs to no table but keeps its cells.
  core::SingleData copy = *t.GetLineFromKey("1001");
  EXPECT_EQ(copy.data, nullptr);
  EXPECT_EQ(copy.Find("Name"), "Rock");
  copy.Set("id", "1004");
  t.SetData(copy);
  // The 5 is the cell copied from row 1001; the column default would give 0.
  EXPECT_EQ(t.GetLineFromKey("1004")->GetInt("Cost"), 5);

  t.RemoveData("1001");
  EXPECT_EQ(t.GetLineFromKey("1001"), nullptr);
  EXPECT_EQ(t.TableIDs, (std::vector<std::string>{"1002", "1003", "1004"}));
  EXPECT_THROW(t.RemoveData("1001"), core::DataError);
}

// Each row holds a pointer to its table for names and defaults, so a move has to repoint the rows;
// the Cost read goes through that pointer to reach the default 0.
TEST(DataTable, MovedTableKeepsItsRowsPointingAtIt) {
  auto t = DataTable::Analysis(kExample);
  DataTable moved = std::move(t);
  EXPECT_EQ(moved.GetLineFromKey("1002")->data, &moved);
  EXPECT_EQ(moved.GetLineFromKey("1002")->GetInt("Cost"), 0);
}

// TableKeys is a public field: a row must follow a column renamed in place (the count stays the same).
TEST(DataTable, RowsFollowColumnsRenamedInPlace) {
  auto t = DataTable::Analysis(kExample);
  const auto* rock = t.GetLineFromKey("1001");
  ASSERT_EQ(rock->Find("Name"), "Rock");  // the index is built
  // Cells are kept by position, so a new name at position 1 finds the old cell, but an index built
  // from the old names must be noticed as stale. Comparing only the column count would miss it.
  t.TableKeys[1] = "Title";
  EXPECT_EQ(rock->Find("Title"), "Rock");
  EXPECT_FALSE(rock->Find("Name").has_value());
  std::swap(t.TableKeys[2], t.TableKeys[3]);  // Cost and Tags trade names
  EXPECT_EQ(rock->Find("Tags"), "5");
  EXPECT_EQ(rock->Find("Cost"), "small|grey");
  // The rows were parsed with four cells, so position 4 has nothing to return.
  t.TableKeys.push_back("Extra");
  EXPECT_FALSE(rock->Find("Extra").has_value());
}

// A declared separator is one character whatever its byte length: a full-width comma (three bytes in UTF-8)
// cuts cells between characters, and each declared character is one level.
TEST(DataTable, MultiByteArraySeparatorsAreOneCharacterEach) {
  struct Case {
    const char* type;
    const char* cell;
    // Outer entries are the pieces between bars, inner ones the elements cut by the declared
    // separator; the trailing bar in the second case gives an empty second piece.
    std::vector<std::vector<std::string>> expected;
  };
  const Case cases[] = {
      {"StringArray[，]", "甲，乙|丙", {{"甲", "乙"}, {"丙"}}},
      {"StringArray[、]", "月、星|", {{"月", "星"}, {}}},
      {"StringArray[，;]", "a;b，c|d", {{"a;b", "c"}, {"d"}}},  // two levels below "|": checked below
  };
  for (const Case& c : cases) {
    auto t = DataTable::Analysis(std::string("id\tA\ntype\t") + c.type + "\n1\t" + c.cell + "\n");
    auto array = t.GetLineFromKey("1")->GetArray("A");
    // Characters are counted, not bytes: the full-width comma with a semicolon is four bytes but
    // two characters, which with the bar gives three levels.
    std::size_t declared = engine::Utf8Chars(t.GetArraySplitFormat("A")).size();
    EXPECT_EQ(array.levels, static_cast<int>(declared) + 1) << c.type;
    if (declared != 1) continue;
    ASSERT_EQ(array.children.size(), c.expected.size()) << c.type;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      std::vector<std::string> got;
      for (const auto& e : array.children[i].elements) got.push_back(std::get<std::string>(e));
      EXPECT_EQ(got, c.expected[i]) << c.type << " piece " << i;
    }
    EXPECT_EQ(core::ParseTool::ArrayObject2String(array, t.GetArraySplitFormat("A")), c.cell) << c.type;
  }
  // Three levels: "|", then the full-width comma, then ";".
  auto deep = core::ParseTool::String2Array(FieldType::StringArray, "a;b，c|d", "，;");
  // The bar cuts the text into "a;b，c" and "d", the full-width comma cuts the first into "a;b" and
  // "c", and the semicolon cuts "a;b" into "a" and "b".
  ASSERT_EQ(deep.levels, 3);
  ASSERT_EQ(deep.children.size(), 2u);
  ASSERT_EQ(deep.children[0].children.size(), 2u);
  EXPECT_EQ(deep.children[0].children[0].elements,
            (std::vector<core::CellValue>{std::string("a"), std::string("b")}));
  EXPECT_EQ(deep.children[0].children[1].elements, (std::vector<core::CellValue>{std::string("c")}));
  EXPECT_EQ(core::ParseTool::ArrayObject2String(deep, "，;"), "a;b，c|d");
}

// Outside input: whatever the bytes, the parser answers with a table or a DataError.
TEST(DataTable, JunkNeverCrashes) {
  std::mt19937 rng(12345);
  const char alphabet[] = {'\t', '\r', '\n', '"', 'a', '1', '|', '&', '[', ']', 't', '\0', '\xff'};
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    auto n = rng() % 200;
    for (unsigned i = 0; i < n; ++i) {
      // Odd rounds use arbitrary bytes; even rounds draw mostly on characters with a meaning in
      // the format, which reach the deeper branches more often.
      text += round % 2 ? static_cast<char>(rng()) : alphabet[rng() % sizeof alphabet];
    }
    // A valid start lets the junk be read as header and data rows instead of as column names.
    if (round % 3 == 0) text = "id\tA\ntype\tInt\n" + text;
    try {
      auto t = DataTable::Analysis(text);
      DataTable::Analysis(DataTable::Serialize(t));
    } catch (const core::DataError&) {
    }
  }
}

// The cutter takes the text sixteen bytes a step: rows of random cells (quoted tabs, a lone quote in the last
// cell, every kind of line end) put tabs, quotes and line ends at every place in a step and across steps.
TEST(DataTable, CellsAreCutAlikeWhereverTheyFallInTheText) {
  std::mt19937 rng(2024);
  auto piece = [&] {
    std::string s;
    for (auto n = rng() % 12; n > 0; --n) s += "ab1|;x"[rng() % 6];
    return s;
  };
  for (int round = 0; round < 40; ++round) {
    const std::size_t columns = 1 + rng() % 6;
    std::string text = "id";
    for (std::size_t c = 1; c < columns; ++c) text += "\tc" + std::to_string(c);
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 60; ++r) {
      text += std::vector<const char*>{"\n", "\r\n", "\r"}[rng() % 3];
      // The row number and the dash make each id unique and never empty: r1-1 and r11- stay apart
      // whatever piece adds.
      std::vector<std::string> cells{"r" + std::to_string(r) + "-" + piece()};
      for (std::size_t c = 1; c < columns; ++c) {
        std::string cell = piece();
        if (rng() % 4 == 0) cell += "\"" + piece() + "\t" + piece() + "\"" + piece();  // a quoted tab stays
        // An open quote swallows everything to the line end, tabs included, so it can appear in
        // the last cell alone; elsewhere it would merge the cells after it.
        if (c + 1 == columns && rng() % 5 == 0) cell += "\"" + piece() + "\t" + piece();  // open to the line end
        cells.push_back(cell);
      }
      for (std::size_t c = 0; c < columns; ++c) text += (c ? "\t" : "") + cells[c];
      rows.push_back(std::move(cells));
    }
    if (rng() % 2) text += "\r\n";
    auto t = DataTable::Analysis(text);
    ASSERT_EQ(t.Count(), rows.size());
    for (const auto& cells : rows) {
      const auto* row = t.GetLineFromKey(cells[0]);
      ASSERT_NE(row, nullptr) << cells[0];
      for (std::size_t c = 0; c < columns; ++c) {
        auto cell = row->Find(t.TableKeys[c]);
        if (cells[c].empty()) {
          EXPECT_FALSE(cell.has_value()) << cells[0] << " column " << c;
        } else {
          EXPECT_EQ(cell, cells[c]) << cells[0] << " column " << c;
        }
      }
    }
  }
}

// Room is reserved for the rows the text can hold, not one per line for every column: a very wide key row
// over many blank lines is a table without rows, not a failed allocation.
TEST(DataTable, AWideKeyRowOverManyBlankLinesIsAnEmptyTable) {
  // Reserving a row per line for every column would ask for about 200000 times 200000, or 40
  // billion cells.
  std::string text = "id";
  for (int c = 1; c < 200000; ++c) text += "\tc" + std::to_string(c);
  text += std::string(200000, '\n');
  auto t = DataTable::Analysis(text);
  EXPECT_EQ(t.TableKeys.size(), 200000u);
  EXPECT_EQ(t.Count(), 0u);
}

TEST(DataTable, HugeLinesParseInOnePass) {
  // 4u << 20 is 4194304 characters. The second row opens a quote that never closes, so its cell
  // runs to the line end and keeps the quote, hence the extra 1.
  std::string cell(4u << 20, 'x');
  auto t = DataTable::Analysis("id\tA\n1\t" + cell + "\n2\t\"" + cell + "\n");
  EXPECT_EQ(t.GetLineFromKey("1")->Find("A")->size(), cell.size());
  EXPECT_EQ(t.GetLineFromKey("2")->Find("A")->size(), cell.size() + 1);
}

}  // namespace
