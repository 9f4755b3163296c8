#pragma once
// The Java layer of the handheld, stood in by an in-process registry of classes by name. A class has a
// constructor, static methods and static object fields; an instance has methods. Methods take and return
// the few value kinds the game passes across (nothing, text, bool, int, an object) and fail as the Java
// side would: a JavaException carrying the Java exception's class name.
//
// The registry is guarded by a lock so that fakes may be installed from test set-up while a main loop
// runs; the calls themselves run on the caller's thread, as calls into the Java layer do.

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/base/log.h"

namespace platform {

class JavaInstance;
using JavaRef = std::shared_ptr<JavaInstance>;

// Nothing (void or null), text, bool, int or an object.
using JavaValue = std::variant<std::monostate, std::string, bool, int, JavaRef>;
using JavaArgs = std::span<const JavaValue>;
using JavaMethod = std::function<JavaValue(JavaArgs)>;

// A Java exception surfacing on our side. `java_class` is the thrown class ("java.lang.NoSuchMethodError").
class JavaException : public engine::Exception {
 public:
  JavaException(std::string java_class, const std::string& message);
  const std::string& JavaClassName() const { return java_class_; }

 private:
  std::string java_class_;
};

// An object of the Java side: a class name and its instance methods.
class JavaInstance {
 public:
  explicit JavaInstance(std::string class_name) : class_name_(std::move(class_name)) {}
  virtual ~JavaInstance() = default;
  const std::string& ClassName() const { return class_name_; }
  void Define(std::string method, JavaMethod fn) { methods_[std::move(method)] = std::move(fn); }
  // Throws JavaException "java.lang.NoSuchMethodError" when there is no such method.
  JavaValue Invoke(std::string_view method, JavaArgs args);

 private:
  std::string class_name_;
  std::map<std::string, JavaMethod, std::less<>> methods_;
};

// A class of the Java side.
struct JavaClassDef {
  std::string name;  // fully qualified, "java.lang.System"
  std::function<JavaRef(JavaArgs)> constructor;  // empty: the class cannot be instantiated
  std::map<std::string, JavaMethod, std::less<>> static_methods;
  std::map<std::string, std::function<JavaRef()>, std::less<>> static_fields;  // object-valued fields
};

class JavaRuntime {
 public:
  static void Register(JavaClassDef def);  // replaces a class of the same name
  static void Unregister(std::string_view name);
  static void Clear();
  static bool Has(std::string_view name);
  // A copy of the definition; throws "java.lang.ClassNotFoundException" when there is none.
  static JavaClassDef Lookup(std::string_view name);
};

// A Java value as a C++ type, or a JavaException "java.lang.ClassCastException" when it is another kind.
// A null object reads as an empty reference and null text as the empty string.
template <class R>
R JavaCast(const JavaValue& v, std::string_view method);
template <>
void JavaCast<void>(const JavaValue& v, std::string_view method);
template <>
std::string JavaCast<std::string>(const JavaValue& v, std::string_view method);
template <>
bool JavaCast<bool>(const JavaValue& v, std::string_view method);
template <>
int JavaCast<int>(const JavaValue& v, std::string_view method);
template <>
JavaRef JavaCast<JavaRef>(const JavaValue& v, std::string_view method);

// Handle of a class: static calls and fields.
class JavaClass {
 public:
  explicit JavaClass(std::string_view name);  // throws ClassNotFoundException
  const std::string& Name() const { return def_.name; }
  JavaValue CallStatic(std::string_view method, std::vector<JavaValue> args = {}) const;
  template <class R>
  R CallStatic(std::string_view method, std::vector<JavaValue> args = {}) const {
    return JavaCast<R>(CallStatic(method, std::move(args)), method);
  }
  // An object-valued static field; throws "java.lang.NoSuchFieldError" when there is none.
  JavaRef GetStaticObject(std::string_view field) const;

 private:
  JavaClassDef def_;
};

// Handle of an object: made by a class's constructor or wrapping a reference.
class JavaObject {
 public:
  explicit JavaObject(JavaRef ref);  // a null reference throws "java.lang.NullPointerException" on use
  JavaObject(std::string_view class_name, std::vector<JavaValue> args);
  bool IsNull() const { return ref_ == nullptr; }
  const JavaRef& Ref() const { return ref_; }
  JavaValue Call(std::string_view method, std::vector<JavaValue> args = {}) const;
  template <class R>
  R Call(std::string_view method, std::vector<JavaValue> args = {}) const {
    return JavaCast<R>(Call(method, std::move(args)), method);
  }

 private:
  JavaRef ref_;
};

}  // namespace platform
