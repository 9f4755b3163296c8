/*
 * Exercises the engine's reflection layer from two sides. Descriptors come from TypeOf<T>() and
 * are enough alone for fields, containers, enums and addresses; the process-wide TypeRegistry adds
 * lookup by name, creation, attributes, methods and properties. Tests in the TypeRegistryTest
 * fixture register the shared sample types first, while TypeInfoTest cases never touch the
 * registry. Values cross the type-erased interface either as a Value, which must hold the exact
 * type, or as a raw address that the descriptor has adjusted to the right subobject. What is
 * registered stays for later tests in the process, so several expected counts and orders depend on
 * RegisterTestTypes.
 */
#include "engine/reflect/type_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "reflect_test_types.h"

namespace {

using engine::FieldInfo;
using engine::TypeInfo;
using engine::TypeKind;
using engine::TypeOf;
using engine::TypeRegistry;
using engine::Value;
using namespace reflect_test;


// Serves Fields() and FieldsDerivedFirst(), which hand out pointers because their entries may
// belong to base classes. Comparing plain names keeps order significant and makes a failed
// expectation readable.
std::vector<std::string> Names(const std::vector<const FieldInfo*>& fields) {
  std::vector<std::string> out;
  for (const auto* f : fields) out.push_back(f->name);
  return out;
}
// Serves OwnFields(), which is a contiguous run of the type's own descriptors rather than pointers
// into several types.
std::vector<std::string> Names(std::span<const FieldInfo> fields) {
  std::vector<std::string> out;
  for (const auto& f : fields) out.push_back(f.name);
  return out;
}
using Strings = std::vector<std::string>;

// Registration is idempotent, so every test may ask for it.
void RegisterTestTypes() {
  // The order of the calls below matters: DerivedFrom reports types in registration order, and one
  // test expects LoginService before LogService. UnregisteredService must stay out of the list,
  // because other tests rely on the registry not knowing it.
  auto& r = TypeRegistry::Instance();
  // The getter and setter are not symmetric: the getter adds an exclamation mark, the setter
  // stores the text as given. A default Leaf therefore reads "root!", and writing "x" leaves label
  // as "x".
  r.Register<Root>().Property("Upper", [](const Root& root) { return root.label + "!"; },
                               [](Root& root, const std::string& v) { root.label = v; });
  r.Register<Middle>().Attribute("Config");
  // Only the Leaf's own fields can be marked here; naming the inherited id in FieldAttribute
  // throws. Size has a getter and no setter, and its type is the getter's result, std::size_t.
  r.Register<Leaf>()
      .FieldAttribute("numbers", "NonSerialized")
      .Property("Size", [](const Leaf& leaf) { return leaf.numbers.size(); });
  r.Register<Throwing>();
  r.Register<Tagged>();
  r.Register<Polymorphic>();
  r.Register<Counted>();
  r.Register<Both>();
  r.Register<ServiceBase>();
  r.Register<CustomService>();
  r.Register<LoginService>().Attribute("NoLogin");
  r.Register<LogService>();
  r.Register<Inner>();
  r.Register<Outer>();
  // Both types have the simple name Dup, which makes that name ambiguous in the registry while the
  // two full names stay usable.
  r.Register<a::Dup>();
  r.Register<b::Dup>();
  // Eight methods and two properties are expected on Calculator after any number of registrations,
  // so adding one here means changing those counts. A list of parameter names must match the
  // function's arity. The two attributes name a method, and a parameter of it, that this same
  // chain has already added.
  r.Register<Calculator>()
      .Method("Add", &Calculator::Add, {"a", "b"})
      .Method("SetBias", &Calculator::SetBias, {"bias"})
      .Method("Describe", &Calculator::Describe, {"prefix", "mode"})
      .Method("Fail", &Calculator::Fail)
      .Method("Echo", &Calculator::Echo, {"any"})
      .StaticMethod("Version", &Calculator::Version)
      .StaticMethod("Twice", &Calculator::Twice, {"x"})
      .StaticMethod("CountOf", &Calculator::CountOf, {"counted"})
      .MethodAttribute("Version", "RemoteInvoking", RemoteInvoking{"System", "Show version"})
      .ParamAttribute("Twice", "x", "ParamsDescription", std::string("the number"))
      .Property("Bias", &Calculator::Bias, &Calculator::SetBias)
      .Property("BiasText", [](const Calculator& c) { return std::to_string(c.Bias()); });
}

// Runs the registration before each test of the suite, so a test works alone, under a filter or in
// any order. The registry is not emptied between tests, hence repeated registration has to be
// harmless.
class TypeRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterTestTypes(); }
};

// --- descriptors -----------------------------------------------------------------------------------

struct ScalarCase {
  const TypeInfo* type;
  TypeKind kind;
  // Width in bytes for bool, integers and enums; the table expects 0 for all other kinds.
  int int_size;
  bool is_signed;
  // Both the expected full name and the label that identifies the row when a check fails.
  const char* full_name;
};

// The names are those of the underlying C++ types, not of the aliases: std::int8_t is "signed
// char". The "long" rows hold where std::int64_t is long, as on 64-bit Linux; a platform that uses
// long long would need other strings.
TEST(TypeInfoTest, ScalarKindsSizesAndNames) {
  const ScalarCase cases[] = {
      {&TypeOf<bool>(), TypeKind::Bool, 1, false, "bool"},
      {&TypeOf<std::int8_t>(), TypeKind::Int, 1, true, "signed char"},
      {&TypeOf<std::uint8_t>(), TypeKind::Int, 1, false, "unsigned char"},
      {&TypeOf<std::int16_t>(), TypeKind::Int, 2, true, "short"},
      {&TypeOf<std::uint16_t>(), TypeKind::Int, 2, false, "unsigned short"},
      {&TypeOf<std::int32_t>(), TypeKind::Int, 4, true, "int"},
      {&TypeOf<std::uint32_t>(), TypeKind::Int, 4, false, "unsigned int"},
      {&TypeOf<std::int64_t>(), TypeKind::Int, 8, true, "long"},
      {&TypeOf<std::uint64_t>(), TypeKind::Int, 8, false, "unsigned long"},
      {&TypeOf<float>(), TypeKind::Float, 0, false, "float"},
      {&TypeOf<double>(), TypeKind::Double, 0, false, "double"},
      {&TypeOf<std::string>(), TypeKind::String, 0, false, "std::string"},
      {&TypeOf<Value>(), TypeKind::Object, 0, false, "engine::Value"},
      {&TypeOf<void>(), TypeKind::Void, 0, false, "void"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.full_name);
    EXPECT_EQ(c.type->kind, c.kind);
    EXPECT_EQ(c.type->int_size, c.int_size);
    EXPECT_EQ(c.type->is_signed, c.is_signed);
    EXPECT_EQ(c.type->full_name, c.full_name);
  }
  // The simple name drops the leading namespace, so "std::string" becomes "string" and
  // "engine::Value" becomes "Value".
  EXPECT_EQ(TypeOf<std::string>().name, "string");
  EXPECT_EQ(TypeOf<Value>().name, "Value");
}

