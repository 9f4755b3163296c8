/*
 * Exercises the Java bridge with a small class made of lambdas. A registered definition supplies
 * the constructor, static methods and static fields, and the constructor returns an instance whose
 * methods are found by name. JavaObject and JavaClass carry the calls, and the return type asked
 * for is checked against the kind of value that comes back. The registry outlives the fixture, so
 * the class is registered before each test and removed after it.
 */
#include "platform/java_runtime.h"

#include <gtest/gtest.h>

namespace {

using platform::JavaClass;
using platform::JavaClassDef;
using platform::JavaException;
using platform::JavaObject;
using platform::JavaRuntime;
using platform::JavaValue;

class JavaRuntimeTest : public ::testing::Test {
 protected:
  JavaRuntimeTest() {
    JavaClassDef counter;
    counter.name = "test.Counter";
    counter.constructor = [](platform::JavaArgs args) {
      auto obj = std::make_shared<platform::JavaInstance>("test.Counter");
      // add and isZero capture the same shared count, so they see one value that lives as long as
      // they do. It starts at 0 without arguments; otherwise the first argument must hold an int,
      // or std::get throws.
      auto n = std::make_shared<int>(args.empty() ? 0 : std::get<int>(args[0]));
      obj->Define("add", [n](platform::JavaArgs a) -> JavaValue { return *n += std::get<int>(a[0]); });
      obj->Define("name", [](platform::JavaArgs) -> JavaValue { return std::string("counter"); });
      obj->Define("isZero", [n](platform::JavaArgs) -> JavaValue { return *n == 0; });
      // An empty value serves both as a void result and as null.
      obj->Define("nothing", [](platform::JavaArgs) -> JavaValue { return {}; });
      obj->Define("fail", [](platform::JavaArgs) -> JavaValue {
        throw JavaException("java.lang.IllegalStateException", "broken");
      });
      return obj;
    };
    counter.static_methods["version"] = [](platform::JavaArgs) -> JavaValue { return 3; };
    counter.static_fields["instance"] = [] { return platform::JavaRef(); };
    JavaRuntime::Register(counter);
  }
  ~JavaRuntimeTest() override { JavaRuntime::Unregister("test.Counter"); }

  // An empty result means nothing was thrown, so a case that wrongly succeeds shows up as a
  // mismatch. Exceptions of other types pass through.
  static std::string Thrown(const std::function<void()>& fn) {
    try {
      fn();
    } catch (const JavaException& e) {
      return e.JavaClassName();
    }
    return "";
  }
};

TEST_F(JavaRuntimeTest, CallsReturnTheirKinds) {
  JavaObject c("test.Counter", {5});
  // 5 from the constructor plus 2 gives 7, and the count keeps it, which is why isZero is false
  // below.
  EXPECT_EQ(c.Call<int>("add", {2}), 7);
  EXPECT_EQ(c.Call<std::string>("name"), "counter");
  EXPECT_FALSE(c.Call<bool>("isZero"));
  c.Call<void>("nothing");
  EXPECT_EQ(c.Call<std::string>("nothing"), "");  // a null String
  EXPECT_EQ(JavaClass("test.Counter").CallStatic<int>("version"), 3);
  EXPECT_EQ(JavaClass("test.Counter").GetStaticObject("instance"), nullptr);
}

TEST_F(JavaRuntimeTest, FailuresThrowAsJavaWould) {
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* java_class;
  };
  // Two cases run a method that succeeds and fail only on the type asked for: name gives text
  // where a bool is wanted, and add gives the int 1 where text is wanted.
  const Case cases[] = {
      {"unknown class", [] { JavaClass("test.Missing"); }, "java.lang.ClassNotFoundException"},
      {"unknown method", [] { JavaObject("test.Counter", {}).Call("nope"); }, "java.lang.NoSuchMethodError"},
      {"unknown static", [] { JavaClass("test.Counter").CallStatic("nope"); }, "java.lang.NoSuchMethodError"},
      {"unknown field", [] { JavaClass("test.Counter").GetStaticObject("nope"); }, "java.lang.NoSuchFieldError"},
      {"wrong return kind", [] { JavaObject("test.Counter", {}).Call<bool>("name"); }, "java.lang.ClassCastException"},
      {"int for text", [] { JavaObject("test.Counter", {}).Call<std::string>("add", {1}); },
       "java.lang.ClassCastException"},
      {"null object", [] { JavaObject(platform::JavaRef()).Call("name"); }, "java.lang.NullPointerException"},
      {"thrown inside", [] { JavaObject("test.Counter", {}).Call("fail"); }, "java.lang.IllegalStateException"},
  };
  for (const Case& c : cases) EXPECT_EQ(Thrown(c.call), c.java_class) << c.what;
}

TEST_F(JavaRuntimeTest, AClassWithoutConstructorCannotBeMade) {
  JavaClassDef only_static;
  only_static.name = "test.Static";
  JavaRuntime::Register(only_static);
  EXPECT_EQ(Thrown([] { JavaObject("test.Static", {}); }), "java.lang.InstantiationException");
  // The fixture removes only its own class, so this one has to be taken out here.
  JavaRuntime::Unregister("test.Static");
  EXPECT_FALSE(JavaRuntime::Has("test.Static"));
}

}  // namespace
