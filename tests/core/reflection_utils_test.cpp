// ReflectionUtils over the type registry: default instances through registered constructors, member
// access, child types, lookups by module, source-form names and deep copies.

#include "core/json/reflection_utils.h"

#include <gtest/gtest.h>

#include <boost/describe.hpp>

#include <map>
#include <memory>
#include <optional>

#include "../support/log_capture.h"
#include "engine/reflect/type_registry.h"

namespace refltest {

// The explicit string constructor removes the implicit default one, so an instance can only come
// from passing a string. Default creation therefore has to go through the registered constructor
// and supply an argument itself.
struct Named {
  explicit Named(std::string n) : name(std::move(n)) {}
  std::string name;
};
BOOST_DESCRIBE_STRUCT(Named, (), (name))

struct Tagged {  // buildable only with a Named, which has no default constructor
  Tagged(Named n, int k) : named(std::move(n)), key(k) {}
  Named named;
  int key;
};
BOOST_DESCRIBE_STRUCT(Tagged, (), (named, key))

// Each needs the other to be built: no instance can ever be made.
struct Egg;
// Egg is only declared at this point, so Hen can name it by reference but not hold one. Its
// constructor body follows once both types are defined.
struct Hen {
  explicit Hen(const Egg& egg);
  int eggs = 0;
};
struct Egg {
  explicit Egg(const Hen&) {}
};
inline Hen::Hen(const Egg&) {}
BOOST_DESCRIBE_STRUCT(Hen, (), (eggs))
BOOST_DESCRIBE_STRUCT(Egg, (), ())

struct Shape {
  virtual ~Shape() = default;
  // Pure virtual, so no Shape object can exist. The type is still registered, because the child
  // type lookups start from it.
  virtual int Sides() const = 0;
  int id = 0;
};
BOOST_DESCRIBE_STRUCT(Shape, (), (id))
struct Polygon : Shape {
  int Sides() const override { return corners; }
  int corners = 3;
};
// Naming Shape as the described base is what ties the two types together for reflection: the
// base's id then shows up in a derived object's data, and Polygon is found as a child of Shape.
BOOST_DESCRIBE_STRUCT(Polygon, (Shape), (corners))
struct Square : Polygon {
  // corners belongs to Polygon and cannot go in Square's initializer list, so it is assigned after
  // Polygon has set it to 3. Sides() then returns 4 for a Square.
  Square() { corners = 4; }
  std::string colour = "red";
};
BOOST_DESCRIBE_STRUCT(Square, (Polygon), (colour))

class Counter {
 public:
  int total = 0;
  // Returns the running total, not the sum of the two arguments: with total at 8, Add(1, 2)
  // returns 11.
  int Add(int a, int b) {
    total += a + b;
    return total;
  }
  static int Twice(int v) { return 2 * v; }
  int Total() const { return total; }
  void SetTotal(int v) { total = v; }
  // Has no setter and is registered with a getter alone, which makes it the read-only property of
  // the error and round-trip tests.
  int Limit() const { return 10; }

 private:
  int secret_ = 7;
  // The four lists are bases, public, protected and private members. The macro stands inside the
  // class because it needs access to secret_. The private field is described on purpose, so the
  // tests can show that being described does not make it reachable.
  BOOST_DESCRIBE_CLASS(Counter, (), (total), (), (secret_))
};

struct Leaf {
  int value = 0;
};
BOOST_DESCRIBE_STRUCT(Leaf, (), (value))
struct Tree {
  std::shared_ptr<Leaf> left;
  std::shared_ptr<Leaf> right;  // in the sample: the same leaf as `left`
  std::vector<std::shared_ptr<Leaf>> more;
  std::optional<Leaf> spare;
  // The sample puts a shared_ptr<Leaf> in here, so a deep copy has to look inside a type-erased
  // value as well as at declared pointer members.
  engine::Value any;
  std::shared_ptr<Tree> next;  // in the sample: a cycle back through a second tree
};
BOOST_DESCRIBE_STRUCT(Tree, (), (left, right, more, spare, any, next))

void Register() {
  auto& r = engine::TypeRegistry::Instance();
  // The names in braces belong to the constructor's parameters, in order. Named and Tagged can
  // only be built through these entries, since neither has a default constructor.
  r.Register<Named>().Constructor<std::string>({"n"});
  r.Register<Tagged>().Constructor<Named, int>({"n", "k"});
  r.Register<Hen>().Constructor<const Egg&>({"egg"});
  r.Register<Egg>().Constructor<const Hen&>({"hen"});
  r.Register<Shape>();
  r.Register<Polygon>();
  r.Register<Square>();
  r.Register<Counter>()
      .Property("Total", &Counter::Total, &Counter::SetTotal)
      .Property("Limit", &Counter::Limit)
      .Method("Add", &Counter::Add, {"a", "b"})
      .StaticMethod("Twice", &Counter::Twice, {"v"});
  r.Register<Leaf>();
  r.Register<Tree>();
}

}  // namespace refltest