// Only the outermost qualifier is cut for the simple name. Template arguments keep theirs, so
// std::vector<Inner> is "vector<reflect_test::Inner>", and a search for the last "::" would give a
// wrong result.
TEST(TypeInfoTest, ClassNamesComeFromTheNamespaceQualifiedName) {
  EXPECT_EQ(TypeOf<Leaf>().name, "Leaf");
  EXPECT_EQ(TypeOf<Leaf>().full_name, "reflect_test::Leaf");
  EXPECT_EQ(TypeOf<a::Dup>().full_name, "reflect_test::a::Dup");
  EXPECT_EQ(TypeOf<std::vector<Inner>>().full_name, "std::vector<reflect_test::Inner>");
  EXPECT_EQ(TypeOf<std::vector<Inner>>().name, "vector<reflect_test::Inner>");
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // argument.
  EXPECT_EQ((TypeOf<engine::OrderedMap<std::string, Inner>>().full_name),
            "engine::OrderedMap<std::string, reflect_test::Inner>");
  EXPECT_EQ((TypeOf<std::map<int, std::string>>().full_name), "std::map<int, std::string>");
  EXPECT_EQ(TypeOf<std::optional<Mode>>().full_name, "std::optional<reflect_test::Mode>");
}

// Root contributes id and label, Middle adds weight, and Leaf adds flag, numbers and fixed. The
// derived-first view reverses the order of the classes but not the order within each class, so
// label still follows id at the end.
TEST(TypeInfoTest, FieldsFollowTheBaseChainInDeclarationOrder) {
  const TypeInfo& leaf = TypeOf<Leaf>();
  EXPECT_EQ(Names(leaf.Fields()), (Strings{"id", "label", "weight", "flag", "numbers", "fixed"}));
  EXPECT_EQ(Names(leaf.OwnFields()), (Strings{"flag", "numbers", "fixed"}));
  EXPECT_EQ(Names(leaf.FieldsDerivedFirst()), (Strings{"flag", "numbers", "fixed", "weight", "id", "label"}));
  // Descriptors are compared by address throughout: a type has one descriptor, so identity of the
  // pointer means identity of the type. A null base ends the chain.
  EXPECT_EQ(leaf.base, &TypeOf<Middle>());
  EXPECT_EQ(leaf.base->base, &TypeOf<Root>());
  EXPECT_EQ(leaf.base->base->base, nullptr);
  EXPECT_EQ(leaf.FindField("id")->owner, &TypeOf<Root>());
  EXPECT_EQ(leaf.FindField("flag")->owner, &leaf);
  EXPECT_EQ(&leaf.FindField("numbers")->type(), &TypeOf<std::vector<int>>());
  EXPECT_EQ(leaf.FindField("missing"), nullptr);
  EXPECT_TRUE(leaf.IsA(TypeOf<Root>()));
  EXPECT_FALSE(TypeOf<Root>().IsA(leaf));
}

// Access is recorded as information and does not restrict reading: Get returns the private secret_
// like any public field. Code that should skip private members has to test access itself.
TEST(TypeInfoTest, FieldAccessIsRecordedIncludingPrivateMembers) {
  const TypeInfo& login = TypeOf<LoginService>();
  EXPECT_EQ(Names(login.Fields()), (Strings{"enable", "logins", "secret_"}));
  EXPECT_EQ(login.FindField("logins")->access, engine::Access::Public);
  EXPECT_EQ(login.FindField("secret_")->access, engine::Access::Private);
  LoginService service;
  EXPECT_EQ(login.FindField("secret_")->Get(&service).As<std::string>(), "hidden");
}

TEST_F(TypeRegistryTest, FieldGetAndSetThroughValueRefuseTheWrongType) {
  const TypeInfo& leaf = TypeOf<Leaf>();
  Leaf object;
  const FieldInfo& id = *leaf.FindField("id");  // inherited: addressed from the Leaf
  id.Set(&object, Value(77));
  EXPECT_EQ(object.id, 77);
  EXPECT_EQ(id.Get(&object).As<int>(), 77);

  // The message must name the field with its declaring class, the expected type and the type
  // received. The owner is Root although the lookup went through Leaf.
  std::string text = ThrownText([&] { id.Set(&object, Value(std::string("x"))); });
  EXPECT_NE(text.find("->reflect_test::Root::id<-"), std::string::npos) << text;
  EXPECT_NE(text.find("->int<-"), std::string::npos) << text;
  EXPECT_NE(text.find("->std::string<-"), std::string::npos) << text;
  EXPECT_THROW(id.Set(&object, Value(std::int64_t{1})), engine::Exception);  // exact, no widening
  // An empty Value is not taken as zero or as a default. After the three refusals the field still
  // holds 77, so the type check comes before any write.
  EXPECT_THROW(id.Set(&object, Value()), engine::Exception);
  EXPECT_EQ(object.id, 77);

  // The int given here matches the field's type, so it is the read-only flag alone that makes Set
  // throw. The value 9 is still readable.
  const FieldInfo& fixed = *leaf.FindField("fixed");
  EXPECT_TRUE(fixed.read_only);
  EXPECT_THROW(fixed.Set(&object, Value(1)), engine::Exception);
  EXPECT_EQ(fixed.Get(&object).As<int>(), 9);

  leaf.FindField("numbers")->Set(&object, Value(std::vector<int>{4, 5}));
  EXPECT_EQ(object.numbers, (std::vector<int>{4, 5}));
}

