/*
 * Checks a field that keeps its value as text together with a type, and turns it back into a typed
 * value on request. The constructors write the text, the getters parse it, Reset puts in the
 * default of the type, and GetShowString prints the parsed value. Enum fields also carry the name
 * of their enum, which is looked up in the engine's type registry, so an enum has to be registered
 * before it can be found by name.
 */
#include "core/data/single_field.h"

#include <gtest/gtest.h>

#include <boost/describe/enum.hpp>
#include <cmath>
#include <limits>

#include "core/data/data_error.h"
#include "engine/base/log.h"
#include "engine/reflect/type_registry.h"

namespace fieldtest {
// Values out of declaration order, so "first member" means the smallest value.
enum class Fruit { Apple = 2, Pear = 1, Plum = 5 };
BOOST_DESCRIBE_ENUM(Fruit, Apple, Pear, Plum)
enum class Unregistered { One };
// Described but never registered, so a lookup by name fails for it.
BOOST_DESCRIBE_ENUM(Unregistered, One)
}  // namespace fieldtest

namespace {

using core::FieldType;
using core::SingleField;

class SingleFieldTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, since each lookup of "Fruit" by name depends on
  // it.
  static void SetUpTestSuite() { engine::TypeRegistry::Instance().Register<fieldtest::Fruit>(); }
};

// The fallback text differs from an empty message, so a call that throws nothing cannot be taken
// for one that threw without words.
template <class F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

TEST_F(SingleFieldTest, ConstructorsWriteTheTextForms) {
  struct Case {
    SingleField field;
    FieldType type;
    std::string content;
  };
  // Array elements are joined with bars and an empty element stays, so {"a", "", "b"} gives
  // "a||b". A plain string is taken as it is, bars and quotes included.
  const Case cases[] = {
      {SingleField(), FieldType::String, ""},
      {SingleField(std::string("a|b \"c\"")), FieldType::String, "a|b \"c\""},
      {SingleField(true), FieldType::Bool, "True"},
      {SingleField(false), FieldType::Bool, "False"},
      {SingleField(-42), FieldType::Int, "-42"},
      {SingleField(std::numeric_limits<int>::min()), FieldType::Int, "-2147483648"},
      {SingleField(1.5f), FieldType::Float, "1.5"},
      {SingleField(0.1f), FieldType::Float, "0.1"},
      {SingleField(engine::Vector2{1.5f, -2}), FieldType::Vector2, "1.5,-2"},
      {SingleField(engine::Vector3{0, 0.25f, 3}), FieldType::Vector3, "0,0.25,3"},
      {SingleField(engine::Color{1, 0.5f, 0, 1}), FieldType::Color, "1,0.5,0,1"},
      {SingleField(std::vector<std::string>{"a", "", "b"}), FieldType::StringArray, "a||b"},
      {SingleField(std::vector<std::string>{}), FieldType::StringArray, ""},
      {SingleField(fieldtest::Fruit::Plum), FieldType::Enum, "Plum"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.field.m_type, c.type) << c.content;
    EXPECT_EQ(c.field.m_content, c.content);
  }
  EXPECT_EQ(SingleField(fieldtest::Fruit::Plum).m_enumType, "Fruit");
  // No member has the value 9, so the number itself is written.
  EXPECT_EQ(SingleField(static_cast<fieldtest::Fruit>(9)).m_content, "9");
}

