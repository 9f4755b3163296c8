/*
 * Pins down JsonUtils, which reports most failures through its result and the log: ToJson gives an
 * empty optional, TryFromJson gives false and leaves the target alone, and FromJson gives a
 * default object or an empty Value. ChangeType differs and throws when text cannot become a
 * number. The tests also cover the helpers around it, namely unescaping, file and resource
 * loading, and type lookup and creation. Since the captured log accumulates, tests clear it before
 * checking the messages of a new step.
 */
#include "core/json/json_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "core/json/json_value.h"
#include "core/json/reflection_utils.h"
#include "core/io/text_source.h"
#include "json_test_sample.h"
#include "json_test_types.h"

namespace {

using core::JsonUtils;
using namespace jsontest;

class JsonUtilsTest : public ::testing::Test {
 protected:
  JsonUtilsTest() { RegisterJsonTestTypes(); }
  testing_support::LogCapture log;
};

TEST_F(JsonUtilsTest, EveryFieldKindRoundTrips) {
  const AllKinds sample = FullSample();
  std::optional<std::string> text = JsonUtils::ToJson(sample);
  ASSERT_TRUE(text.has_value());
  // The first space or newline has to be the one before "tab" in the sample's s. Layout whitespace
  // written earlier would move that first position.
  EXPECT_EQ(text->find_first_of(" \n"), text->find(" tab"));  // no whitespace but inside texts
  // The cast matters where char is signed: UTF-8 bytes would be negative there and pass the
  // comparison.
  for (char c : *text) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "non-ASCII output";
  AllKinds back;
  ASSERT_TRUE(JsonUtils::TryFromJson(back, *text)) << *text;
  ExpectSame(sample, back);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(JsonUtilsTest, WritesTheExactForms) {
  AllKinds a;
  a.mood = Mood::Angry;
  a.f = 2.5f;
  a.d = 0.1;
  a.ints = {1, 2};
  a.by_mood[Mood::Angry] = 1;
  a.by_number[7] = "seven";
  a.s = "é\n";
  // An enumeration value becomes an object holding value__, but an enumeration key becomes its
  // name, and an integer key becomes quoted text. maybe, ptr and callback are missing because they
  // are empty.
  EXPECT_EQ(*JsonUtils::ToJson(a),
            R"({"b":false,"i8":0,"u8":0,"i16":0,"u16":0,"i32":0,"u32":0,"i64":0,"u64":0,"f":2.5,"d":0.1,)"
            R"("s":"\u00e9\n","mood":{"value__":3},"inner":{"n":0,"s":""},"ints":[1,2],"inners":[],"by_name":{},)"
            R"("by_number":{"7":"seven"},"by_mood":{"Angry":1},"flags":[],"grid":[]})");
}

TEST_F(JsonUtilsTest, AbsentValuesAreLeftOut) {
  EXPECT_EQ(*JsonUtils::ToJson(Empties{}), "{}");
  // A lone empty value gives an empty string and not "null". The optional still holds a result, so
  // this is no failure.
  EXPECT_EQ(*JsonUtils::ToJson(engine::Value()), "");
  std::shared_ptr<Inner> none;
  EXPECT_EQ(*JsonUtils::ToJson(none), "");
  std::function<void()> handler = [] {};
  EXPECT_EQ(*JsonUtils::ToJson(handler), "");  // a callback converts to nothing

  Holder h;
  h.items = {std::make_shared<Inner>(Inner{1, "a"}), nullptr, std::make_shared<Inner>(Inner{3, "c"})};
  h.named["gone"] = nullptr;
  h.named["kept"] = std::make_shared<Inner>(Inner{2, "b"});
  // A null list element is dropped, not written as null, so later ones move up: the Inner with n =
  // 3 goes from index 2 to index 1. The null entry in named and the empty any vanish too.
  EXPECT_EQ(*JsonUtils::ToJson(h),
            R"({"items":[{"n":1,"s":"a"},{"n":3,"s":"c"}],"named":{"kept":{"n":2,"s":"b"}}})");
}

TEST_F(JsonUtilsTest, DerivedFieldsComeFirstAndMarkedMembersAreOnlyRead) {
  Derived d;
  // The reverse of JsonIO, which puts base_field before own.
  EXPECT_EQ(*JsonUtils::ToJson(d), R"({"own":"x","base_field":1})");
  // secret is hidden from writing only, so a text that has it still sets it; the unknown key is
  // skipped along with its array.
  Derived back = JsonUtils::FromJson<Derived>(R"({"secret":"read anyway","base_field":5,"unknown":[1,2]})");
  EXPECT_EQ(back.secret, "read anyway");
  EXPECT_EQ(back.base_field, 5);
  EXPECT_EQ(back.own, "x");
}

TEST_F(JsonUtilsTest, PropertiesFollowFieldsAndTheirFailuresAreLogged) {
  WithProperties w;
  w.field = 2;
  w.SetLevel(4);
  // The throwing getter of Broken costs only that property: it is logged and the write still
  // succeeds. ReadOnly is not written.
  EXPECT_EQ(*JsonUtils::ToJson(w), R"({"field":2,"Level":4})");
  EXPECT_TRUE(log.Contains("WithProperties property :Broken\n"));

  log.Clear();
  // Level comes before field in the text, so the setter's exception for -1 strikes first and field
  // shows whether reading continued.
  WithProperties back = JsonUtils::FromJson<WithProperties>(R"({"Level":-1,"field":3,"ReadOnly":9})");
  EXPECT_EQ(back.field, 3);  // reading went on after the failed property
  EXPECT_EQ(back.Level(), 0);
  EXPECT_TRUE(log.Contains("property :Level\n"));
  EXPECT_EQ(JsonUtils::FromJson<WithProperties>(R"({"Level":6})").Level(), 6);
}

// Stricter than JsonIO, which takes both the bare number and the name.
TEST_F(JsonUtilsTest, EnumerationsReadOnlyFromTheValueObject) {
  struct Case {
    const char* json;
    bool ok;
  };
  const Case cases[] = {
      {R"({"mood":{"value__":3}})", true},
      {R"({"mood":3})", false},
      {R"({"mood":"Angry"})", false},
      {R"({"mood":{"value":3}})", false},
  };
  for (const Case& c : cases) {
    // Drops the messages of the previous case, so the check below cannot be met by an old one.
    log.Clear();
    AllKinds out;
    EXPECT_EQ(JsonUtils::TryFromJson(out, c.json), c.ok) << c.json;
    if (c.ok) {
      EXPECT_EQ(out.mood, Mood::Angry);
    } else {
      EXPECT_TRUE(log.Contains(std::string("json:") + c.json)) << c.json;
      // The type-erased read has no default object to fall back on and returns an empty Value.
      EXPECT_TRUE(JsonUtils::FromJson(engine::TypeOf<AllKinds>(), c.json).Empty());
    }
  }
}

TEST_F(JsonUtilsTest, NumbersConvertByTheStandardRules) {
  struct Case {
    const char* json;
    bool ok;
    std::int32_t i32;
  };
  // Numeric text and booleans convert as well. 3000000000 is above the 32-bit maximum of
  // 2147483647 and fails instead of wrapping.
  const Case cases[] = {
      {R"({"i32":2.5})", true, 2},   // halves round to even
      {R"({"i32":3.5})", true, 4},
      {R"({"i32":-2.5})", true, -2},
      {R"({"i32":"42"})", true, 42},
      {R"({"i32":true})", true, 1},
      {R"({"i32":3000000000})", false, 0},
      {R"({"i32":"abc"})", false, 0},
      {R"({"i32":[1]})", false, 0},
      {R"({"i32":1e300})", false, 0},
  };
  for (const Case& c : cases) {
    AllKinds out;
    ASSERT_EQ(JsonUtils::TryFromJson(out, c.json), c.ok) << c.json;
    if (c.ok) {
      EXPECT_EQ(out.i32, c.i32) << c.json;
    }
  }
  AllKinds f = JsonUtils::FromJson<AllKinds>(R"({"f":5,"d":7,"u8":255,"i8":-128,"s":12})");
  EXPECT_EQ(f.f, 5.0f);
  EXPECT_EQ(f.d, 7.0);
  EXPECT_EQ(f.u8, 255);
  EXPECT_EQ(f.i8, -128);
  EXPECT_EQ(f.s, "12");
  // 256 is one past the top of u8, and -1 is below the range of an unsigned field.
  EXPECT_FALSE(JsonUtils::TryFromJson(f, R"({"u8":256})"));
  EXPECT_FALSE(JsonUtils::TryFromJson(f, R"({"u32":-1})"));
  // Floats treat overflow differently from integers: the value becomes infinity and the read
  // succeeds.
  EXPECT_TRUE(std::isinf(JsonUtils::FromJson<AllKinds>(R"({"f":1e300})").f));  // beyond float range
}

TEST_F(JsonUtilsTest, BadTextAndWrongShapesGiveTheDefaultAndALog) {
  // Mixes syntax errors with well-formed text of the wrong shape: a number for a struct or a
  // pointer, an object for a list, an array for a dictionary, a bare string as the whole document,
  // and a key "x" that cannot become an int.
  const char* bad[] = {"", "{", "{\"b\":}", "[1,2", "{\"inner\":5}", "{\"ints\":{}}", "{\"by_name\":[]}",
                       "\"text\"", "{\"by_number\":{\"x\":\"y\"}}", "{\"ptr\":7}"};
  for (const char* json : bad) {
    log.Clear();
    AllKinds out;
    // 77 differs from the default 0, so a target that was reset would be told apart from one left
    // untouched.
    out.i32 = 77;
    EXPECT_FALSE(JsonUtils::TryFromJson(out, json)) << json;
    EXPECT_EQ(out.i32, 77) << "a failed read leaves the target alone";
    ASSERT_FALSE(log.Errors().empty()) << json;
    EXPECT_NE(log.Errors().back().find(std::string("\njson:") + json), std::string::npos) << log.Errors().back();
    EXPECT_EQ(JsonUtils::FromJson<AllKinds>(json).i32, 0);
  }
  // The log was cleared on each pass, so this message comes from the last case, {"ptr":7}. It
  // names the pointee type Inner, not the pointer, and the number arrives as Int64.
  EXPECT_TRUE(log.Contains("无法转换类型， type：Inner  valueType: Int64\n Json Change Error !"));
}

TEST_F(JsonUtilsTest, NullReadsAsTheDefault) {
  AllKinds out = JsonUtils::FromJson<AllKinds>(R"({"s":null,"i32":null,"maybe":null,"ptr":null,"inner":null})");
  EXPECT_EQ(out.s, "");
  EXPECT_FALSE(out.maybe.has_value());
  EXPECT_EQ(out.ptr, nullptr);
  // A document that is just null gives an empty Value, not a default AllKinds.
  EXPECT_TRUE(JsonUtils::FromJson(engine::TypeOf<AllKinds>(), "null").Empty());
}

TEST_F(JsonUtilsTest, TypeErasedReadsGiveTheObjectOrAPlainTree) {
  engine::Value v = JsonUtils::FromJson(engine::TypeOf<Inner>(), R"({"n":3,"s":"x"})");
  ASSERT_TRUE(v.Is<Inner>());
  EXPECT_EQ(v.As<Inner>().n, 3);

  // With no target type to follow, any receives a tree in which whole numbers are int64 and
  // fractions are double.
  Holder h = JsonUtils::FromJson<Holder>(R"({"any":{"k":[1,2.5,"t",null,true]}})");
  const auto& tree = h.any.As<core::JsonObject>();
  const auto& list = tree.at("k").As<core::JsonArray>();
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].As<std::int64_t>(), 1);
  EXPECT_EQ(list[1].As<double>(), 2.5);
  EXPECT_EQ(list[2].As<std::string>(), "t");
  // The null stays in the tree as an empty element but is dropped on writing, so five elements go
  // back out as four.
  EXPECT_TRUE(list[3].Empty());
  EXPECT_TRUE(list[4].As<bool>());
  // ... and the tree writes back as it was read.
  EXPECT_EQ(*JsonUtils::ToJson(h), R"({"items":[],"named":{},"any":{"k":[1,2.5,"t",true]}})");
}

