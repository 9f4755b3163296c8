/*
 * Checks how a row of a data table turns its text cells into typed values. A getter takes the
 * row's own cell first, falls back to the table's default line when the cell is empty, and throws
 * a DataError when neither gives a value or the text does not convert. The error messages are
 * compared word for word, so a change of wording in the getters shows up here.
 */
#include "core/data/data_error.h"
#include "core/data/data_table.h"

#include <gtest/gtest.h>

namespace {

using core::DataTable;
using core::FieldType;

class RowGetters : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text gives keys, types and defaults, then the rows. "ok" has cells that convert, "bad"
    // has several that do not, and "empty" has none, so its getters must use the default; the
    // NoDefault column lacks even that.
    table_ = DataTable::Analysis(
        "id\tCost\tSpeed\tOn\tName\tPos\tTint\tList\tKind\tGrid\tNoDefault\r\n"
        "type\tInt\tFloat\tBool\tString\tVector3\tColor\tStringArray\tEnum|FieldType\tIntArray[,]\tInt\r\n"
        "default\t0\t1.5\tfalse\tnobody\t0,0,0\t1,1,1\tNone\tInt\t\t\r\n"
        "ok\t5\t2.5\t TRUE \tNULL\t1,2,3\t1,0,0\ta||b\tVector2\t1,2|3\t4\r\n"
        "bad\tfive\tfast\t1\tx\t1,2\t1,0\tx\t12\tx\t\r\n"
        "empty\t\t\t\t\t\t\t\t\t\t\r\n");
    // The text does not carry the table's name, yet the error messages quote it.
    table_.m_tableName = "item";
  }
  // There is no check for a missing row, so the id must be one of the table's.
  const core::SingleData& Row(std::string_view id) { return *table_.GetLineFromKey(id); }
  // An empty string means that nothing was thrown. Only DataError is caught; any other exception
  // escapes and fails the test.
  static std::string ErrorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const core::DataError& e) {
      return e.what();
    }
    return "";
  }
  DataTable table_;
};