TEST_F(SingleFieldTest, GettersReadWhatTheConstructorsWrote) {
  EXPECT_TRUE(SingleField(true).GetBool());
  EXPECT_TRUE(SingleField(FieldType::Bool, std::string("true"), "").GetBool());  // any letter case
  EXPECT_EQ(SingleField(-7).GetInt(), -7);
  // The text must hold enough digits for an exact return, up to the largest float. 16777217 is
  // already rounded to 16777216 in the literal, as a float has 24 bits of precision.
  for (float f : {0.1f, 1e-30f, 3.4028235e38f, -0.0f, 16777217.0f}) {
    EXPECT_EQ(SingleField(f).GetFloat(), f) << SingleField(f).m_content;
  }
  EXPECT_TRUE(std::isnan(SingleField(std::numeric_limits<float>::quiet_NaN()).GetFloat()));
  EXPECT_EQ(SingleField(std::numeric_limits<float>::infinity()).GetFloat(), std::numeric_limits<float>::infinity());
  EXPECT_EQ(SingleField(-std::numeric_limits<float>::infinity()).GetFloat(), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(SingleField(engine::Vector2{1.5f, -2}).GetVector2(), (engine::Vector2{1.5f, -2}));
  EXPECT_EQ(SingleField(engine::Vector3{1, 2, 3}).GetVector3(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(SingleField(engine::Color{0.1f, 0.2f, 0.3f, 0.4f}).GetColor(), (engine::Color{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(SingleField(std::vector<std::string>{"x", "y"}).GetStringArray(), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(SingleField(fieldtest::Fruit::Apple).GetEnum<fieldtest::Fruit>(), fieldtest::Fruit::Apple);
  // By number too.
  EXPECT_EQ(SingleField(FieldType::Enum, std::string("5"), "Fruit").GetEnum<fieldtest::Fruit>(),
            fieldtest::Fruit::Plum);
  // Without a template argument the type comes from m_enumType at run time, and the result is an
  // engine::Value that carries it. Pear has the value 1.
  engine::Value v = SingleField(fieldtest::Fruit::Pear).GetEnum();
  EXPECT_EQ(v.Type()->name, "Fruit");
  EXPECT_EQ(v.Type()->ReadInteger(v.Data()), 1);
}

TEST_F(SingleFieldTest, TextsThatDoNotConvertThrow) {
  // These fields are of type String, yet each getter parses the content it finds. GetInt does not
  // cut "1.5" down to 1.
  EXPECT_THROW(SingleField(std::string("yes")).GetBool(), core::DataError);
  EXPECT_THROW(SingleField(std::string("12a")).GetInt(), core::DataError);
  EXPECT_THROW(SingleField(std::string("1.5")).GetInt(), core::DataError);
  EXPECT_THROW(SingleField(std::string("x")).GetFloat(), core::DataError);
  EXPECT_THROW(SingleField(std::string("1")).GetVector2(), std::exception);
  EXPECT_THROW(SingleField(std::string("1,2,x")).GetVector3(), std::exception);
}

TEST_F(SingleFieldTest, ResetGivesEachTypesDefault) {
  struct Case {
    FieldType type;
    std::string before;
    std::string after;
  };
  // Numbers, vectors and colors get their default text, opaque white for a color, while the
  // strings and arrays here keep their content.
  const Case cases[] = {
      {FieldType::String, "keep", "keep"},     {FieldType::Bool, "x", "False"},
      {FieldType::Int, "x", "0"},              {FieldType::Float, "x", "0"},
      {FieldType::Vector2, "x", "0,0"},        {FieldType::Vector3, "x", "0,0,0"},
      {FieldType::Color, "x", "1,1,1,1"},      {FieldType::StringArray, "a|b", "a|b"},
      {FieldType::IntArray, "1|2", "1|2"},     {FieldType::Vector3Array, "keep", "keep"},
  };
  for (const auto& c : cases) {
    SingleField f(c.type, c.before, "");
    f.Reset();
    EXPECT_EQ(f.m_content, c.after) << core::FieldTypeName(c.type);
  }
  // A missing content is the default.
  EXPECT_EQ(SingleField(FieldType::Int, std::nullopt, "").m_content, "0");
  // Enum: the member with the smallest value, not the first declared.
  EXPECT_EQ(SingleField(FieldType::Enum, std::nullopt, "Fruit").m_content, "Pear");
  // Without the enum's name there is no member to take as default, so the constructor itself
  // throws.
  EXPECT_EQ(ErrorOf([] { SingleField(FieldType::Enum, std::nullopt, ""); }), "EnumType is Null! ");
}

TEST_F(SingleFieldTest, EnumErrorsNameTheTypeAndContent) {
  EXPECT_EQ(SingleField(FieldType::Enum, std::string("Apple"), "Fruit").GetEnumType(),
            &engine::TypeOf<fieldtest::Fruit>());
  // GetEnumType answers an unknown name with null; it is GetEnum that throws.
  EXPECT_EQ(SingleField(FieldType::Enum, std::string("One"), "Unregistered").GetEnumType(), nullptr);
  EXPECT_EQ(ErrorOf([] { SingleField(FieldType::Enum, std::string("One"), "Unregistered").GetEnum(); }),
            "GetEnum Fail GetEnumType() is null !\u3000->Unregistered<-");
  const std::string parse = ErrorOf([] { SingleField(FieldType::Enum, std::string("Kiwi"), "Fruit").GetEnum(); });
  // Finding the text at position 0 tests the start only, so what follows the line break is left
  // open.
  EXPECT_EQ(parse.rfind("Enum Parse Fail! EnumType is ->Fruit<-  GetEnumType() is ->Fruit<- Content is ->Kiwi<-\n", 0),
            0u)
      << parse;
}

TEST_F(SingleFieldTest, ShowStringPrintsParsedValues) {
  EXPECT_EQ(SingleField(FieldType::Bool, std::string("TRUE"), "").GetShowString(), "True");
  // The content is parsed and printed afresh, not passed through: " 007" gives 7, the enum's "5"
  // gives Plum, and a vector's "-2" shows as -2.0.
  EXPECT_EQ(SingleField(FieldType::Int, std::string(" 007"), "").GetShowString(), "7");
  EXPECT_EQ(SingleField(engine::Vector2{1.5f, -2}).GetShowString(), "(1.5, -2.0)");
  EXPECT_EQ(SingleField(engine::Color{1, 0, 0, 1}).GetShowString(), "RGBA(1.0, 0.0, 0.0, 1.0)");
  EXPECT_EQ(SingleField(FieldType::Enum, std::string("5"), "Fruit").GetShowString(), "Plum");
  EXPECT_EQ(SingleField(std::string("plain")).GetShowString(), "plain");
}

}  // namespace