// A field declared as Value has kind Object and no type check on writing: the same field accepts a
// string and then an int.
TEST(TypeInfoTest, AnObjectFieldTakesAndGivesAnyValue) {
  const FieldInfo& any = *TypeOf<Outer>().FindField("any");
  EXPECT_EQ(any.type().kind, TypeKind::Object);
  Outer outer;
  any.Set(&outer, Value(std::string("free")));
  EXPECT_EQ(outer.any.As<std::string>(), "free");
  Value got = any.Get(&outer);
  EXPECT_EQ(got.Type(), &TypeOf<std::string>());  // the held value, not a Value in a Value
  any.Set(&outer, Value(3));
  EXPECT_EQ(outer.any.As<int>(), 3);
}

// Address takes a pointer to the object that holds the field, so nested access goes one level at a
// time: Outer to inner, then inner to v. Passing the Outer's address to a field found on the inner
// type would reach the wrong memory.
TEST(TypeInfoTest, AddressesWalkNestedObjectsInPlace) {
  Outer outer;
  const TypeInfo& type = TypeOf<Outer>();
  const FieldInfo& inner_field = *type.FindField("inner");
  void* inner = inner_field.Address(&outer);
  EXPECT_EQ(inner, &outer.inner);
  const TypeInfo& inner_type = inner_field.type();
  *static_cast<int*>(inner_type.FindField("v")->Address(inner)) = 12;
  // Writing through a Value and writing through the raw address both change the same object; no
  // copy of inner is made on the way.
  inner_type.FindField("text")->Set(inner, Value(std::string("deep")));
  EXPECT_EQ(outer.inner.v, 12);
  EXPECT_EQ(outer.inner.text, "deep");
}

// Polymorphic has a vtable and its base Tagged has none, so the Tagged part does not start at the
// object's own address. An offset measured from the base would miss tag unless the base's own
// offset is added.
TEST(TypeInfoTest, BaseFieldsAreAddressedCorrectlyBehindAVtable) {
  Polymorphic object;
  object.tag = 7;
  const TypeInfo& type = TypeOf<Polymorphic>();
  const FieldInfo& tag = *type.FindField("tag");
  EXPECT_EQ(tag.Address(&object), &object.tag);
  // Confirms the premise: were both addresses equal, the checks around it would pass even without
  // any adjustment.
  EXPECT_NE(static_cast<void*>(static_cast<Tagged*>(&object)), static_cast<void*>(&object));
  EXPECT_EQ(type.Upcast(&object, TypeOf<Tagged>()), static_cast<Tagged*>(&object));
  // Upcasting to a type that is not a base gives null, so callers can use the result as a test.
  EXPECT_EQ(type.Upcast(&object, TypeOf<Root>()), nullptr);
  EXPECT_EQ(tag.Get(&object).As<std::int64_t>(), 7);
}

// An opaque type lists no fields, yet its value can still be copied out whole and retrieved by its
// exact type. Here the copied handle points at the same target.
TEST(TypeInfoTest, OpaqueAndCallbackFieldsAreKeptButNotLookedInto) {
  const TypeInfo& type = TypeOf<WithHandle>();
  const FieldInfo& handle = *type.FindField("handle");
  EXPECT_EQ(handle.type().kind, TypeKind::Opaque);
  EXPECT_TRUE(handle.type().fields.empty());
  int target = 0;
  WithHandle object{Handle{&target}, 1};
  EXPECT_EQ(handle.Get(&object).As<Handle>().target, &target);
  EXPECT_EQ(TypeOf<std::function<void(int)>>().kind, TypeKind::Callback);
  EXPECT_EQ(TypeOf<engine::Multicast<int>>().kind, TypeKind::Callback);
}

// base is only the first entry of bases; code that follows base alone would miss Counted. With
// several bases the derived-first order puts own in front and then keeps the bases in declared
// order: title, count.
TEST(TypeInfoTest, ASecondBaseCountsForFieldsIsAAndUpcast) {
  const TypeInfo& both = TypeOf<Both>();
  ASSERT_EQ(both.bases.size(), 2u);
  EXPECT_EQ(both.base, &TypeOf<Named>());
  EXPECT_EQ(Names(both.Fields()), (Strings{"title", "count", "own"}));
  EXPECT_EQ(Names(both.FieldsDerivedFirst()), (Strings{"own", "title", "count"}));
  EXPECT_TRUE(both.IsA(TypeOf<Counted>()));
  EXPECT_TRUE(both.IsA(TypeOf<Named>()));
  EXPECT_FALSE(TypeOf<Counted>().IsA(both));

  Both object;
  object.count = 8;
  Counted* counted = &object;
  // The second base lies at a nonzero offset, which is what gives the following Upcast and Address
  // checks their meaning.
  EXPECT_NE(static_cast<void*>(counted), static_cast<void*>(&object));
  EXPECT_EQ(both.Upcast(&object, TypeOf<Counted>()), counted);
  EXPECT_EQ(both.FindField("count")->Address(&object), &object.count);
  EXPECT_EQ(both.FindField("count")->owner, &TypeOf<Counted>());
  // Null must stay null; adding the base offset to it would give a non-null pointer to nothing.
  EXPECT_EQ(both.Upcast(nullptr, TypeOf<Counted>()), nullptr);
}

// The element of the children list is the very descriptor the walk started from. Code that
// recurses over types rather than over objects therefore needs its own way to stop.
TEST(TypeInfoTest, ATypeMayReferToItself) {
  const TypeInfo& node = TypeOf<TreeNode>();
  const TypeInfo& children = node.FindField("children")->type();
  EXPECT_EQ(children.kind, TypeKind::List);
  EXPECT_EQ(&children.element(), &node);
}

// --- containers ------------------------------------------------------------------------------------