TEST_F(RowGetters, ReadCellsAndDefaults) {
  EXPECT_EQ(Row("ok").GetInt("Cost"), 5);
  EXPECT_EQ(Row("empty").GetInt("Cost"), 0);
  EXPECT_FLOAT_EQ(Row("ok").GetFloat("Speed"), 2.5f);
  EXPECT_FLOAT_EQ(Row("empty").GetFloat("Speed"), 1.5f);
  EXPECT_TRUE(Row("ok").GetBool("On"));
  EXPECT_FALSE(Row("empty").GetBool("On"));
  // The cell text NULL gives no string at all, while an empty cell gives the default.
  EXPECT_EQ(Row("ok").GetString("Name"), std::nullopt);
  EXPECT_EQ(Row("empty").GetString("Name"), "nobody");
  EXPECT_EQ(Row("ok").GetVector3("Pos"), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(Row("ok").GetColor("Tint"), (engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(Row("ok").GetStringArray("List"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(Row("empty").GetStringArray("List").empty());
  EXPECT_EQ(Row("ok").GetEnum<FieldType>("Kind"), FieldType::Vector2);
  EXPECT_EQ(Row("empty").GetEnum<FieldType>("Kind"), FieldType::Int);
  EXPECT_EQ(Row("bad").GetEnum<FieldType>("Kind"), FieldType::Vector2Array);  // by number
  // A bar parts the rows and a comma the elements, so "1,2|3" gives {1, 2} and {3}.
  auto grid = Row("ok").GetArray("Grid");
  ASSERT_EQ(grid.children.size(), 2u);
  EXPECT_EQ(grid.children[0].elements, (std::vector<core::CellValue>{1, 2}));
}

TEST_F(RowGetters, NotFoundErrorsAreNotWrapped) {
  // The messages have two wordings: GetInt and GetIntArray share one, GetFloat and GetString the
  // other. A column the table does not have is reported like one without a default.
  EXPECT_EQ(ErrorOf([&] { Row("empty").GetInt("NoDefault"); }),
            "Don't Exist Value or DefaultValue TableName is :->item<- key : ->NoDefault<-  singleDataName : ->empty<-");
  EXPECT_EQ(ErrorOf([&] { Row("empty").GetIntArray("NoDefault"); }),
            "Don't Exist Value or DefaultValue TableName is :->item<- key : ->NoDefault<-  singleDataName : ->empty<-");
  EXPECT_EQ(ErrorOf([&] { Row("empty").GetFloat("NoDefault"); }),
            "Don't Exist Value or DefaultValue by ->NoDefault<- TableName is : ->item<- singleDataName : ->empty<-");
  EXPECT_EQ(ErrorOf([&] { Row("empty").GetString("Missing"); }),
            "Don't Exist Value or DefaultValue by ->Missing<- TableName is : ->item<- singleDataName : ->empty<-");
}

TEST_F(RowGetters, ConversionErrorsAreWrappedWithTheirGettersWords) {
  struct Case {
    std::function<void()> call;
    std::string head;
  };
  const Case cases[] = {
      {[&] { Row("bad").GetInt("Cost"); },
       "SingleData GetInt Error TableName is :->item<- key : ->Cost<-  singleDataName : ->bad<- content: ->five<- \n"},
      {[&] { Row("bad").GetIntArray("NoDefault"); }, ""},  // the row has no cell and there is no default
      {[&] { Row("bad").GetFloat("Speed"); },
       "SingleData GetFloat Error TableName is :->item<- key :->Speed<-  singleDataName : ->bad<- \n"},
      {[&] { Row("bad").GetBool("On"); },
       "SingleData GetBool Error TableName is :->item<- key->On<-  singleDataName : ->bad<- content: ->1<- \n"},
      {[&] { Row("bad").GetVector3("Pos"); },
       "SingleData GetVector3 Error TableName is :->item<- key->Pos<-  singleDataName : ->bad<- \n"},
      {[&] { Row("bad").GetColor("Tint"); },
       "SingleData GetColor Error TableName is :->item<- key->Tint<-  singleDataName : ->bad<- \n"},
      {[&] { Row("bad").GetEnum<FieldType>("Name"); },
       "SingleData GetEnum Error TableName is :->item<- key->Name<-  singleDataName : ->bad<- \n"},
      {[&] { Row("bad").GetArray("Grid"); },
       "SingleData GetStringArray2 Error TableName is :->item<- key->Grid<-  singleDataName : ->bad<- \n"},
      {[&] { Row("ok").GetArray("Cost"); },
       "SingleData GetStringArray2 Error TableName is :->item<- key->Cost<-  singleDataName : ->ok<- \n"},
  };
  for (const auto& c : cases) {
    auto error = ErrorOf(c.call);
    ASSERT_FALSE(error.empty());
    if (c.head.empty()) continue;
    // Only the start is fixed, as the text of the underlying error follows the framing.
    EXPECT_EQ(error.substr(0, c.head.size()), c.head) << error;
    EXPECT_GT(error.size(), c.head.size());  // the cause follows
  }
  // The vector's own framing is inside the cause.
  EXPECT_NE(ErrorOf([&] { Row("bad").GetColor("Tint"); }).find("ParseColor: Don't convert value to Color value:1,0"),
            std::string::npos);
}

TEST(SingleDataAlone, ReadsItsOwnCellsWithoutATable) {
  core::SingleData row;
  row.m_SingleDataKey = "r";
  row.Set("A", "3");
  EXPECT_EQ(row.GetInt("A"), 3);
  EXPECT_EQ(row.Find("B"), std::nullopt);
  EXPECT_TRUE(row.Remove("A"));
  EXPECT_FALSE(row.Remove("A"));
  // With no table there is no default to fall back on, so a removed cell is an error.
  EXPECT_THROW(row.GetInt("A"), core::DataError);
}

}  // namespace
