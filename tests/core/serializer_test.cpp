/*
 * Checks the exact text that Serializer writes and what Deserializer makes of such text, mostly by
 * sending a value there and back. Writing goes through static calls, while reading uses a
 * Deserializer object that can be given creators of its own. Type tags in the text choose the
 * class to make among the registered types, so the test types are registered before a test body
 * runs. Malformed text and wrong shapes end in an engine::Exception.
 */
#include "core/json/serializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/json/deserializer.h"
#include "core/json/json_value.h"
#include "json_test_sample.h"
#include "json_test_types.h"
#include "tagged_test_types.h"

namespace {

using core::Deserializer;
using core::JsonArray;
using core::JsonObject;
using core::Serializer;
using namespace taggedtest;

// A new fixture is built for each test, so the registration runs again every time and has to bear
// repeats. The reader is new as well, which keeps a creator registered in one test out of the
// others.
class SerializerTest : public ::testing::Test {
 protected:
  SerializerTest() {
    RegisterTaggedTestTypes();
    jsontest::RegisterJsonTestTypes();
  }
  Deserializer reader;
};

TEST_F(SerializerTest, StringsEscapeEveryUnitOutsidePrintableAscii) {
  struct Case {
    const char* text;
    const char* json;
  };
  // The escapes count UTF-16 units, not bytes: the two bytes of é give the single unit 00e9, and
  // the emoji U+1F600 lies above U+FFFF, so it becomes the pair d83d and de00. A vertical tab has
  // no short JSON escape and takes the numeric form.
  const Case cases[] = {
      {"é", R"("\u00e9")"},           {"a\tb", R"("a\tb")"},
      {"\v", R"("\u000b")"},          {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"}, {"a/b", R"("a/b")"},
      {"\x7f", R"("\u007f")"},        {"😀", R"("\ud83d\ude00")"},
      {"\b\f\n\r", R"("\b\f\n\r")"},  {"\x01", R"("\u0001")"},
      {"中", R"("\u4e2d")"},          {"bad\xFF", R"("bad\ufffd")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Serializer::Serialize(std::string(c.text)), c.json) << c.text;
    // The byte FF is not valid UTF-8 and is written as the replacement character U+FFFD, so this
    // one text cannot be read back to what it was.
    if (std::string_view(c.text) != "bad\xFF") {
      EXPECT_EQ(reader.Deserialize<std::string>(c.json), c.text) << c.json;
    }
  }
}

TEST_F(SerializerTest, NumbersUseTheInvariantRoundTripForm) {
  struct Case {
    double value;
    const char* text;
  };
  // A whole number loses its point, so 100.0 is "100". 0.0001 is still plain while 1e-5 takes an
  // exponent of two digits; at the other end 15 digits are written out and 1e15 takes the
  // exponent.
  const Case doubles[] = {{0.1, "0.1"},       {2.5, "2.5"},           {100.0, "100"},
                          {1e-5, "1E-05"},    {0.0001, "0.0001"},     {1e21, "1E+21"},
                          {1e15, "1E+15"},    {123456789012345.0, "123456789012345"},
                          {-0.0, "-0"},       {0.0, "0"},             {-1.5e-300, "-1.5E-300"},
                          {1.7976931348623157e308, "1.7976931348623157E+308"}};
  for (const Case& c : doubles) {
    EXPECT_EQ(Serializer::Serialize(c.value), c.text);
    // Minus zero equals zero in this comparison, so its sign is checked by the text alone.
    EXPECT_EQ(reader.Deserialize<double>(c.text), c.value) << c.text;
  }
  // A float is written from its own precision, not as the double it widens to, which would show
  // 0.10000000149011612. Its exponent form also starts sooner: 1e7f already has one.
  EXPECT_EQ(Serializer::Serialize(0.1f), "0.1");
  EXPECT_EQ(Serializer::Serialize(1e7f), "1E+07");
  EXPECT_EQ(Serializer::Serialize(1234567.0f), "1234567");
  EXPECT_EQ(Serializer::Serialize(std::int64_t{-42}), "-42");
  EXPECT_EQ(Serializer::Serialize(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(Serializer::Serialize('x'), R"("x")");
  EXPECT_EQ(reader.Deserialize<char>(R"("x")"), 'x');
  // The words written for what JSON has no number for read back as those numbers.
  EXPECT_EQ(Serializer::Serialize(std::numeric_limits<double>::infinity()), "Infinity");
  EXPECT_TRUE(std::isnan(reader.Deserialize<double>(Serializer::Serialize(std::nan("")))));
  EXPECT_EQ(reader.Deserialize<double>("-Infinity"), -std::numeric_limits<double>::infinity());
}

TEST_F(SerializerTest, TheInputEventMapInCompactForm) {
  JsonObject map;
  map["e"] = "InputUIOnClickEvent";
  // The value is itself JSON text. It must be escaped as a plain string and come back character
  // for character, not be parsed into a nested object.
  map["s"] = R"({"m_name":"ok"})";
  const std::string text = Serializer::Serialize(engine::Value(map));
  EXPECT_EQ(text, R"({"e":"InputUIOnClickEvent","s":"{\"m_name\":\"ok\"}"})");
  auto back = reader.Deserialize<JsonObject>(text);
  EXPECT_EQ(back.at("e").As<std::string>(), "InputUIOnClickEvent");
  EXPECT_EQ(back.at("s").As<std::string>(), R"({"m_name":"ok"})");
}

TEST_F(SerializerTest, EmptyAndAbsentValues) {
  EXPECT_EQ(Serializer::Serialize(jsontest::Empties{}), "{}");
  EXPECT_EQ(Serializer::Serialize(JsonArray{}), "[]");
  EXPECT_EQ(Serializer::Serialize(engine::Value()), "null");
  JsonObject map;
  // A map key with an empty value is not dropped: it is written as null and read back as a key
  // whose value is empty.
  map["gone"] = engine::Value();
  EXPECT_EQ(Serializer::Serialize(engine::Value(map)), R"({"gone":null})");
  auto back = reader.Deserialize<JsonObject>(R"({"gone":null})");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_TRUE(back.at("gone").Empty());
}

TEST_F(SerializerTest, PrettyPrintIndentsTwoBlanksALevel) {
  JsonObject one;
  one["k"] = std::int64_t{1};
  EXPECT_EQ(Serializer::Serialize(engine::Value(one), false, true), "{\n  \"k\": 1\n}");
  JsonObject nested;
  nested["list"] = JsonArray{std::int64_t{1}, std::int64_t{2}};
  // The key stands at two blanks, the elements at four, and the closing bracket goes back to the
  // two of its key.
  EXPECT_EQ(Serializer::Serialize(engine::Value(nested), false, true), "{\n  \"list\": [\n    1,\n    2\n  ]\n}");
}

TEST_F(SerializerTest, TypeTagsComeFirstAndPickTheDerivedClass) {
  InputUIOnClickEvent click;
  click.m_name = "btn";
  click.m_type = UIEventType::Down;
  click.m_pos = 3;
  EXPECT_EQ(Serializer::Serialize(click), R"({"m_type":"Down","m_pos":3,"m_name":"btn"})");
  const std::string tagged = Serializer::Serialize(click, true);
  EXPECT_EQ(tagged, R"({"$dotNetType":"taggedtest::InputUIOnClickEvent","m_type":"Down","m_pos":3,"m_name":"btn"})");

  EventBox box;
  // The box holds events by base-class pointer, so the tags in the text are what tells the reader
  // to make the derived class again. The list mixes both classes to show that the tag is used
  // element by element.
  box.event = std::make_shared<InputUIOnClickEvent>(click);
  box.list = {std::make_shared<InputUIOnClickEvent>(click), std::make_shared<InputEventBase>()};
  EventBox back = reader.Deserialize<EventBox>(Serializer::Serialize(box, true));
  auto* derived = dynamic_cast<InputUIOnClickEvent*>(back.event.get());
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(derived->m_type, UIEventType::Down);
  EXPECT_EQ(derived->m_name, "btn");
  ASSERT_EQ(back.list.size(), 2u);
  EXPECT_NE(dynamic_cast<InputUIOnClickEvent*>(back.list[0].get()), nullptr);
  EXPECT_EQ(dynamic_cast<InputUIOnClickEvent*>(back.list[1].get()), nullptr);

  engine::Value top = reader.Deserialize(engine::TypeOf<InputEventBase>(), tagged);
  EXPECT_TRUE(top.Is<InputUIOnClickEvent>());
  EXPECT_EQ(reader.Deserialize("taggedtest::InputUIOnClickEvent", tagged).As<InputUIOnClickEvent>().m_pos, 3);
}

TEST_F(SerializerTest, OnlyRegisteredTypesThatFitAreEverMade) {
  // A registered type that does not fit where it stands leaves the field as it is.
  const char* misfits[] = {
      R"({"event":{"$dotNetType":"taggedtest::Unrelated","x":1},"kept":6})",
      R"({"direct":{"$dotNetType":"taggedtest::InputEventBase","m_name":"no"},"kept":6})",
  };
  for (const char* text : misfits) {
    // kept stands after the misfit, so its 6 shows that reading went on past the refused object.
    EventBox box = reader.Deserialize<EventBox>(text);
    EXPECT_EQ(box.event, nullptr) << text;
    EXPECT_EQ(box.direct.m_name, "base") << text;
    EXPECT_EQ(box.kept, 6) << text;
  }
  // A name the registry does not know is an error at any depth.
  const char* unknown[] = {
      R"({"event":{"$dotNetType":"NoSuchType"}})",
      R"({"list":[{},{"$dotNetType":"taggedtest::NeverRegistered","y":1}]})",
      R"({"event":{"$dotNetType":7}})",
      R"({"$dotNetType":"std::string"})",
  };
  // Unlike a misfit, an unknown name stops the whole read, whether in a field, in the second list
  // element or at the top. A tag that is a number does too.
  for (const char* text : unknown) {
    EXPECT_THROW(reader.Deserialize<EventBox>(text), engine::Exception) << text;
  }
  EXPECT_THROW(reader.Deserialize("NoSuchType", "{}"), engine::Exception);
}

TEST_F(SerializerTest, EnumerationsReadFromNameOrNumber) {
  for (const char* text : {R"({"m_type":"Down"})", R"({"m_type":"1"})", R"({"m_type":1})"}) {
    EXPECT_EQ(reader.Deserialize<InputUIOnClickEvent>(text).m_type, UIEventType::Down) << text;
  }
  EXPECT_EQ(reader.Deserialize<InputUIOnClickEvent>(R"({"m_type":"Click"})").m_type,
            reader.Deserialize<InputUIOnClickEvent>(R"({"m_type":"0"})").m_type);
  EXPECT_THROW(reader.Deserialize<InputUIOnClickEvent>(R"({"m_type":"Sideways"})"), engine::Exception);
}

TEST_F(SerializerTest, FieldsWithoutMembersKeepTheirValues) {
  EventBox box = reader.Deserialize<EventBox>(R"({"unknown":[1,{"a":2}],"direct":{"m_pos":4},"kept":undefined})");
  EXPECT_EQ(box.kept, 0);  // a bare word is null, and null reads as 0
  EXPECT_EQ(box.direct.m_pos, 4);
  EXPECT_EQ(box.direct.m_name, "base");
  // An absent member leaves its field alone, but one that is present as null overwrites it, so
  // m_name ends empty. Digits in a string convert, so "12" gives 12.
  InputUIOnClickEvent e = reader.Deserialize<InputUIOnClickEvent>(R"({"m_name":undefined,"m_pos":"12"})");
  EXPECT_EQ(e.m_name, "");
  EXPECT_EQ(e.m_pos, 12);
}

TEST_F(SerializerTest, CustomCreatorsMakeTheObjectsOfTheirType) {
  struct Creator : Deserializer::CustomCreator {
    int calls = 0;
    // src holds the members read for the object. parent is the object around it, which exists here
    // because direct sits inside the box.
    engine::Value Create(const JsonObject& src, const JsonObject* parent) override {
      ++calls;
      EXPECT_TRUE(src.contains("m_pos"));
      EXPECT_NE(parent, nullptr);
      InputUIOnClickEvent made;
      made.m_name = "from creator";
      made.m_type = UIEventType::Up;
      return made;
    }
    const engine::TypeInfo& TypeToCreate() const override { return engine::TypeOf<InputUIOnClickEvent>(); }
  };
  auto creator = std::make_shared<Creator>();
  reader.RegisterCreator(creator);
  EventBox box = reader.Deserialize<EventBox>(R"({"direct":{"m_pos":8}})");
  EXPECT_EQ(creator->calls, 1);
  EXPECT_EQ(box.direct.m_name, "from creator");  // made by the creator, then filled
  EXPECT_EQ(box.direct.m_type, UIEventType::Up);
  // m_pos comes from the text, while m_name and m_type keep what the creator set, since the text
  // does not mention them.
  EXPECT_EQ(box.direct.m_pos, 8);
}

TEST_F(SerializerTest, EveryFieldKindRoundTrips) {
  const jsontest::AllKinds sample = jsontest::FullSample();
  for (bool pretty : {false, true}) {
    const std::string text = Serializer::Serialize(sample, false, pretty);
    jsontest::ExpectSame(sample, reader.Deserialize<jsontest::AllKinds>(text));
  }
  WithPrivate p;
  p.SetHidden(9);
  EXPECT_EQ(Serializer::Serialize(p), R"({"open":1})");
  // The fourth argument adds private fields on writing, and the Deserializer's constructor
  // argument does the same for reading; without it hidden_ stays at its starting 2.
  EXPECT_EQ(Serializer::Serialize(p, false, false, true), R"({"open":1,"hidden_":9})");
  EXPECT_EQ(Deserializer(true).Deserialize<WithPrivate>(R"({"hidden_":4})").Hidden(), 4);
  EXPECT_EQ(Deserializer(false).Deserialize<WithPrivate>(R"({"hidden_":4})").Hidden(), 2);
}

TEST_F(SerializerTest, ParsedMapsKeepTheirValuesOrTheirText) {
  // The form of the number picks the type: 1 becomes an integer, while 1.0 becomes a double though
  // it is whole. A bare undefined keeps its key with an empty value.
  auto tree = reader.Deserialize<JsonObject>(R"({"n":1,"f":1.0,"o":{"a":[true,null]},"w":undefined})");
  EXPECT_EQ(tree.at("n").As<std::int64_t>(), 1);
  EXPECT_EQ(tree.at("f").As<double>(), 1.0);
  EXPECT_TRUE(tree.at("o").As<JsonObject>().at("a").As<JsonArray>()[0].As<bool>());
  EXPECT_TRUE(tree.at("w").Empty());
  // With string values asked for, a number or an object is kept as its JSON text instead of being
  // refused.
  auto texts = reader.Deserialize<engine::OrderedMap<std::string, std::string>>(R"({"a":"x","b":2,"c":{"d":[1]}})");
  EXPECT_EQ(texts.at("a"), "x");
  EXPECT_EQ(texts.at("b"), "2");
  EXPECT_EQ(texts.at("c"), R"({"d":[1]})");
}

TEST_F(SerializerTest, BadTextAndWrongShapesThrow) {
  // Some entries are broken JSON, such as trailing text, an unknown escape or a cut-off one.
  // Others are well formed but put an array or object where the field takes another kind, as
  // {"direct":[]} does.
  const char* bad[] = {"",          "{",          "[1,]",          R"({"a" 1})", "{} x",       R"({"a":"\x"})",
                       R"("\u12")", R"({1:2})",   R"({"direct":[]})", R"({"list":{}})", R"({"kept":{}})",
                       "-",         R"({"direct":{"m_pos":[1]}})"};
  for (const char* text : bad) {
    EXPECT_THROW(reader.Deserialize<EventBox>(text), engine::Exception) << text;
  }
  EXPECT_THROW(reader.Deserialize<EventBox>(std::string(300, '[') + std::string(300, ']')), engine::Exception);
  EXPECT_THROW(reader.Deserialize<int>(R"("text")"), engine::Exception);
  EXPECT_THROW(reader.Deserialize<EventBox>("[]"), engine::Exception);
}

}  // namespace