TEST(TypeInfoTest, ListOperations) {
  // The operations take the container as an untyped address, so the caller must pair them with a
  // container of exactly the described type.
  Outer outer;
  const TypeInfo& type = TypeOf<Outer>().FindField("list")->type();
  ASSERT_NE(type.list, nullptr);
  const auto& ops = *type.list;
  void* list = TypeOf<Outer>().FindField("list")->Address(&outer);
  // append returns the address of the new element. It is used before the resize, since growing a
  // contiguous list can move its elements and leave the pointer dangling.
  auto* first = static_cast<Inner*>(ops.append(list));
  first->v = 1;
  ops.resize(list, 3);
  EXPECT_EQ(ops.size(list), 3u);
  EXPECT_EQ(ops.at(list, 0), &outer.list[0]);
  EXPECT_EQ(ops.at(list, 3), nullptr);  // out of range gives null, not a wild address
  EXPECT_EQ(ops.get(list, 0).As<Inner>().v, 1);
  ops.set(list, 2, Value(Inner{9, "nine"}));
  EXPECT_EQ(outer.list[2].text, "nine");
  // get and set deal in values and report errors by throwing, unlike at, which answers a bad index
  // with null. The second check fails because an int is not an Inner.
  EXPECT_THROW(ops.get(list, 5), engine::Exception);
  EXPECT_THROW(ops.set(list, 0, Value(1)), engine::Exception);
  ops.clear(list);
  EXPECT_TRUE(outer.list.empty());
}

// std::vector<bool> packs its elements, so no pointer to one can exist. A caller that gets null
// from append or at must not read it as failure, but fall back on get and set by index.
TEST(TypeInfoTest, BoolListsWorkThroughValuesOnly) {
  std::vector<bool> bits;
  const auto& ops = *TypeOf<std::vector<bool>>().list;
  EXPECT_EQ(ops.append(&bits), nullptr);  // appended, but a bit has no address
  EXPECT_EQ(bits.size(), 1u);
  // The list now has two false bits. Setting index 1 and reading both back shows that the
  // neighbouring bit is untouched.
  ops.resize(&bits, 2);
  EXPECT_EQ(ops.at(&bits, 0), nullptr);
  ops.set(&bits, 1, Value(true));
  EXPECT_TRUE(ops.get(&bits, 1).As<bool>());
  EXPECT_FALSE(ops.get(&bits, 0).As<bool>());
  EXPECT_EQ(bits.size(), 2u);
}

// by_name keeps insertion order, so zeta comes before alpha, while the std::map further down sorts
// its keys. Code that iterates through the descriptor cannot assume either order in general.
TEST(TypeInfoTest, MapOperationsIterateInTheContainersOrder) {
  Outer outer;
  outer.by_name["zeta"] = Inner{1, ""};
  outer.by_name["alpha"] = Inner{2, ""};
  const TypeInfo& ordered = TypeOf<Outer>().FindField("by_name")->type();
  ASSERT_EQ(ordered.kind, TypeKind::Map);
  EXPECT_EQ(&ordered.key(), &TypeOf<std::string>());
  EXPECT_EQ(&ordered.element(), &TypeOf<Inner>());
  const auto& ops = *ordered.map;
  std::vector<std::string> keys;
  // Keys are handed over as const because changing one in place would break the lookup; values may
  // be modified. Each v is multiplied by ten in the map itself, so alpha goes from 2 to 20.
  ops.for_each(&outer.by_name, [&](const void* k, void* v) {
    keys.push_back(*static_cast<const std::string*>(k));
    static_cast<Inner*>(v)->v *= 10;
  });
  EXPECT_EQ(keys, (Strings{"zeta", "alpha"}));
  EXPECT_EQ(outer.by_name.at("alpha").v, 20);

  // Keys are passed by address and must have exactly the map's key type, here std::string and not
  // a character literal.
  std::string key = "mid";
  // find has no side effect: it returns null for an absent key, whereas find_or_insert adds an
  // element and returns its address.
  EXPECT_EQ(ops.find(&outer.by_name, &key), nullptr);
  static_cast<Inner*>(ops.find_or_insert(&outer.by_name, &key))->v = 5;
  EXPECT_EQ(outer.by_name.at("mid").v, 5);
  EXPECT_EQ(ops.find(&outer.by_name, &key), &outer.by_name.at("mid"));
  // erase reports whether the key was there, so the second call returns false. The size is back to
  // the two original entries.
  EXPECT_TRUE(ops.erase(&outer.by_name, &key));
  EXPECT_FALSE(ops.erase(&outer.by_name, &key));
  EXPECT_EQ(ops.size(&outer.by_name), 2u);

  outer.sorted = {{3, "c"}, {1, "a"}};
  const auto& sorted = *TypeOf<std::map<int, std::string>>().map;
  std::vector<int> sorted_keys;
  sorted.for_each(&outer.sorted, [&](const void* k, void*) { sorted_keys.push_back(*static_cast<const int*>(k)); });
  EXPECT_EQ(sorted_keys, (std::vector<int>{1, 3}));
  sorted.clear(&outer.sorted);
  EXPECT_TRUE(outer.sorted.empty());
}

TEST(TypeInfoTest, OptionalOperations) {
  std::optional<Inner> maybe;
  const TypeInfo& type = TypeOf<std::optional<Inner>>();
  EXPECT_EQ(type.kind, TypeKind::Optional);
  EXPECT_EQ(&type.element(), &TypeOf<Inner>());
  const auto& ops = *type.optional;
  // An empty optional has no value address. emplace creates the contained object and returns where
  // it lives, so writing 3 there is visible in maybe.
  EXPECT_FALSE(ops.has(&maybe));
  EXPECT_EQ(ops.value(&maybe), nullptr);
  static_cast<Inner*>(ops.emplace(&maybe))->v = 3;
  ASSERT_TRUE(maybe.has_value());
  EXPECT_EQ(maybe->v, 3);
  EXPECT_EQ(ops.value(&maybe), &*maybe);
  ops.reset(&maybe);
  EXPECT_FALSE(maybe.has_value());
}