TEST_F(JsonUtilsTest, ValuesThatJsonCannotHoldFailTheWrite) {
  AllKinds a;
  // JSON has no notation for NaN, so the whole write fails rather than leaving out the field.
  a.d = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(JsonUtils::ToJson(a).has_value());
  EXPECT_FALSE(log.Errors().empty());

  log.Clear();
  auto loop = std::make_shared<Node>();
  loop->name = "a";
  // The node now points at itself, and the walk ends only because the writer limits the object
  // depth.
  loop->next = loop;
  EXPECT_FALSE(JsonUtils::ToJson(*loop).has_value());
  EXPECT_TRUE(log.Contains("Max allowed object depth"));
  // While next points at its own node, the reference count cannot reach zero when loop goes out of
  // scope.
  loop->next.reset();  // break the cycle
}

TEST_F(JsonUtilsTest, ChangeTypeConvertsNumbersAndOptionals) {
  EXPECT_EQ(JsonUtils::ChangeType(engine::Value(std::int64_t{7}), engine::TypeOf<int>()).As<int>(), 7);
  // Halves round to even here as well, so 2.5 gives 2.
  EXPECT_EQ(JsonUtils::ChangeType(engine::Value(2.5), engine::TypeOf<int>()).As<int>(), 2);
  EXPECT_EQ(JsonUtils::ChangeType(engine::Value("12"), engine::TypeOf<std::uint16_t>()).As<std::uint16_t>(), 12);
  EXPECT_EQ(JsonUtils::ChangeType(engine::Value(3), engine::TypeOf<std::optional<double>>())
                .As<std::optional<double>>(),
            std::optional<double>(3.0));
  // Text cannot become a struct, and the value comes back unchanged as a string; the caller must
  // check the type. The failed number conversion below throws instead.
  EXPECT_EQ(JsonUtils::ChangeType(engine::Value("t"), engine::TypeOf<Inner>()).As<std::string>(), "t");
  EXPECT_THROW(JsonUtils::ChangeType(engine::Value("x"), engine::TypeOf<int>()), engine::Exception);
}

