/*
 * Runs the JSON mapper and the reflection tool on small described types. The describe macros list
 * the fields, the suite's set-up adds attributes, properties and constructors to the shared type
 * registry, and the tests then convert values to text and back. Errors take different routes:
 * FromJson logs and gives nothing, while the single-shape readers and writers throw to the caller
 * and log nothing. The reflection tool reports through NetDebug instead, whose handler a test
 * installs and has to remove again.
 */
#include <gtest/gtest.h>

#include <boost/describe.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/reflect/ordered_map.h"
#include "engine/reflect/type_registry.h"
#include "peernet/json_reflect_utils.h"
#include "peernet/net_debug.h"
#include "peernet/reflection_tool.h"
#include "tests/support/log_capture.h"

namespace json_test {

// The values are out of numeric order and none is 0, so a default of One cannot be mistaken for
// the first declared value or for a plain zero.
enum class Odd : int { Three = 3, One = 1 };
BOOST_DESCRIBE_ENUM(Odd, Three, One)

struct Device {
  std::string appName;
  std::optional<std::string> note;  // null: no member
  std::int32_t platform = 0;
  // Null items are dropped in both directions, even though the item type could hold them.
  std::vector<std::optional<int>> slots;
  // The map keeps insertion order, which makes the expected text predictable.
  engine::OrderedMap<std::string, std::string> otherData;
  std::function<void()> callback;
  int hidden = 0;  // marked NotJsonSerialized
  Odd odd = Odd::Three;
  float ratio = 0;

  int Level() const { return level_; }
  void SetLevel(int v) { level_ = v; }
  int Version() const { return 7; }  // read-only

  // Left out of the describe list below, so it reaches JSON only through the "Level" property.
  int level_ = 0;
};
// The order of this list is the order of the members in the written text.
BOOST_DESCRIBE_STRUCT(Device, (), (appName, note, platform, slots, otherData, callback, hidden, odd, ratio))

struct Base {
  std::string id;
};
BOOST_DESCRIBE_STRUCT(Base, (), (id))
struct Child : Base {
  // Treated as a number from 0 to 255, not as a character: 200 is written as 200, and 300 or -1 is
  // refused.
  std::uint8_t small = 0;
  std::shared_ptr<Base> link;
};
// Naming Base here is what brings `id` into the JSON of a Child. The type's own fields are written
// first and the inherited ones after them.
BOOST_DESCRIBE_STRUCT(Child, (Base), (small, link))

// The child-type tree: A ← B, A ← C ← D.
struct A {
  virtual ~A() = default;
};
struct B : A {};
struct C : A {};
struct D : C {};
BOOST_DESCRIBE_STRUCT(A, (), ())
BOOST_DESCRIBE_STRUCT(B, (A), ())
BOOST_DESCRIBE_STRUCT(C, (A), ())
BOOST_DESCRIBE_STRUCT(D, (C), ())

// Types built only through registered constructors.
struct Named {
  // Declaring this constructor removes the default one, so the reflection tool can build a Named
  // only through a registered constructor.
  explicit Named(std::string n) : name(std::move(n)) {}
  std::string name;
};
BOOST_DESCRIBE_STRUCT(Named, (), (name))
struct Tagged {
  // Needs a Named, which has no default constructor, so building a default Tagged means building
  // its first argument as well.
  Tagged(Named n, int k) : named(std::move(n)), key(k) {}
  Named named;
  int key;
};
BOOST_DESCRIBE_STRUCT(Tagged, (), (named, key))

}  // namespace json_test