TEST_F(TypeRegistryTest, PointerFindsThePointeesDynamicTypeThroughTheRegistry) {
  const TypeInfo& type = TypeOf<std::shared_ptr<ServiceBase>>();
  ASSERT_EQ(type.kind, TypeKind::Pointer);
  EXPECT_EQ(&type.element(), &TypeOf<ServiceBase>());
  const auto& ops = *type.pointer;

  std::shared_ptr<ServiceBase> p;
  // A null pointer yields neither an address nor a type, not even the declared one, so the type
  // must be checked before it is used.
  EXPECT_EQ(ops.get(&p).address, nullptr);
  EXPECT_EQ(ops.get(&p).type, nullptr);

  p = std::make_shared<LogService>();
  // The address belongs to the dynamic type, not to ServiceBase, so that the fields of
  // pointee.type can be applied to it directly.
  engine::Pointee pointee = ops.get(&p);
  EXPECT_EQ(pointee.type, &TypeOf<LogService>());
  EXPECT_EQ(pointee.address, dynamic_cast<LogService*>(p.get()));
  // The dynamic type's fields read the object in place.
  *static_cast<int*>(pointee.type->FindField("lines")->Address(pointee.address)) = 4;
  EXPECT_EQ(dynamic_cast<LogService&>(*p).lines, 4);

  p = std::make_shared<UnregisteredService>();  // not registered: the declared type is what is known
  EXPECT_EQ(ops.get(&p).type, &TypeOf<ServiceBase>());
  EXPECT_EQ(ops.get(&p).address, p.get());

  // Creates an object of the given type, makes p own it and returns the address as that type. For
  // a type with several bases this can differ from p.get().
  void* made = ops.reset_to(&p, TypeOf<LoginService>());
  EXPECT_EQ(p->Name(), "login");
  EXPECT_EQ(made, dynamic_cast<LoginService*>(p.get()));
  EXPECT_THROW(ops.reset_to(&p, TypeOf<Inner>()), engine::Exception);          // not a ServiceBase
  EXPECT_THROW(ops.reset_to(&p, TypeOf<CustomService>()), engine::Exception);  // abstract
  EXPECT_EQ(p->Name(), "login");  // a refused reset leaves the pointer as it was
  ops.reset(&p);
  EXPECT_EQ(p, nullptr);
}

// The ownership has to remember the real type: deleting a Polymorphic through a Tagged pointer
// without a virtual destructor is undefined. A shared_ptr can do this because its deleter is fixed
// at creation.
TEST(TypeInfoTest, PointerResetWorksWithoutAVirtualDestructorAndAcrossAnOffset) {
  std::shared_ptr<Tagged> p;
  const auto& ops = *TypeOf<std::shared_ptr<Tagged>>().pointer;
  void* made = ops.reset_to(&p, TypeOf<Polymorphic>());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->tag, 42);
  // made addresses the whole Polymorphic, while p holds its Tagged part. The typed casts apply the
  // offset; comparing the raw addresses directly would fail.
  EXPECT_EQ(static_cast<void*>(p.get()), static_cast<Tagged*>(static_cast<Polymorphic*>(made)));
  p.reset();  // destroyed as a Polymorphic (the sanitizers would catch a wrong delete)
}

// --- enums -----------------------------------------------------------------------------------------

TEST(TypeInfoTest, EnumMembersByNameAndValue) {
  const TypeInfo& mode = TypeOf<Mode>();
  EXPECT_EQ(mode.kind, TypeKind::Enum);
  EXPECT_EQ(mode.int_size, 1);
  EXPECT_FALSE(mode.is_signed);
  ASSERT_EQ(mode.enum_members.size(), 3u);
  EXPECT_EQ(mode.enum_members[0].name, "Developing");
  EXPECT_EQ(mode.enum_members[2].name, "Release");
  EXPECT_EQ(mode.enum_members[2].value, 7);
  EXPECT_EQ(mode.FindEnumMember("QA")->value, 1);
  EXPECT_EQ(mode.FindEnumMember(std::int64_t{7})->name, "Release");
  EXPECT_EQ(mode.FindEnumMember("qa"), nullptr);
  EXPECT_EQ(mode.FindEnumMember(std::int64_t{2}), nullptr);

  // Integers are transferred as 64-bit numbers but stored at the enum's own width, one byte here.
  Mode m = Mode::Developing;
  mode.WriteInteger(&m, 7);
  EXPECT_EQ(m, Mode::Release);
  EXPECT_EQ(mode.ReadInteger(&m), 7);

  // Negative enumerators depend on the sign flag: -3 in a signed byte must be read back by sign
  // extension; taken as unsigned it would be 253.
  const TypeInfo& plain = TypeOf<Plain8>();
  EXPECT_TRUE(plain.is_signed);
  EXPECT_EQ(plain.FindEnumMember("Low")->value, -3);
  Plain8 p = High;
  EXPECT_EQ(plain.ReadInteger(&p), 4);
  plain.WriteInteger(&p, -3);
  EXPECT_EQ(p, Low);
}

// Each value shows an error of sign or width at once. The bits of 65535 would read as -1 if
// treated as signed, and 4000000000 is above the largest signed 32-bit number, 2147483647.
TEST(TypeInfoTest, IntegersReadAndWriteAtTheirWidth) {
  std::uint16_t u16 = 0;
  TypeOf<std::uint16_t>().WriteInteger(&u16, 65535);
  EXPECT_EQ(u16, 65535);
  EXPECT_EQ(TypeOf<std::uint16_t>().ReadInteger(&u16), 65535);
  std::int16_t s16 = -2;
  EXPECT_EQ(TypeOf<std::int16_t>().ReadInteger(&s16), -2);
  std::uint32_t u32 = 4000000000u;
  EXPECT_EQ(TypeOf<std::uint32_t>().ReadInteger(&u32), 4000000000);
  bool b = false;
  // A bool is normalised on writing: 5 becomes true, since storing the byte 5 would not be a valid
  // bool. Types without an integer form refuse instead of giving 0.
  TypeOf<bool>().WriteInteger(&b, 5);
  EXPECT_TRUE(b);
  std::string s;
  EXPECT_THROW(TypeOf<std::string>().ReadInteger(&s), engine::Exception);
}

// --- registry --------------------------------------------------------------------------------------

TEST_F(TypeRegistryTest, FindsBySimpleFullNameAndTypeid) {
  auto& r = TypeRegistry::Instance();
  EXPECT_EQ(r.Find("Leaf"), &TypeOf<Leaf>());
  EXPECT_EQ(r.Find("reflect_test::Leaf"), &TypeOf<Leaf>());
  EXPECT_EQ(r.FindSimple("Leaf"), &TypeOf<Leaf>());
  EXPECT_EQ(r.FindFull("Leaf"), nullptr);
  EXPECT_EQ(r.FindSimple("reflect_test::Leaf"), nullptr);
  EXPECT_EQ(r.Find(std::type_index(typeid(Leaf))), &TypeOf<Leaf>());
  EXPECT_EQ(r.Find("Nothing"), nullptr);
  EXPECT_EQ(r.Find(""), nullptr);
  EXPECT_EQ(r.Find(std::type_index(typeid(UnregisteredService))), nullptr);
}

