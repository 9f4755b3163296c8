#pragma once
// Types shared by the type registry and Value tests, described the way game code describes its own.

#include <boost/describe.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/reflect/ordered_map.h"
#include "engine/reflect/value.h"

namespace reflect_test {

enum class Mode : std::uint8_t { Developing, QA = 1, Release = 7 };
BOOST_DESCRIBE_ENUM(Mode, Developing, QA, Release)

enum Plain8 : std::int8_t { Low = -3, High = 4 };
BOOST_DESCRIBE_ENUM(Plain8, Low, High)

// A three-level chain: fields come base first, each class in declaration order.
struct Root {
  int id = 1;
  std::string label = "root";
};
BOOST_DESCRIBE_STRUCT(Root, (), (id, label))

struct Middle : Root {
  double weight = 0.5;
};
BOOST_DESCRIBE_STRUCT(Middle, (Root), (weight))

struct Leaf : Middle {
  bool flag = false;
  std::vector<int> numbers;
  const int fixed = 9;
};
BOOST_DESCRIBE_STRUCT(Leaf, (Middle), (flag, numbers, fixed))

// A base without a vtable under a derived class that adds one: the Tagged part of a Polymorphic does
// not start at the object's address.
struct Tagged {
  std::int64_t tag = 42;
};
BOOST_DESCRIBE_STRUCT(Tagged, (), (tag))

struct Polymorphic : Tagged {
  virtual ~Polymorphic() = default;
  virtual int Kind() const { return 1; }
  int extra = 5;
};
BOOST_DESCRIBE_STRUCT(Polymorphic, (Tagged), (extra))

// Two polymorphic bases: the second one's part sits after the first one's.
struct Named {
  virtual ~Named() = default;
  std::string title = "named";
};
BOOST_DESCRIBE_STRUCT(Named, (), (title))

struct Counted {
  virtual ~Counted() = default;
  virtual int Count() const { return count; }
  int count = 3;
};
BOOST_DESCRIBE_STRUCT(Counted, (), (count))

struct Both : Named, Counted {
  int own = 1;
  int Count() const override { return count * 10; }
};
BOOST_DESCRIBE_STRUCT(Both, (Named, Counted), (own))

// A service family: an abstract base, an abstract middle and concrete classes.
class ServiceBase {
 public:
  virtual ~ServiceBase() = default;
  virtual std::string Name() const = 0;
  bool enable = false;

 private:
  BOOST_DESCRIBE_CLASS(ServiceBase, (), (enable), (), ())
};

class CustomService : public ServiceBase {
 public:
  virtual std::string FunctionName() const = 0;

 private:
  BOOST_DESCRIBE_CLASS(CustomService, (ServiceBase), (), (), ())
};

class LoginService : public ServiceBase {
 public:
  std::string Name() const override { return "login"; }
  int logins = 0;

 private:
  std::string secret_ = "hidden";
  BOOST_DESCRIBE_CLASS(LoginService, (ServiceBase), (logins), (), (secret_))
};

class LogService : public CustomService {
 public:
  std::string Name() const override { return "log"; }
  std::string FunctionName() const override { return "Log"; }
  int lines = 0;

 private:
  BOOST_DESCRIBE_CLASS(LogService, (CustomService), (lines), (), ())
};

// Derived from a registered base but never registered itself.
class UnregisteredService : public ServiceBase {
 public:
  std::string Name() const override { return "unregistered"; }
};

// Nested data for in-place walking.
struct Inner {
  int v = 0;
  std::string text;
};
BOOST_DESCRIBE_STRUCT(Inner, (), (v, text))

struct Outer {
  Inner inner;
  std::vector<Inner> list;
  engine::OrderedMap<std::string, Inner> by_name;
  std::map<int, std::string> sorted;
  std::optional<Inner> maybe;
  std::shared_ptr<ServiceBase> service;
  engine::Value any;
  std::vector<bool> bits;
  Mode mode = Mode::QA;
};
BOOST_DESCRIBE_STRUCT(Outer, (), (inner, list, by_name, sorted, maybe, service, any, bits, mode))

// A type that refers to itself through a list.
struct TreeNode {
  std::string name;
  std::vector<TreeNode> children;
};
BOOST_DESCRIBE_STRUCT(TreeNode, (), (name, children))

// Methods and properties, declared through the registry's builder.
struct RemoteInvoking {
  std::string method_type;
  std::string name;
};
BOOST_DESCRIBE_STRUCT(RemoteInvoking, (), (method_type, name))

class Calculator {
 public:
  int Add(int a, int b) const { return a + b + bias_; }
  void SetBias(int bias) { bias_ = bias; }
  int Bias() const { return bias_; }
  std::string Describe(const std::string& prefix, Mode mode) { return prefix + std::to_string(int(mode)); }
  void Fail() { throw std::runtime_error("calculator failed"); }
  engine::Value Echo(engine::Value any) { return any; }
  static std::string Version() { return "1.0"; }
  static int Twice(std::int64_t x) { return static_cast<int>(2 * x); }
  static int CountOf(const Counted& counted) { return counted.Count(); }

 private:
  int bias_ = 0;
};

namespace a {
struct Dup {
  int x = 1;
};
}  // namespace a
namespace b {
struct Dup {
  int y = 2;
};
}  // namespace b

// Too big to live inside a Value.
struct Big {
  std::vector<int> values;
  std::string a, b, c;
};
BOOST_DESCRIBE_STRUCT(Big, (), (values, a, b, c))

// An interface without a virtual destructor, and a polymorphic class without one: describing them must
// neither warn nor delete wrongly.
struct IUpdate {
  virtual void Update() = 0;

 protected:
  ~IUpdate() = default;
};
struct Ticker : IUpdate {
  void Update() override { ++ticks; }
  int ticks = 0;
};
BOOST_DESCRIBE_STRUCT(Ticker, (IUpdate), (ticks))

struct Throwing {
  Throwing() { throw std::runtime_error("constructor failed"); }
};

struct MoveOnly {
  std::unique_ptr<int> p;
};

// A handle the mappers must not look into, held by a described component.
struct Handle {
  const void* target = nullptr;
};
struct WithHandle {
  Handle handle;
  int n = 0;
};
BOOST_DESCRIBE_STRUCT(WithHandle, (), (handle, n))

// The message of the engine::Exception that `fn` throws, or "" when it throws none.
template <class Fn>
std::string ThrownText(Fn&& fn) {
  try {
    fn();
  } catch (const engine::Exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace reflect_test

template <>
inline constexpr bool engine::kOpaqueType<reflect_test::Handle> = true;