namespace {

using core::ReflectionUtils;
using engine::TypeOf;
using engine::Value;
using namespace refltest;

class ReflectionUtilsTest : public ::testing::Test {
 protected:
  // Runs before each test, on the one shared registry. Several tests in one process therefore
  // register the same types repeatedly, and registration has to tolerate that.
  ReflectionUtilsTest() { Register(); }
  // True if at least one captured error contains the text anywhere in it; an empty log gives
  // false.
  bool Logged(std::string_view part) const {
    for (const auto& e : log.Errors())
      if (e.find(part) != std::string::npos) return true;
    return false;
  }
  testing_support::LogCapture log;
};

TEST_F(ReflectionUtilsTest, DefaultInstancesTable) {
  struct Case {
    // Held by reference because type identity is compared by address further down; a copied
    // TypeInfo would never match.
    const engine::TypeInfo& type;
    bool deep;
    bool made;
  };
  const Case cases[] = {
      {TypeOf<std::string>(), false, true},   {TypeOf<std::vector<int>>(), false, true},
      {TypeOf<std::map<std::string, int>>(), false, true}, {TypeOf<Square>(), false, true},
      {TypeOf<Named>(), false, true},          // its string constructor with ""
      {TypeOf<Tagged>(), false, false},        // a Named argument has no zero value
      {TypeOf<Tagged>(), true, true},          // ... but can be built in turn
      {TypeOf<Shape>(), true, false},          // abstract
      {TypeOf<Hen>(), true, false},            // needs an Egg, which needs a Hen: the nesting gives up
  };
  for (const auto& c : cases) {
    // Without this, an error from an earlier failing case would count as logged for a later one
    // that succeeds.
    log.Clear();
    const Value v = ReflectionUtils::CreateDefultInstanceAll(c.type, c.deep);
    EXPECT_EQ(!v.Empty(), c.made) << c.type.full_name << " deep " << c.deep;
    if (v) {
      // The value must hold exactly the requested type. The check is skipped for an empty value,
      // whose absence the line above has already judged.
      EXPECT_EQ(v.Type(), &c.type);
    }
    // An error is expected exactly when creation fails, so a success must stay silent. The newline
    // closes the name, which stops a longer name with the same beginning from matching.
    EXPECT_EQ(Logged("Type :" + c.type.name + "\n"), !c.made) << c.type.full_name;
  }
  EXPECT_EQ(ReflectionUtils::CreateDefultInstanceAll(TypeOf<Named>(), false).As<Named>().name, "");
  EXPECT_EQ(ReflectionUtils::CreateDefultInstance(&TypeOf<Tagged>()).As<Tagged>().key, 0);  // shallow, then deep
  log.Clear();
  // Both messages must come from this one call: the reason the nesting stopped and the final
  // failure naming the type.
  EXPECT_TRUE(ReflectionUtils::CreateDefultInstance(&TypeOf<Hen>()).Empty());
  EXPECT_TRUE(Logged("nested too deep"));
  EXPECT_TRUE(Logged("创建默认实例失败！Type:Hen"));
}

TEST_F(ReflectionUtilsTest, MembersMethodsAndTheirErrors) {
  Counter c;
  const auto& t = TypeOf<Counter>();
  // The steps build on each other: the field is set to 5, the property setter raises the same
  // total to 8, and Add(1, 2) brings it to 11. The last check of the test relies on that 11.
  ReflectionUtils::SetFieldInfo(&c, t, "total", 5);
  EXPECT_EQ(ReflectionUtils::GetFieldInfo(&c, t, "total").As<int>(), 5);
  ReflectionUtils::SetPropertyInfo(&c, t, "Total", 8);
  EXPECT_EQ(ReflectionUtils::GetPropertyInfo(&c, t, "Total").As<int>(), 8);
  const Value args[] = {Value(1), Value(2)};
  EXPECT_EQ(ReflectionUtils::InvokMethod(&c, t, "Add", args).As<int>(), 11);
  const Value one[] = {Value(21)};
  // A static method needs no object, so null is accepted here, while the same null with the
  // instance method Add is one of the failing cases below.
  EXPECT_EQ(ReflectionUtils::InvokMethod(nullptr, t, "Twice", one).As<int>(), 42);

  struct Bad {
    const char* name;
    std::function<void()> call;
  };
  // Value types must match exactly: an int64 of 1 is refused for an int field although it would
  // fit. Names are also kept apart by kind, so the field name total is not found as a property.
  const Bad bad[] = {
      {"unknown field", [&] { ReflectionUtils::GetFieldInfo(&c, t, "nothing"); }},
      {"private field", [&] { ReflectionUtils::GetFieldInfo(&c, t, "secret_"); }},
      {"wrong value type", [&] { ReflectionUtils::SetFieldInfo(&c, t, "total", std::int64_t{1}); }},
      {"read-only property", [&] { ReflectionUtils::SetPropertyInfo(&c, t, "Limit", 1); }},
      {"unknown property", [&] { ReflectionUtils::GetPropertyInfo(&c, t, "total"); }},
      {"unknown method", [&] { ReflectionUtils::InvokMethod(&c, t, "Sub", {}); }},
      {"too few arguments", [&] { ReflectionUtils::InvokMethod(&c, t, "Add", one); }},
      {"instance method without object", [&] { ReflectionUtils::InvokMethod(nullptr, t, "Add", args); }},
  };
  for (const auto& b : bad) EXPECT_THROW(b.call(), engine::Exception) << b.name;
  EXPECT_EQ(c.total, 11);  // no failed call changed anything
}

TEST_F(ReflectionUtilsTest, ClassDataRoundTripsPublicMembersOnly) {
  Square s;
  s.id = 9;
  s.colour = "blue";
  const auto& t = TypeOf<Square>();
  const auto data = ReflectionUtils::GetClassOrStructData(&s, t, false);
  std::vector<std::string> names;
  for (const auto& [name, value] : data) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"colour", "corners", "id"}));  // most derived first

  Square other;
  // Square's colour and the id inherited from Shape are both written back, so setting has to walk
  // the base classes just as reading did.
  ReflectionUtils::SetClassOrStructData(&other, t, data, false);
  EXPECT_EQ(other.id, 9);
  EXPECT_EQ(other.colour, "blue");

  Counter c;
  c.total = 3;
  auto counter = ReflectionUtils::GetClassOrStructData(&c, TypeOf<Counter>(), true);
  EXPECT_FALSE(counter.contains("secret_"));
  // Limit is a property with no field behind it, so its presence shows that passing true brings
  // properties into the data as well as fields.
  EXPECT_EQ(counter.at("Limit").As<int>(), 10);
  counter.erase("Limit");  // read-only: a set would throw
  // The map now holds total as 3 and Total as 6, and both write the same member. The expected 6
  // depends on fields being applied before properties; the other order would end at 3.
  counter["Total"] = 6;
  counter["nobody"] = 1;  // ignored
  Counter back;
  ReflectionUtils::SetClassOrStructData(&back, TypeOf<Counter>(), counter, true);
  EXPECT_EQ(back.total, 6);  // the field first, then the property of the same value
}