TEST_F(TypeRegistryTest, RegisteringTwiceChangesNothing) {
  auto& r = TypeRegistry::Instance();
  // Kept as a copy, since a reference into the registry would change along with it and the
  // comparison could not fail. The comparison covers order as well as content.
  const auto before = r.Types();
  RegisterTestTypes();
  EXPECT_EQ(r.Types(), before);
  EXPECT_EQ(TypeOf<Middle>().attributes.size(), 1u);  // markers without data are added once
  EXPECT_EQ(TypeOf<Calculator>().methods.size(), 8u);  // methods and properties are replaced by name
  EXPECT_EQ(TypeOf<Calculator>().properties.size(), 2u);
}

// An ambiguous name gives null instead of whichever type came first. Even Create<a::Dup> does not
// use the requested type to settle it; callers need the full name.
TEST_F(TypeRegistryTest, AnAmbiguousSimpleNameFindsNothingAndWarnsOnce) {
  std::vector<std::string> warnings;
  engine::Debug::SetMainThread();
  auto id = engine::Debug::AddMainThreadHandler([&](const std::string& text, const std::string&, engine::LogType t) {
    if (t == engine::LogType::Warning && text.find("Dup") != std::string::npos) warnings.push_back(text);
  });
  auto& r = TypeRegistry::Instance();
  EXPECT_EQ(r.Find("Dup"), nullptr);
  EXPECT_EQ(r.FindSimple("Dup"), nullptr);
  EXPECT_EQ(r.Create<a::Dup>("Dup"), nullptr);
  // The handler holds a reference to the local warnings vector, so it must be removed before the
  // test returns. EXPECT checks do not leave the function, so this line is reached even when one
  // of them fails.
  engine::Debug::RemoveHandler(id);
  EXPECT_LE(warnings.size(), 1u);  // once per process: an earlier test may have had it already
  EXPECT_EQ(r.Find("reflect_test::a::Dup"), &TypeOf<a::Dup>());
  EXPECT_EQ(r.Find("reflect_test::b::Dup"), &TypeOf<b::Dup>());
}

// The template argument is the type the caller wants to hold and the string names what is built.
// Creation succeeds only if the name is known, the type is not abstract and it can be held as the
// requested type.
TEST_F(TypeRegistryTest, CreatesRegisteredTypesByNameAsTheirBase) {
  auto& r = TypeRegistry::Instance();
  std::unique_ptr<ServiceBase> login = r.Create<ServiceBase>("LoginService");
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->Name(), "login");
  EXPECT_NE(r.Create<ServiceBase>("reflect_test::LogService"), nullptr);
  EXPECT_NE(r.Create<LogService>("LogService"), nullptr);
  // Inner can be made as itself; the table below shows that the same name fails when a ServiceBase
  // is asked for.
  EXPECT_NE(r.Create<Inner>("Inner"), nullptr);

  struct Case {
    const char* name;
    bool made;
  };
  const Case cases[] = {
      {"Nothing", false},                // unknown
      {"UnregisteredService", false},    // only registered types are made from a name
      {"ServiceBase", false},            // abstract
      {"CustomService", false},          // abstract middle
      {"Inner", false},                  // not a ServiceBase
      {"LoginService", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(r.Create<ServiceBase>(c.name) != nullptr, c.made) << c.name;
  }
  // CreateOrThrow has the same conditions as Create but turns the null result into an exception
  // that names the requested type.
  std::string text = ThrownText([&] { (void)r.CreateOrThrow<ServiceBase>("Inner"); });
  EXPECT_NE(text.find("Cannot create ->Inner<-"), std::string::npos) << text;
  EXPECT_NO_THROW((void)r.CreateOrThrow<ServiceBase>("LoginService"));
}

// A null result means that the type cannot be made under that name. A constructor that fails is a
// different case, and callers of Create have to be ready for its exception.
TEST_F(TypeRegistryTest, AConstructorsExceptionPassesThroughCreate) {
  EXPECT_THROW((void)TypeRegistry::Instance().Create<Throwing>("Throwing"), std::runtime_error);
}

TEST_F(TypeRegistryTest, CreationUpcastsAcrossANonZeroOffset) {
  auto& r = TypeRegistry::Instance();
  // Tagged has no virtual destructor: a unique_ptr<Tagged> could not delete a Polymorphic, so Create
  // refuses; the shared form deletes it as what it is.
  EXPECT_EQ(r.Create<Tagged>("Polymorphic"), nullptr);
  // tag is read through the adjusted base pointer: 42 shows that shared points at the Tagged part
  // and not at the start of the object.
  std::shared_ptr<Tagged> shared = r.CreateShared<Tagged>("Polymorphic");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->tag, 42);
  // Tagged has no virtual functions, so dynamic_cast is not available; static_cast is valid
  // because the object is known to be a Polymorphic.
  EXPECT_EQ(static_cast<Polymorphic*>(shared.get())->extra, 5);
  std::unique_ptr<Polymorphic> own = r.Create<Polymorphic>("Polymorphic");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->Kind(), 1);
  EXPECT_EQ(r.CreateShared<Tagged>("Inner"), nullptr);
}

// Creation has to add the second base's offset before the pointer becomes a Counted*. Without it,
// Count() would run on the Named part of the object.
TEST_F(TypeRegistryTest, CreationAsASecondBaseUsesItsOffsetAndDeletesCorrectly) {
  auto& r = TypeRegistry::Instance();
  std::unique_ptr<Counted> counted = r.Create<Counted>("Both");
  ASSERT_NE(counted, nullptr);
  EXPECT_EQ(counted->Count(), 30);  // the right part of a real Both
  auto* whole = dynamic_cast<Both*>(counted.get());
  ASSERT_NE(whole, nullptr);
  EXPECT_NE(static_cast<void*>(whole), static_cast<void*>(counted.get()));
  EXPECT_EQ(whole->title, "named");
  counted.reset();  // deleted through the Counted part: the sanitizers check the address
  // Subclasses are found through any of their bases, and the queried type itself is not part of
  // the result.
  auto derived = r.DerivedFrom(TypeOf<Counted>());
  ASSERT_EQ(derived.size(), 1u);
  EXPECT_EQ(derived[0], &TypeOf<Both>());
}

