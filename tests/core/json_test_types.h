/*
 * Declares the types that the JSON tests convert and lists their members with Boost.Describe, so
 * that mappers can walk them. RegisterJsonTestTypes then enters them in the engine's type
 * registry, adding the attributes and properties that the descriptions do not hold. The JSON
 * fixtures call it in their constructors, before any conversion. Shapes is described but not
 * registered, and a lookup test depends on that.
 */
#pragma once
// Described types that exercise every field kind of the JSON mappers.

#include <boost/describe.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/reflect/ordered_map.h"
#include "engine/reflect/type_registry.h"
#include "engine/reflect/value.h"

namespace jsontest {

// The gap makes Angry's number, 3, differ from its position, 1, so a mapper that mixes up the two
// is noticed.
enum class Mood { Calm = 0, Angry = 3 };
BOOST_DESCRIBE_ENUM(Mood, Calm, Angry)

struct Inner {
  int n = 0;
  std::string s;
  friend bool operator==(const Inner&, const Inner&) = default;
};
// The expected texts follow the order of this list, so reordering it changes what the tests must
// expect.
BOOST_DESCRIBE_STRUCT(Inner, (), (n, s))

struct AllKinds {
  bool b = false;
  std::int8_t i8 = 0;
  std::uint8_t u8 = 0;
  std::int16_t i16 = 0;
  std::uint16_t u16 = 0;
  std::int32_t i32 = 0;
  std::uint32_t u32 = 0;
  std::int64_t i64 = 0;
  std::uint64_t u64 = 0;
  float f = 0;
  double d = 0;
  std::string s;
  Mood mood = Mood::Calm;
  Inner inner;
  std::vector<int> ints;
  std::vector<Inner> inners;
  engine::OrderedMap<std::string, Inner> by_name;
  std::map<int, std::string> by_number;
  engine::OrderedMap<Mood, int> by_mood;
  std::optional<double> maybe;
  std::shared_ptr<Inner> ptr;
  std::vector<bool> flags;
  std::vector<std::vector<int>> grid;
  std::function<void()> callback;
};
BOOST_DESCRIBE_STRUCT(AllKinds, (),
                      (b, i8, u8, i16, u16, i32, u32, i64, u64, f, d, s, mood, inner, ints, inners, by_name,
                       by_number, by_mood, maybe, ptr, flags, grid, callback))

struct Base {
  int base_field = 1;
};
BOOST_DESCRIBE_STRUCT(Base, (), (base_field))

struct Derived : Base {
  std::string own = "x";
  // The mappers differ on this member: JsonIO leaves it out, JsonUtils reads but does not write
  // it, and JsonObjectMapper writes it.
  std::string secret = "hidden";
};
BOOST_DESCRIBE_STRUCT(Derived, (Base), (own, secret))

// A class with a property next to its field, and a property whose getter throws.
class WithProperties {
 public:
  int field = 0;
  int Level() const { return level_; }
  void SetLevel(int v) {
    // Throws before the assignment, so a rejected value leaves level_ as it was.
    if (v < 0) throw std::invalid_argument("negative level");
    level_ = v;
  }
  int Broken() const { throw std::runtime_error("cannot read"); }
  void SetBroken(int) {}
  int ReadOnly() const { return 7; }

 private:
  int level_ = 0;
  // Stands inside the class so that it can name the private level_. The lists are bases, public,
  // protected and private members.
  BOOST_DESCRIBE_CLASS(WithProperties, (), (field), (), (level_))
};

struct Holder {
  std::vector<std::shared_ptr<Inner>> items;
  engine::OrderedMap<std::string, std::shared_ptr<Inner>> named;
  // Has no fixed type: JsonUtils fills it with a plain tree of JsonObject, JsonArray and simple
  // values.
  engine::Value any;
};
BOOST_DESCRIBE_STRUCT(Holder, (), (items, named, any))

// Linked through shared pointers, so a graph can loop.
struct Node {
  std::string name;
  // A loop of these keeps itself alive until one link is reset.
  std::shared_ptr<Node> next;
};
BOOST_DESCRIBE_STRUCT(Node, (), (name, next))

struct Empties {
  std::optional<int> a;
  std::shared_ptr<Inner> p;
  engine::Value v;
  std::function<void(int)> on_change;
};
BOOST_DESCRIBE_STRUCT(Empties, (), (a, p, v, on_change))

// The shape of a stored record entry: a kind number and the value as text.
enum class Kind { String = 0, Int = 1, Vector3 = 10 };
BOOST_DESCRIBE_ENUM(Kind, String, Int, Vector3)
struct Entry {
  Kind m_type = Kind::String;
  std::string m_content;
  std::string m_enumType;
  int m_cache = 0;  // marked NonSerialized: never stored
  engine::OrderedMap<std::string, int> m_skipped;  // the engine mapper has no dictionaries
  // Leaves out m_cache and m_skipped, which the engine mapper does not store, so an entry equals
  // its copy after a round trip.
  friend bool operator==(const Entry& a, const Entry& b) {
    return a.m_type == b.m_type && a.m_content == b.m_content && a.m_enumType == b.m_enumType;
  }
};
BOOST_DESCRIBE_STRUCT(Entry, (), (m_type, m_content, m_enumType, m_cache, m_skipped))

struct Shape {
  virtual ~Shape() = default;
  // Pure virtual, so Shape is abstract and no default instance can be made.
  virtual int Corners() const = 0;
  int id = 0;
};
BOOST_DESCRIBE_STRUCT(Shape, (), (id))

struct Shapes {
  std::shared_ptr<Shape> one;
};
BOOST_DESCRIBE_STRUCT(Shapes, (), (one))

inline void RegisterJsonTestTypes() {
  // Runs for every test that uses such a fixture, so Register is called repeatedly for the same
  // types and has to accept that.
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<Inner>();
  registry.Register<AllKinds>();
  registry.Register<Base>();
  registry.Register<Derived>().FieldAttribute("secret", "NotJsonSerialized");
  // Level works both ways, Broken throws when read, and ReadOnly is given a getter alone.
  registry.Register<WithProperties>()
      .Property("Level", &WithProperties::Level, &WithProperties::SetLevel)
      .Property("Broken", &WithProperties::Broken, &WithProperties::SetBroken)
      .Property("ReadOnly", &WithProperties::ReadOnly);
  registry.Register<Holder>();
  registry.Register<Node>();
  registry.Register<Empties>();
  // Registered although abstract, so that a test can find the type and still fail to create it.
  registry.Register<Shape>();
  registry.Register<Entry>().FieldAttribute("m_cache", "NonSerialized");
}

}  // namespace jsontest