TEST_F(ReflectionUtilsTest, ChildTypesModulesAndSourceNames) {
  auto names = [](const std::vector<const engine::TypeInfo*>& types) {
    std::vector<std::string> out;
    for (const auto* t : types) out.push_back(t->name);
    return out;
  };
  EXPECT_EQ(names(ReflectionUtils::GetChildTypes(TypeOf<Shape>(), false)), (std::vector<std::string>{"Polygon"}));
  // With true the search goes on below the direct children, so Square appears through Polygon.
  // With false it stops at Polygon.
  EXPECT_EQ(names(ReflectionUtils::GetChildTypes(TypeOf<Shape>(), true)), (std::vector<std::string>{"Polygon", "Square"}));
  EXPECT_TRUE(ReflectionUtils::GetChildTypes(TypeOf<Square>(), true).empty());

  // Both parts have to match: the right name under another module gives null, and so does a name
  // without its namespace.
  EXPECT_EQ(ReflectionUtils::GetTypefromAssemblyFullName("refltest", "refltest::Square"), &TypeOf<Square>());
  EXPECT_EQ(ReflectionUtils::GetTypefromAssemblyFullName("core", "refltest::Square"), nullptr);
  EXPECT_EQ(ReflectionUtils::GetTypefromAssemblyFullName("refltest", "refltest::Unknown"), nullptr);
  EXPECT_EQ(ReflectionUtils::GetTypefromAssemblyFullName("refltest", "Square"), nullptr);

  struct Case {
    const engine::TypeInfo& type;
    const char* name;
  };
  // Names must be fully qualified at each nesting level, so Leaf comes out as refltest::Leaf even
  // where it is written short here. In a function signature const follows the type it applies to.
  const Case cases[] = {
      {TypeOf<int>(), "int"},
      {TypeOf<std::string>(), "std::string"},
      {TypeOf<std::vector<std::vector<refltest::Leaf>>>(), "std::vector<std::vector<refltest::Leaf>>"},
      {TypeOf<std::map<std::string, std::optional<int>>>(), "std::map<std::string, std::optional<int>>"},
      {TypeOf<engine::OrderedMap<int, std::shared_ptr<Leaf>>>(), "engine::OrderedMap<int, std::shared_ptr<refltest::Leaf>>"},
      {TypeOf<std::function<void(const std::string&)>>(), "std::function<void (std::string const&)>"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReflectionUtils::GetTypeName4CodeFormat(c.type), c.name);
}

TEST_F(ReflectionUtilsTest, DeepCopySharesNothingWithTheOriginalAndKeepsItsSharing) {
  // One leaf is reachable by four paths: left, right, more[0] and second->left. The copy must have
  // exactly one new leaf at all four.
  auto leaf = std::make_shared<Leaf>(Leaf{1});
  Tree tree;
  tree.left = leaf;
  tree.right = leaf;
  tree.more = {leaf, std::make_shared<Leaf>(Leaf{2})};
  tree.spare = Leaf{3};
  tree.any = std::make_shared<Leaf>(Leaf{4});
  auto second = std::make_shared<Tree>();
  tree.next = second;
  second->left = leaf;

  const Value copy = ReflectionUtils::DeepCopySelf(Value(tree));
  // A reference into copy, so copy has to stay alive for as long as c is used.
  const Tree& c = copy.As<Tree>();
  EXPECT_NE(c.left, tree.left);
  EXPECT_EQ(c.left, c.right);       // shared once in the original: shared once in the copy
  EXPECT_EQ(c.more[0], c.left);
  EXPECT_EQ(c.next->left, c.left);
  EXPECT_NE(c.next, tree.next);
  EXPECT_NE(c.more[1], tree.more[1]);
  EXPECT_NE(c.any.As<std::shared_ptr<Leaf>>(), tree.any.As<std::shared_ptr<Leaf>>());
  // Changing the original after the copy shows separation by value as well as by address: the
  // copied leaf keeps its 1.
  leaf->value = 100;
  EXPECT_EQ(c.left->value, 1);
  EXPECT_EQ(c.spare->value, 3);
  EXPECT_EQ(c.any.As<std::shared_ptr<Leaf>>()->value, 4);

  // A cycle of shared objects is copied once around, not followed for ever.
  second->next = std::make_shared<Tree>();
  // The chain is now tree to second, to a third tree, and back to second. Following next three
  // times from the copy must end on the copied second, which needs each object to be remembered
  // before its members are copied.
  second->next->next = second;
  const Value looped = ReflectionUtils::DeepCopySelf(Value(tree));
  const Tree& l = looped.As<Tree>();
  EXPECT_EQ(l.next->next->next, l.next);
  EXPECT_NE(l.next, second);
  second->next->next.reset();  // break the original's cycle so it can be freed
  // The copy has a cycle of its own, and shared_ptr counts never reach zero in a cycle, so this
  // one must be cut separately from the original's.
  const_cast<Tree&>(l).next->next->next.reset();
  EXPECT_TRUE(ReflectionUtils::DeepCopySelf(Value()).Empty());
}

}  // namespace