// The abstract CustomService and ServiceBase itself are left out, so every listed entry can be
// passed on to creation. A type without registered subclasses gives an empty list.
TEST_F(TypeRegistryTest, DerivedFromListsCreatableSubclassesInRegistrationOrder) {
  auto services = TypeRegistry::Instance().DerivedFrom(TypeOf<ServiceBase>());
  std::vector<std::string> names;
  for (const auto* t : services) names.push_back(t->name);
  EXPECT_EQ(names, (Strings{"LoginService", "LogService"}));
  EXPECT_TRUE(TypeRegistry::Instance().DerivedFrom(TypeOf<Inner>()).empty());
}

TEST_F(TypeRegistryTest, AttributesOnTypesAndFieldsAreSeenFromDerivedLists) {
  EXPECT_TRUE(TypeOf<LoginService>().HasAttribute("NoLogin"));
  EXPECT_FALSE(TypeOf<LogService>().HasAttribute("NoLogin"));
  EXPECT_TRUE(TypeOf<Leaf>().FindField("numbers")->HasAttribute("NonSerialized"));
  EXPECT_FALSE(TypeOf<Leaf>().FindField("flag")->HasAttribute("NonSerialized"));
  EXPECT_THROW(TypeRegistry::Instance().Register<Leaf>().FieldAttribute("nope", "X"), engine::Exception);
  // Fields belong to the descriptor of the class that declares them. A marker put on id through
  // Leaf would otherwise show up on Root and on all its other subclasses.
  EXPECT_THROW(TypeRegistry::Instance().Register<Leaf>().FieldAttribute("id", "X"), engine::Exception);  // not own
}

// --- methods and properties ------------------------------------------------------------------------

TEST_F(TypeRegistryTest, MethodsCarryParameterMetadata) {
  const TypeInfo& calc = TypeOf<Calculator>();
  const auto* add = calc.FindMethod("Add");
  ASSERT_NE(add, nullptr);
  EXPECT_FALSE(add->is_static);
  ASSERT_EQ(add->params.size(), 2u);
  EXPECT_EQ(add->params[0].name, "a");
  EXPECT_EQ(add->params[1].name, "b");
  EXPECT_EQ(&add->params[1].type(), &TypeOf<int>());
  EXPECT_EQ(&add->result(), &TypeOf<int>());
  EXPECT_EQ(add->owner, &calc);
  EXPECT_EQ(calc.FindMethod("SetBias")->result().kind, TypeKind::Void);
  EXPECT_EQ(&calc.FindMethod("Describe")->params[0].type(), &TypeOf<std::string>());  // const& is the type

  const auto* version = calc.FindMethod("Version");
  EXPECT_TRUE(version->is_static);
  // FindAttribute returns null when the marker is missing, so it is asserted before data is read.
  const auto* marker = engine::FindAttribute(version->attributes, "RemoteInvoking");
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->data.As<RemoteInvoking>().name, "Show version");
  EXPECT_EQ(engine::FindAttribute(calc.FindMethod("Twice")->params[0].attributes, "ParamsDescription")
                ->data.As<std::string>(),
            "the number");
  // Two parameters with one name are refused. The refusal must also leave Calculator unchanged,
  // because the registry outlives this test and another one expects exactly eight methods.
  EXPECT_THROW(TypeRegistry::Instance().Register<Calculator>().Method("Bad", &Calculator::Add, {"only"}),
               engine::Exception);
}

TEST_F(TypeRegistryTest, InvokeConvertsArgumentsExactly) {
  const TypeInfo& calc = TypeOf<Calculator>();
  Calculator c;
  const Value add_args[] = {2, 3};
  // The bias starts at 0, so 2 + 3 gives 5; after SetBias(10) the same arguments give 15. This
  // shows that Invoke works on c itself and not on a copy.
  EXPECT_EQ(calc.FindMethod("Add")->Invoke(&c, add_args).As<int>(), 5);
  const Value bias[] = {10};
  // A void method returns an empty Value.
  EXPECT_TRUE(calc.FindMethod("SetBias")->Invoke(&c, bias).Empty());
  EXPECT_EQ(calc.FindMethod("Add")->Invoke(&c, add_args).As<int>(), 15);
  // The enum is passed as a Mode, not as its number. Describe appends the numeric value to the
  // prefix, so "m" and Release give "m7".
  const Value describe_args[] = {std::string("m"), Mode::Release};
  EXPECT_EQ(calc.FindMethod("Describe")->Invoke(&c, describe_args).As<std::string>(), "m7");
  // Static methods take no object, so null is passed in its place; an instance method refuses null
  // with an error.
  EXPECT_EQ(calc.FindMethod("Version")->Invoke(nullptr, {}).As<std::string>(), "1.0");
  // The argument must be an int64 because the parameter is declared so, while the result comes
  // back as an int: the two types are independent.
  const Value twice[] = {std::int64_t{21}};
  EXPECT_EQ(calc.FindMethod("Twice")->Invoke(nullptr, twice).As<int>(), 42);
  const Value echo[] = {std::string("any")};
  EXPECT_EQ(calc.FindMethod("Echo")->Invoke(&c, echo).As<std::string>(), "any");  // Value takes anything
  const Value derived[] = {Both{}};  // a class parameter takes a derived object, by reference, unsliced
  EXPECT_EQ(calc.FindMethod("CountOf")->Invoke(nullptr, derived).As<int>(), 30);
}

