/*
 * Pins down the contract of engine::Value, a holder for one object of a type known at run time
 * through its TypeInfo. The tests go from construction and typed access, through copying, moving
 * and nesting, to base-class access and objects made from a TypeInfo alone. As gives a reference
 * or throws on a mismatch, while TryGet gives a pointer or null. Small objects are stored inline
 * and larger ones on the heap, so copying and moving are tried on both kinds.
 */
#include "engine/reflect/value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "reflect_test_types.h"

namespace {

using engine::TypeOf;
using engine::Value;
using namespace reflect_test;


TEST(ValueTest, HoldsEachSupportedKindWithItsType) {
  Value i = 42;
  Value s = std::string("text");
  Value d = 2.5;
  Value b = true;
  Value list = std::vector<int>{1, 2, 3};
  Value ptr = std::make_shared<LoginService>();
  Value big = Big{{1, 2}, "a", "b", "c"};

  // Types are compared by address, which relies on TypeOf returning the same TypeInfo object on
  // each call for a type.
  EXPECT_EQ(i.Type(), &TypeOf<int>());
  EXPECT_EQ(i.As<int>(), 42);
  EXPECT_EQ(s.As<std::string>(), "text");
  EXPECT_EQ(d.As<double>(), 2.5);
  EXPECT_TRUE(b.As<bool>());
  EXPECT_EQ(list.As<std::vector<int>>().size(), 3u);
  EXPECT_EQ(ptr.As<std::shared_ptr<LoginService>>()->Name(), "login");
  EXPECT_EQ(big.As<Big>().c, "c");
  EXPECT_EQ(s.TypeName(), "std::string");
  EXPECT_EQ(list.TypeName(), "std::vector<int>");

  // Exact: an int is not an int64, a double is not a float.
  EXPECT_FALSE(i.Is<std::int64_t>());
  EXPECT_EQ(i.TryGet<std::int64_t>(), nullptr);
  EXPECT_FALSE(d.Is<float>());
}

TEST(ValueTest, TextArgumentsBecomeStdString) {
  Value literal = "abc";
  // A separate case from the literal, which is a char array and not a pointer when the constructor
  // is chosen.
  const char* pointer = "def";
  Value from_pointer = pointer;
  Value from_view = std::string_view("ghi");
  EXPECT_EQ(literal.As<std::string>(), "abc");
  EXPECT_EQ(from_pointer.As<std::string>(), "def");
  EXPECT_EQ(from_view.As<std::string>(), "ghi");

  const char* null_text = nullptr;
  EXPECT_TRUE(Value(null_text).Empty());  // not a crash in std::string_view
  EXPECT_TRUE(Value(nullptr).Empty());
}

TEST(ValueTest, WrongTypeAccessIsAClearErrorThatNamesBothTypes) {
  Value i = 7;
  // ThrownText hands back the message of the error that As raises. The arrows around a name make
  // the search match it whole, so "->int<-" would not be satisfied by a longer name that contains
  // "int".
  std::string text = ThrownText([&] { (void)i.As<std::string>(); });
  EXPECT_NE(text.find("->int<-"), std::string::npos) << text;
  EXPECT_NE(text.find("->std::string<-"), std::string::npos) << text;

  // Empty is a state of its own: no type and no data, with "null" as the name used in messages.
  Value empty;
  EXPECT_TRUE(empty.Empty());
  EXPECT_EQ(empty.Type(), nullptr);
  EXPECT_EQ(empty.TypeName(), "null");
  EXPECT_EQ(empty.Data(), nullptr);
  EXPECT_EQ(empty.TryGet<int>(), nullptr);
  text = ThrownText([&] { (void)empty.As<int>(); });
  EXPECT_NE(text.find("->null<-"), std::string::npos) << text;
}

TEST(ValueTest, CopyIsDeepForInlineAndHeapObjects) {
  Leaf leaf;
  leaf.numbers = {1, 2};
  Value original = leaf;  // a class with a vector, on the heap (too big to be inline)
  Value copy = original;
  copy.As<Leaf>().numbers.push_back(3);
  copy.As<Leaf>().label = "changed";
  EXPECT_EQ(original.As<Leaf>().numbers, (std::vector<int>{1, 2}));
  EXPECT_EQ(original.As<Leaf>().label, "root");
  // Separate addresses show that the copy owns its own object, beyond the contents merely
  // differing.
  EXPECT_NE(original.Data(), copy.Data());

  Value small = std::vector<int>{1};  // inline
  Value small_copy = small;
  small_copy.As<std::vector<int>>().push_back(2);
  EXPECT_EQ(small.As<std::vector<int>>().size(), 1u);

  Value assigned;
  assigned = original;
  // An assignment that freed the old object before copying would read freed memory here.
  assigned = assigned;  // self-assignment keeps the object
  EXPECT_EQ(assigned.As<Leaf>().numbers.size(), 2u);
  // The heap object has to be released and the storage switched to inline; the size of 1 also
  // shows that `small_copy` did not touch `small`.
  assigned = small;  // replacing a heap object with an inline one
  EXPECT_EQ(assigned.As<std::vector<int>>().size(), 1u);
}

TEST(ValueTest, MoveLeavesTheSourceEmpty) {
  // The source must end up holding nothing at all, rather than a moved-from std::string.
  Value s = std::string(100, 'x');
  Value moved = std::move(s);
  EXPECT_TRUE(s.Empty());  // NOLINT(bugprone-use-after-move): the empty state is the contract
  EXPECT_EQ(moved.As<std::string>().size(), 100u);

  Value big = Big{{1}, "a", "b", "c"};
  const void* where = big.Data();
  Value big_moved = std::move(big);
  EXPECT_EQ(big_moved.Data(), where);  // heap objects are handed over, not copied
  EXPECT_TRUE(big.Empty());  // NOLINT(bugprone-use-after-move)

  // The two hold different types, so the swap must exchange the type along with the object.
  Value x = 1, y = std::string("two");
  x.Swap(y);
  EXPECT_EQ(x.As<std::string>(), "two");
  EXPECT_EQ(y.As<int>(), 1);
}

// Wrapping a Value takes over its content instead of adding a layer, so the type seen from outside
// is int and never Value. CopyOf and Default follow the same rule when given the TypeInfo of Value
// itself.
TEST(ValueTest, AValueNeverHoldsAValue) {
  Value inner = 5;
  Value outer = Value::Of(inner);
  EXPECT_EQ(outer.Type(), &TypeOf<int>());
  EXPECT_EQ(Value::CopyOf(TypeOf<Value>(), &inner).As<int>(), 5);
  EXPECT_TRUE(Value::Default(TypeOf<Value>()).Empty());
  EXPECT_EQ(&inner.As<Value>(), &inner);  // any Value is an "object"
}

TEST(ValueTest, APlainTreeOfMapsListsAndValuesNests) {
  // The shape a parsed JSON object takes when a caller asks for it "as parsed".
  using Object = engine::OrderedMap<std::string, Value>;
  using List = std::vector<Value>;
  Object root;
  root["e"] = "InputUIOnClickEvent";
  root["n"] = std::int64_t{3};
  // Mixes a number, an empty Value standing for null, and a nested object, so copying has to
  // recurse through lists and maps.
  root["list"] = List{Value(1.5), Value(), Value(Object{{"k", Value(true)}})};
  Value tree = root;
  Value copy = tree;
  copy.As<Object>()["e"] = "changed";
  EXPECT_EQ(tree.As<Object>().at("e").As<std::string>(), "InputUIOnClickEvent");
  const List& list = tree.As<Object>().at("list").As<List>();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[1].Empty());
  EXPECT_TRUE(list[2].As<Object>().at("k").As<bool>());