namespace {

using peernet::JsonReflectUtils;
using peernet::ReflectionTool;
using namespace json_test;

class JsonMapperTest : public ::testing::Test {
 protected:
  // Runs once for the suite, before its first test. The registry is a single shared instance, so
  // the entries stay for every test in it.
  static void SetUpTestSuite() {
    auto& r = engine::TypeRegistry::Instance();
    // "Version" gets no setter. It is therefore neither written to JSON nor set from it, while
    // "Level" works both ways.
    r.Register<Device>()
        .FieldAttribute("hidden", std::string(JsonReflectUtils::kNotJsonSerialized))
        .Property("Level", &Device::Level, &Device::SetLevel)
        .Property("Version", &Device::Version);
    r.Register<Base>();
    r.Register<Child>();
    // The child-type test expects its names in this order of registration.
    r.Register<A>();
    r.Register<B>();
    r.Register<C>();
    r.Register<D>();
    r.Register<Named>().Constructor<std::string>({"n"});
    r.Register<Tagged>().Constructor<Named, int>({"n", "k"});
  }
  // gtest builds a new fixture for each test, so the errors counted in a test are its own.
  testing_support::LogCapture log;
};

TEST_F(JsonMapperTest, ScalarsAndNothing) {
  // An empty value and a callable both give empty text, not the word null.
  EXPECT_EQ(JsonReflectUtils::ToJson(engine::Value()), "");
  EXPECT_EQ(JsonReflectUtils::ToJson(engine::Value(std::function<void()>([] {}))), "");
  EXPECT_EQ(JsonReflectUtils::ToJson(engine::Value(5)), "5");
  EXPECT_EQ(JsonReflectUtils::ToJson(engine::Value(std::string("a"))), "\"a\"");
  EXPECT_EQ(JsonReflectUtils::ToJson(engine::Value(std::string("q\"\n\x01中"))), "\"q\\\"\\n\\u0001中\"");
  // The float is written with just the digits it needs, not with the longer digits it would show
  // once widened to double.
  EXPECT_EQ(JsonReflectUtils::ToJson(engine::Value(0.1f)), "0.1");
  EXPECT_EQ(JsonReflectUtils::ToJson(engine::Value(Odd::One)), "1");
}

TEST_F(JsonMapperTest, ObjectWritesFieldsThenProperties) {
  Device d;
  d.appName = "console";
  d.platform = 13;
  d.slots = {std::nullopt, 2};
  d.otherData["ServerVersion"] = "0.3.0";
  d.otherData["MinClientVersion"] = "0.2.0";
  d.hidden = 9;
  d.ratio = 0.5f;
  d.SetLevel(4);
  // Missing on purpose are `note` (null), `callback` (a delegate), `hidden` (marked) and "Version"
  // (read-only). The null slot is gone too, and "Level" follows the fields because properties come
  // last.
  EXPECT_EQ(JsonReflectUtils::ToJson(d),
            "{\"appName\":\"console\",\"platform\":13,\"slots\":[2],"
            "\"otherData\":{\"ServerVersion\":\"0.3.0\",\"MinClientVersion\":\"0.2.0\"},\"odd\":3,\"ratio\":0.5,"
            "\"Level\":4}");
}

TEST_F(JsonMapperTest, ReadsMembersByExactName) {
  // "APPNAME" must not overwrite "appName", "Version" has no setter and "unknown" matches no
  // member, so all three are skipped. The enum is accepted by name although it is written as a
  // number, and the whole number 2 fits a float.
  const auto d = JsonReflectUtils::FromJson<Device>(
      R"({"appName":"x","APPNAME":"ignored","platform":11,"hidden":5,"Level":3,"Version":99,"unknown":[1],)"
      R"("slots":[1,null,3],"otherData":{"k":"v"},"odd":"One","note":"n","ratio":2})");
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->appName, "x");
  EXPECT_EQ(d->platform, 11);
  EXPECT_EQ(d->hidden, 5);  // the marker is not consulted when reading
  EXPECT_EQ(d->Level(), 3);
  EXPECT_EQ(d->slots, (std::vector<std::optional<int>>{1, 3}));
  EXPECT_EQ(d->otherData.at("k"), "v");
  EXPECT_EQ(d->odd, Odd::One);
  EXPECT_EQ(d->note, "n");
  EXPECT_EQ(d->ratio, 2.0f);
  // Skipped members are not errors, so JSON with additional members can be read without noise in
  // the log.
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(JsonMapperTest, ClassChainPointersAndNulls) {
  Child c;
  c.id = "root";
  c.small = 200;
  c.link = std::make_shared<Base>(Base{"leaf"});
  const auto text = JsonReflectUtils::ToJson(c);
  // A shared pointer is written as the object it points to, with no wrapper or type name.
  EXPECT_EQ(text, R"({"small":200,"link":{"id":"leaf"},"id":"root"})");
  const auto back = JsonReflectUtils::FromJson<Child>(*text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->id, "root");
  EXPECT_EQ(back->small, 200);
  ASSERT_NE(back->link, nullptr);
  EXPECT_EQ(back->link->id, "leaf");

  // A null member gives the member's default: empty text for `id` and no object for `link`.
  const auto nulled = JsonReflectUtils::FromJson<Child>(R"({"id":null,"small":null,"link":null})");
  ASSERT_TRUE(nulled.has_value());
  EXPECT_EQ(nulled->id, "");
  EXPECT_EQ(nulled->link, nullptr);
  // A null at the top is different: it gives no object at all, not a default Child.
  EXPECT_FALSE(JsonReflectUtils::FromJson<Child>("null").has_value());
  // JSON of another type still fills the members that match.
  const auto other = JsonReflectUtils::FromJson<Base>(R"({"appName":"x","id":"7"})");
  ASSERT_TRUE(other.has_value());
  EXPECT_EQ(other->id, "7");
}

TEST_F(JsonMapperTest, FailuresAreLoggedAndGiveNothing) {
  struct Case {
    const char* json;
    const char* why;
  };
  // Each text is read as a Child, so the `small` rows test the limits of one byte and the last two
  // test a wrong shape, at the top and inside a member.
  const std::vector<Case> cases = {
      {"{not json", "not JSON"},
      {R"({"small":300})", "out of range for a byte"},
      {R"({"small":-1})", "negative for an unsigned byte"},
      {R"({"small":"abc"})", "not a number"},
      {R"([1,2])", "an array for an object"},
      {R"({"link":5})", "a number for an object"},
  };
  for (const auto& c : cases) {
    // Cleared for each row, so the count of one below belongs to that row alone.
    log.Clear();
    EXPECT_FALSE(JsonReflectUtils::FromJson<Child>(c.json).has_value()) << c.why;
    const auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u) << c.why;
    // Searching backwards from position 0 makes this a prefix test. The line has to start with the
    // input text; the reason after the line break is left open.
    EXPECT_EQ(errors[0].rfind(std::string("Json:") + c.json + "\n", 0), 0u) << errors[0];
  }
  log.Clear();
  // The last argument turns off quoting the input. The failure must still be logged once.
  EXPECT_TRUE(JsonReflectUtils::FromJson(engine::TypeOf<Child>(), "{\"secret\":", false).Empty());
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Errors()[0].find("secret"), std::string::npos);  // the text itself is kept out of the log
}