TEST_F(TypeRegistryTest, InvokeRefusesWrongArgumentsWithAClearError) {
  const TypeInfo& calc = TypeOf<Calculator>();
  Calculator c;
  const auto* add = calc.FindMethod("Add");
  // The number of arguments is part of the contract: there are no default arguments, and the
  // message gives both the expected and the actual count.
  const Value one[] = {1};
  std::string text = ThrownText([&] { add->Invoke(&c, one); });
  EXPECT_NE(text.find("->reflect_test::Calculator::Add<- takes 2 argument(s), got 1"), std::string::npos) << text;

  const Value wrong[] = {1, std::string("two")};
  text = ThrownText([&] { add->Invoke(&c, wrong); });
  EXPECT_NE(text.find("parameter ->b<- is ->int<-, the argument is ->std::string<-"), std::string::npos) << text;

  const Value both_wrong[] = {std::string("x"), std::string("y")};
  text = ThrownText([&] { add->Invoke(&c, both_wrong); });
  EXPECT_NE(text.find("parameter ->a<-"), std::string::npos) << text;  // the first one, in order

  const Value narrow[] = {21};  // an int where an int64 is declared
  EXPECT_THROW(calc.FindMethod("Twice")->Invoke(nullptr, narrow), engine::Exception);
  // An empty Value does not stand for a default argument, even though the second argument is
  // correct.
  const Value empty[] = {Value(), 1};
  EXPECT_THROW(add->Invoke(&c, empty), engine::Exception);
  // Both arguments are valid, so only the missing object can cause this error.
  const Value two[] = {1, 2};
  text = ThrownText([&] { add->Invoke(nullptr, two); });
  EXPECT_NE(text.find("needs an object"), std::string::npos) << text;

  // What the method itself throws passes through unchanged.
  EXPECT_THROW(calc.FindMethod("Fail")->Invoke(&c, {}), std::runtime_error);
}

// Bias is built from a pair of member functions and BiasText from a getter alone. The property's
// type comes from the getter's result, which is why Bias reports int.
TEST_F(TypeRegistryTest, PropertiesReadAndWriteThroughValue) {
  const TypeInfo& calc = TypeOf<Calculator>();
  Calculator c;
  const auto* bias = calc.FindProperty("Bias");
  ASSERT_NE(bias, nullptr);
  EXPECT_TRUE(bias->CanRead());
  EXPECT_TRUE(bias->CanWrite());
  EXPECT_EQ(&bias->type(), &TypeOf<int>());
  bias->Set(&c, Value(4));
  EXPECT_EQ(c.Bias(), 4);
  EXPECT_EQ(bias->Get(&c).As<int>(), 4);
  // The string "4" is not parsed into an int; a property is as exact about types as a field, and
  // the refused write leaves the bias at 4.
  EXPECT_THROW(bias->Set(&c, Value(std::string("4"))), engine::Exception);
  EXPECT_EQ(c.Bias(), 4);

  const auto* text = calc.FindProperty("BiasText");
  EXPECT_FALSE(text->CanWrite());
  EXPECT_EQ(text->Get(&c).As<std::string>(), "4");
  // The value has the right type, but there is no setter to call. CanWrite tells this in advance,
  // without relying on the exception.
  EXPECT_THROW(text->Set(&c, Value(std::string("5"))), engine::Exception);
  ASSERT_EQ(calc.AllProperties().size(), 2u);
  EXPECT_EQ(calc.AllProperties()[0]->name, "Bias");
}

// FindProperty searches the bases, but the property it returns expects an object of its owner's
// type. The caller has to apply Upcast first; a field found on Leaf, in contrast, takes the Leaf's
// address directly.
TEST_F(TypeRegistryTest, InheritedPropertiesAreReachedThroughUpcast) {
  const TypeInfo& leaf = TypeOf<Leaf>();
  auto all = leaf.AllProperties();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->name, "Upper");  // bases first
  EXPECT_EQ(all[1]->name, "Size");
  const auto* upper = leaf.FindProperty("Upper");
  ASSERT_NE(upper, nullptr);
  EXPECT_EQ(upper->owner, &TypeOf<Root>());
  Leaf object;
  object.numbers = {1, 2, 3};
  EXPECT_EQ(upper->Get(leaf.Upcast(&object, *upper->owner)).As<std::string>(), "root!");
  upper->Set(leaf.Upcast(&object, *upper->owner), Value(std::string("x")));
  EXPECT_EQ(object.label, "x");
  // Size is declared on Leaf itself, so no upcast is needed. It must be read as std::size_t, since
  // asking for an int would not match the held type.
  EXPECT_EQ(leaf.FindProperty("Size")->Get(&object).As<std::size_t>(), 3u);
}

// --- threads ---------------------------------------------------------------------------------------

template <int N>
struct Fresh {
  int a = N;
  // The type contains a list of itself, so its descriptor has to cope with a reference to itself
  // while several threads are asking for it.
  std::vector<Fresh> more;
  std::optional<std::string> note;
  BOOST_DESCRIBE_CLASS(Fresh, (), (a, more, note), (), ())
};

// Building this descriptor also needs the one of Fresh<N>, so threads can ask for the base both
// directly and by way of the child.
template <int N>
struct FreshChild : Fresh<N> {
  double b = 0;
  BOOST_DESCRIBE_CLASS(FreshChild, (Fresh<N>), (b), (), ())
};

// The test needs types that nothing has described before, hence the templates used only here. It
// checks that racing first uses agree on one address per type, which the identity comparisons
// elsewhere depend on.
TEST(TypeInfoTest, FirstUseFromManyThreadsBuildsOneDescriptor) {
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  // Sized before the threads start, so the vector never reallocates under them. Each thread writes
  // only its own two slots, for example 6 and 7 for i = 3, and needs no lock.
  std::vector<const TypeInfo*> seen(kThreads * 2);
  {
    // jthread joins in its destructor, so the end of this block waits for all threads before seen
    // is read.
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        // Each thread reports in and then spins until all eight have done so, which makes the
        // first calls to TypeOf overlap as much as possible.
        ready.fetch_add(1);
        while (ready.load() < kThreads) std::this_thread::yield();
        seen[2 * i] = &TypeOf<FreshChild<1>>();
        seen[2 * i + 1] = &TypeOf<Fresh<1>>();
        (void)seen[2 * i]->Fields()[1].type().name;  // resolve a linked type too
      });
    }
  }
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(seen[2 * i], &TypeOf<FreshChild<1>>());
    EXPECT_EQ(seen[2 * i + 1], &TypeOf<Fresh<1>>());
  }
  // The base's fields come first, which also makes index 1, resolved inside the threads, the
  // self-referring list more.
  EXPECT_EQ(Names(TypeOf<FreshChild<1>>().Fields()), (Strings{"a", "more", "note", "b"}));
  EXPECT_EQ(TypeOf<FreshChild<1>>().base, &TypeOf<Fresh<1>>());
}

}  // namespace