  const engine::TypeInfo& type = TypeOf<Object>();
  EXPECT_EQ(&type.element(), &TypeOf<Value>());
  std::vector<std::string> keys;
  // The callback gets untyped pointers, so the cast must match the map's real key type. The keys
  // come back in insertion order; sorted order would put "list" before "n".
  type.map->for_each(tree.Data(), [&](const void* k, void*) { keys.push_back(*static_cast<const std::string*>(k)); });
  EXPECT_EQ(keys, (std::vector<std::string>{"e", "n", "list"}));
}

TEST(ValueTest, ADerivedClassAnswersForItsBasePart) {
  Value v = Polymorphic{};
  Polymorphic* whole = v.TryGet<Polymorphic>();
  // The base part lies at another address than the whole object, so TryGet must adjust the
  // pointer; reinterpreting the start of the object as Tagged would read the wrong bytes.
  Tagged* part = v.TryGet<Tagged>();
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part, static_cast<Tagged*>(whole));  // the upcast moves the pointer past the vtable
  // Compared as void* because comparing the typed pointers would convert one to the other first
  // and find them equal.
  EXPECT_NE(static_cast<void*>(part), static_cast<void*>(whole));
  EXPECT_EQ(part->tag, 42);
  EXPECT_EQ(v.TryGet<Root>(), nullptr);
}

TEST(ValueTest, DefaultAndCopyOfThroughTheTypeInfo) {
  EXPECT_EQ(Value::Default(TypeOf<int>()).As<int>(), 0);
  EXPECT_EQ(Value::Default(TypeOf<std::string>()).As<std::string>(), "");
  // The 9 shows that the default constructor ran, and the memory was not just zeroed.
  EXPECT_EQ(Value::Default(TypeOf<Leaf>()).As<Leaf>().fixed, 9);
  // No object can be made of an abstract class or of void, so Default answers with an empty Value
  // instead of an error.
  EXPECT_TRUE(Value::Default(TypeOf<ServiceBase>()).Empty());  // abstract
  EXPECT_TRUE(Value::Default(TypeOf<void>()).Empty());

  Inner inner{3, "three"};
  Value copy = Value::CopyOf(TypeOf<Inner>(), &inner);
  // Changed after the copy, so a Value that only pointed at `inner` would now show 4.
  inner.v = 4;
  EXPECT_EQ(copy.As<Inner>().v, 3);
}

TEST(ValueTest, APolymorphicClassWithoutVirtualDestructorIsHeldAndFreed) {
  Value v = Ticker{};
  v.As<Ticker>().Update();
  // Copied after one Update, so the count of 1 shows that the state is carried over, not a fresh
  // Ticker.
  Value copy = v;
  EXPECT_EQ(copy.As<Ticker>().ticks, 1);
  EXPECT_TRUE(TypeOf<Ticker>().IsA(TypeOf<IUpdate>()));
  EXPECT_FALSE(TypeOf<IUpdate>().Creatable());
  // Comes back as a bare void*, which cannot be deleted directly; only the same TypeInfo knows the
  // class to destroy.
  void* made = TypeOf<Ticker>().new_default();
  TypeOf<Ticker>().delete_object(made);  // the sanitizers check the pairing
}

TEST(ValueTest, AMoveOnlyObjectCanBeHeldButCopyingItIsAnError) {
  Value v = MoveOnly{std::make_unique<int>(3)};
  EXPECT_EQ(*v.As<MoveOnly>().p, 3);
  Value moved = std::move(v);
  EXPECT_EQ(*moved.As<MoveOnly>().p, 3);
  // Value itself is copyable whatever it holds, so this compiles and the refusal comes at run
  // time, as an exception.
  std::string text = ThrownText([&] { Value copy = moved; });
  EXPECT_NE(text.find("cannot be copied"), std::string::npos) << text;
}

}  // namespace