TEST_F(JsonMapperTest, NestingIsBounded) {
  // 200 levels of arrays must end in an empty value and one logged error, not in recursion that
  // exhausts the stack.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  EXPECT_TRUE(JsonReflectUtils::FromJson(engine::TypeOf<std::vector<int>>(), deep).Empty());
  EXPECT_EQ(log.Errors().size(), 1u);
  const std::string fine = "[[1,2],[3]]";
  const auto v = JsonReflectUtils::FromJson<std::vector<std::vector<int>>>(fine);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(*v, (std::vector<std::vector<int>>{{1, 2}, {3}}));
}

TEST_F(JsonMapperTest, ChildTypesInRegistryOrder) {
  auto names = [](const std::vector<const engine::TypeInfo*>& types) {
    std::vector<std::string> out;
    for (auto* t : types) out.push_back(t->name);
    return out;
  };
  // Without the flag only direct children are listed. With it D is added, which is reached through
  // C; the type asked about is not in its own list.
  EXPECT_EQ(names(ReflectionTool::FastGetChildTypes(engine::TypeOf<A>(), false)), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(names(ReflectionTool::FastGetChildTypes(engine::TypeOf<A>(), true)),
            (std::vector<std::string>{"B", "C", "D"}));
  EXPECT_EQ(names(ReflectionTool::GetChildTypes(engine::TypeOf<C>(), true)), (std::vector<std::string>{"D"}));
  EXPECT_TRUE(ReflectionTool::IsDelegate(engine::TypeOf<std::function<void()>>()));
  EXPECT_FALSE(ReflectionTool::IsDelegate(engine::TypeOf<A>()));
}

TEST_F(JsonMapperTest, TypesByFullNameAndDefaults) {
  std::vector<std::string> errors;
  // The handler refers to a local list, so it has to be removed before the test returns; the last
  // line does that.
  peernet::NetDebug::SetLogError([&](std::string_view t) { errors.emplace_back(t); });
  // An empty name gives null without a message, while an unknown name is logged.
  EXPECT_EQ(ReflectionTool::GetTypeByTypeFullName("", true), nullptr);
  EXPECT_TRUE(errors.empty());
  // Comparing addresses works because a type has a single TypeInfo, shared by the registry and
  // TypeOf.
  EXPECT_EQ(ReflectionTool::GetTypeByTypeFullName("json_test::Child", true), &engine::TypeOf<Child>());
  EXPECT_EQ(ReflectionTool::GetTypeByTypeFullName("json_test::Nobody", true), nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "无法找到类型：json_test::Nobody");

  EXPECT_EQ(ReflectionTool::CreateDefultInstance(&engine::TypeOf<std::string>()).As<std::string>(), "");
  // Odd has no value 0. The default is One, the smaller value, although Three is declared first.
  EXPECT_EQ(ReflectionTool::CreateDefultInstance(&engine::TypeOf<Odd>()).As<Odd>(), Odd::One);
  EXPECT_TRUE(ReflectionTool::CreateDefultInstance(&engine::TypeOf<std::vector<int>>()).As<std::vector<int>>().empty());
  EXPECT_EQ(ReflectionTool::CreateDefultInstance(&engine::TypeOf<Child>()).As<Child>().small, 0);
  errors.clear();
  EXPECT_TRUE(ReflectionTool::CreateDefultInstance(nullptr).Empty());
  EXPECT_TRUE(ReflectionTool::CreateDefultInstance(&engine::TypeOf<A>()).Empty() == false);
  EXPECT_TRUE(ReflectionTool::CreateDefultInstance(&engine::TypeOf<std::function<void()>>()).Empty());
  // Two of the three calls above fail, the null type and the delegate. A can be built and logs
  // nothing.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Type不可为：null");
  EXPECT_EQ(errors[1].rfind("创建默认实例失败！Type:", 0), 0u);
  peernet::NetDebug::SetLogError(nullptr);
}

TEST_F(JsonMapperTest, RegisteredConstructorsBaseTypesAndModules) {
  // Only a string constructor: built with the empty text; a constructor needing such a type: built
  // through it when the parameters are deep, refused when they are zero values.
  EXPECT_EQ(ReflectionTool::CreateDefultInstance(&engine::TypeOf<Named>()).As<Named>().name, "");
  // With deep parameters the tool first builds Named from empty text and then passes it on with 0
  // for the int.
  const engine::Value tagged = ReflectionTool::CreateDefultInstanceAll(engine::TypeOf<Tagged>(), true);
  ASSERT_TRUE(tagged.Is<Tagged>());
  EXPECT_EQ(tagged.As<Tagged>().key, 0);
  EXPECT_TRUE(ReflectionTool::CreateDefultInstanceAll(engine::TypeOf<Tagged>(), false).Empty());

  struct Case {
    const engine::TypeInfo& type;
    bool base;
  };
  // Base types here are bool, char, the numbers and string. Enums, classes and lists are not and
  // give an empty value.
  const Case cases[] = {{engine::TypeOf<bool>(), true},        {engine::TypeOf<char>(), true},
                        {engine::TypeOf<std::uint64_t>(), true}, {engine::TypeOf<float>(), true},
                        {engine::TypeOf<double>(), true},       {engine::TypeOf<std::string>(), true},
                        {engine::TypeOf<Odd>(), false},          {engine::TypeOf<Base>(), false},
                        {engine::TypeOf<std::vector<int>>(), false}};
  for (const auto& c : cases) {
    const engine::Value v = ReflectionTool::CreateBaseTypeDefultInstance(c.type);
    EXPECT_EQ(!v.Empty(), c.base) << c.type.full_name;
    if (!v.Empty()) {
      // The zero value is checked through its JSON text. A zero char comes out as the number 0,
      // not as a character.
      EXPECT_EQ(JsonReflectUtils::ToJson(v), c.type.kind == engine::TypeKind::String ? "\"\""
                                             : c.type.kind == engine::TypeKind::Bool ? "false" : "0");
    }
  }

  EXPECT_EQ(ReflectionTool::GetTypefromAssemblyFullName("json_test", "json_test::Child"), &engine::TypeOf<Child>());
  // The type exists, but under another module, so both arguments have to match.
  EXPECT_EQ(ReflectionTool::GetTypefromAssemblyFullName("peernet", "json_test::Child"), nullptr);
  EXPECT_EQ(ReflectionTool::GetTypefromAssemblyFullName("json_test", "json_test::Nobody"), nullptr);
  EXPECT_EQ(ReflectionTool::GetTypefromAssemblyFullName("json_test", "Child"), nullptr);  // full names only
}

TEST_F(JsonMapperTest, SingleShapeWriters) {
  Device d;
  d.appName = "p";
  // The key "b" comes before "a" to show that entries are written in insertion order, not sorted.
  engine::OrderedMap<std::string, int> m{{"b", 2}, {"a", 1}};
  EXPECT_EQ(JsonReflectUtils::ListToJson(std::vector<int>{1, 2}), "[1,2]");
  EXPECT_EQ(JsonReflectUtils::ArrayToJson(std::vector<std::string>{"x"}), "[\"x\"]");
  EXPECT_EQ(JsonReflectUtils::DictionaryToJson(m), "{\"b\":2,\"a\":1}");
  EXPECT_EQ(JsonReflectUtils::ClassOrStructToJson(Base{"i"}), "{\"id\":\"i\"}");
  EXPECT_EQ(JsonReflectUtils::ClassOrStructToJson(d), JsonReflectUtils::ToJson(d));
  // Another shape, or nothing, is the caller's error.
  EXPECT_THROW(JsonReflectUtils::ListToJson(m), std::exception);
  // The list is empty but still a list, so its shape is refused whatever it holds.
  EXPECT_THROW(JsonReflectUtils::ClassOrStructToJson(std::vector<int>{}), std::exception);
  EXPECT_THROW(JsonReflectUtils::DictionaryToJson(engine::Value()), std::exception);
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(JsonMapperTest, SingleShapeReadersForRunTimeItemTypes) {
  using Items = std::vector<engine::Value>;
  using Entries = engine::OrderedMap<std::string, engine::Value>;
  // The item type is known only at run time, so the result is a list of boxed values and not a
  // std::vector<int>.
  const engine::Value list = JsonReflectUtils::JsonToList("[1,null,3]", engine::TypeOf<int>());
  ASSERT_TRUE(list.Is<Items>());
  ASSERT_EQ(list.As<Items>().size(), 2u);  // the null element dropped
  EXPECT_EQ(list.As<Items>()[1].As<int>(), 3);
  // An object where a list is expected gives an empty list, unlike empty text, which gives no
  // value at all.
  EXPECT_TRUE(JsonReflectUtils::JsonToList("{}", engine::TypeOf<int>()).As<Items>().empty());
  const engine::Value bases = JsonReflectUtils::JsonToArray(R"([{"id":"a"},{"id":"b","x":1}])", engine::TypeOf<Base>());
  ASSERT_EQ(bases.As<Items>().size(), 2u);
  EXPECT_EQ(bases.As<Items>()[1].As<Base>().id, "b");
  EXPECT_EQ(JsonReflectUtils::ListToJson(bases), R"([{"id":"a"},{"id":"b"}])");  // written back the same way

  const engine::Value child = JsonReflectUtils::JsonToClassOrStruct(R"({"id":"c","small":7})", engine::TypeOf<Child>());
  EXPECT_EQ(child.As<Child>().small, 7);
  // The result is keyed by the text as written, although each key must also convert to the key
  // type. Entries keep the order of the text.
  const engine::Value dict = JsonReflectUtils::JsonToDictionary(R"({"2":"two","1":null})", engine::TypeOf<int>(),
                                                                engine::TypeOf<std::string>());
  ASSERT_TRUE(dict.Is<Entries>());
  EXPECT_EQ(dict.As<Entries>().size(), 2u);
  EXPECT_EQ(dict.As<Entries>().begin()->first, "2");
  EXPECT_EQ(dict.As<Entries>().at("2").As<std::string>(), "two");
  // A dictionary keeps an entry whose value is null, as an empty value, whereas a list drops it.
  EXPECT_TRUE(dict.As<Entries>().at("1").Empty());

  // Empty text and null give nothing where the readers say so; bad input throws to the caller.
  EXPECT_TRUE(JsonReflectUtils::JsonToList("", engine::TypeOf<int>()).Empty());
  EXPECT_TRUE(JsonReflectUtils::JsonToClassOrStruct("", engine::TypeOf<Base>()).Empty());
  EXPECT_TRUE(JsonReflectUtils::JsonToClassOrStruct("null", engine::TypeOf<Base>()).Empty());
  struct Bad {
    const char* name;
    std::function<void()> read;
  };
  // Each call is wrapped in a function so that it throws inside the loop below and not while the
  // table is built. The keys "1" and "01" differ as text but both convert to 1, so they clash.
  // Empty text throws for JsonToArray, while JsonToList accepts it.
  const Bad bad[] = {
      {"malformed list", [] { JsonReflectUtils::JsonToList("[1,", engine::TypeOf<int>()); }},
      {"empty array text", [] { JsonReflectUtils::JsonToArray("", engine::TypeOf<int>()); }},
      {"element of another type", [] { JsonReflectUtils::JsonToList("[\"x\"]", engine::TypeOf<int>()); }},
      {"not an object", [] { JsonReflectUtils::JsonToClassOrStruct("[1]", engine::TypeOf<Base>()); }},
      {"key not a number",
       [] { JsonReflectUtils::JsonToDictionary(R"({"x":"a"})", engine::TypeOf<int>(), engine::TypeOf<std::string>()); }},
      {"key repeated once converted",
       [] { JsonReflectUtils::JsonToDictionary(R"({"1":"a","01":"b"})", engine::TypeOf<int>(), engine::TypeOf<std::string>()); }},
      {"too deep", [] { JsonReflectUtils::JsonToList(std::string(200, '[') + std::string(200, ']'), engine::TypeOf<int>()); }},
  };
  for (const auto& b : bad) EXPECT_THROW(b.read(), std::exception) << b.name;
  // The exception is the only report of these failures; nothing may be logged as well.
  EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