TEST_F(JsonUtilsTest, UnescapingKeepsWhatJsonNeedsAndEscapedBackslashes) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {R"({"s":"\u00e9\u4E2D"})", "{\"s\":\"é中\"}"},
      {R"({"s":"\ud83d\ude00"})", "{\"s\":\"😀\"}"},
      {R"({"s":"\\u0041"})", R"({"s":"\\u0041"})"},
      {R"({"s":"\u0022\u005c\u0001"})", R"({"s":"\u0022\u005c\u0001"})"},
      {R"({"s":"\ud83d."})", R"({"s":"\ud83d."})"},
      {R"({"\u00e9":1})", "{\"é\":1}"},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonUtils::UnescapeUnicode(c.in), c.out) << c.in;
}

TEST_F(JsonUtilsTest, ExportWritesUtf8WithAByteOrderMarkAndLoadsBack) {
  testing_support::TempDir dir;
  const auto path = dir.Path() / "sub" / "inner.json";
  // s holds a real backslash followed by u0041, which must not come back as "A".
  Inner in{5, "é \\u0041"};
  ASSERT_TRUE(JsonUtils::ExportJsonToFile(in, path));
  std::ifstream file(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), {});
  EXPECT_EQ(bytes, "\xEF\xBB\xBF{\"n\":5,\"s\":\"é \\\\u0041\"}");
  EXPECT_EQ(JsonUtils::LoadJsonFromFile<Inner>(path), in);

  // Replacing a longer file leaves nothing of it behind.
  ASSERT_TRUE(JsonUtils::ExportJsonToFile(Inner{1, ""}, path));
  // Leftover bytes of the longer text would follow the closing brace and spoil this read.
  EXPECT_EQ(JsonUtils::LoadJsonFromFile<Inner>(path), (Inner{1, ""}));

  log.Clear();
  EXPECT_EQ(JsonUtils::LoadJsonFromFile<Inner>(dir.Path() / "missing.json"), Inner{});
  // Logged as information here; JsonIO logs the same message as an error.
  EXPECT_EQ(log.Infos(), std::vector<std::string>{"路径不存在:" + (dir.Path() / "missing.json").string()});
}

TEST_F(JsonUtilsTest, LoadsPackagedTextsUnderJson) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.Path() / "Resources" / "Json");
  std::ofstream(dir.Path() / "Resources" / "Json" / "inner.txt") << R"({"n":8,"s":"packaged"})";
  core::TextSource::SetAssetsFolder(dir.Path());
  // The bare name is looked up under Resources/Json with .txt added.
  EXPECT_EQ(JsonUtils::LoadJsonFromResourcesFile<Inner>("inner"), (Inner{8, "packaged"}));
  EXPECT_EQ(JsonUtils::LoadJsonFromResourcesFile<Inner>("absent"), Inner{});
  core::TextSource::SetAssetsFolder(std::nullopt);
}

TEST_F(JsonUtilsTest, OnlyRegisteredCreatableTypesAreMade) {
  using core::ReflectionUtils;
  // The pointers are compared, so the lookup must return the very descriptor that TypeOf gives.
  // The qualified name goes with true and the short one with false.
  EXPECT_EQ(ReflectionUtils::GetTypeByTypeFullName("jsontest::Inner", true), &engine::TypeOf<Inner>());
  EXPECT_EQ(ReflectionUtils::GetTypeByTypeFullName("Inner", false), &engine::TypeOf<Inner>());
  EXPECT_EQ(ReflectionUtils::GetTypeByTypeFullName("jsontest::Shapes", true), nullptr);  // described, not registered
  EXPECT_TRUE(log.Contains("无法找到类型：jsontest::Shapes"));

  EXPECT_TRUE(ReflectionUtils::CreateDefultInstance(nullptr).Empty());
  EXPECT_TRUE(log.Contains("Type不可为：null"));
  // Shape is registered, yet being abstract it cannot be created; the result is empty and the
  // failure is logged.
  EXPECT_TRUE(ReflectionUtils::CreateDefultInstance(&engine::TypeOf<Shape>()).Empty());
  EXPECT_TRUE(log.Contains("创建默认实例失败！Type:Shape"));
  EXPECT_TRUE(ReflectionUtils::CreateDefultInstance(&engine::TypeOf<Inner>()).Is<Inner>());
  EXPECT_TRUE(ReflectionUtils::IsDelegate(engine::TypeOf<std::function<void()>>()));

  log.Clear();
  EXPECT_TRUE(JsonUtils::FromJson(engine::TypeOf<Shape>(), R"({"id":1})").Empty());
  EXPECT_TRUE(log.Contains("json:{\"id\":1}"));
  Shapes shapes;
  EXPECT_FALSE(JsonUtils::TryFromJson(shapes, R"({"one":{"id":1}})"));  // an abstract pointee cannot be made
  // Null needs no pointee, so the same field reads without trouble.
  EXPECT_TRUE(JsonUtils::TryFromJson(shapes, R"({"one":null})"));
}

}  // namespace
