/*
 * Imitates the Java side with a process-wide table of class definitions, whose methods, fields and
 * constructors are C++ functions. JavaClass and JavaObject look a class up by name and call those
 * functions; JavaCast turns the loosely typed result into a C++ type. Lookup hands out a copy made
 * under the lock, so the lock is not held while a class's functions run, and they may use the
 * registry themselves. Failures surface as JavaException carrying a Java class name.
 */
#include "platform/java_runtime.h"

#include <mutex>

namespace platform {

namespace {

struct Registry {
  std::mutex classes_lock;  // guards classes
  std::map<std::string, JavaClassDef, std::less<>> classes;
};

// Built on first use, so classes can be registered even during static initialisation in another
// source file.
Registry& TheRegistry() {
  static Registry r;
  return r;
}

// The case numbers are the positions of the alternatives in JavaValue; reordering the variant
// would make the messages name the wrong type.
const char* KindName(const JavaValue& v) {
  switch (v.index()) {
    case 0: return "null";
    case 1: return "java.lang.String";
    case 2: return "boolean";
    case 3: return "int";
    default: return "java.lang.Object";
  }
}

}  // namespace

// The base is initialised before the member, so java_class is read for the message before it is
// moved away.
JavaException::JavaException(std::string java_class, const std::string& message)
    : engine::Exception(java_class + ": " + message), java_class_(std::move(java_class)) {}

JavaValue JavaInstance::Invoke(std::string_view method, JavaArgs args) {
  auto it = methods_.find(method);
  if (it == methods_.end())
    throw JavaException("java.lang.NoSuchMethodError", "no method " + std::string(method) + " in " + class_name_);
  return it->second(args);
}

void JavaRuntime::Register(JavaClassDef def) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.classes_lock);
  // The key is copied first because def is moved from in the same call. A class already registered
  // under the name is replaced.
  std::string name = def.name;
  r.classes.insert_or_assign(std::move(name), std::move(def));
}

void JavaRuntime::Unregister(std::string_view name) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.classes_lock);
  // Erasing by iterator lets the string_view serve for the search without building a string. An
  // unknown name is ignored.
  if (auto it = r.classes.find(name); it != r.classes.end()) r.classes.erase(it);
}

void JavaRuntime::Clear() {
  auto& r = TheRegistry();
  std::lock_guard lock(r.classes_lock);
  r.classes.clear();
}

bool JavaRuntime::Has(std::string_view name) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.classes_lock);
  return r.classes.find(name) != r.classes.end();
}

JavaClassDef JavaRuntime::Lookup(std::string_view name) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.classes_lock);
  auto it = r.classes.find(name);
  if (it == r.classes.end()) throw JavaException("java.lang.ClassNotFoundException", std::string(name));
  return it->second;
}

// Accepts any result and drops it, for calls whose return value does not matter.
template <>
void JavaCast<void>(const JavaValue&, std::string_view) {}

// Null becomes an empty string, so the caller cannot tell the two apart.
template <>
std::string JavaCast<std::string>(const JavaValue& v, std::string_view method) {
  if (std::holds_alternative<std::monostate>(v)) return {};
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  throw JavaException("java.lang.ClassCastException",
                      std::string(method) + " returned " + KindName(v) + ", not java.lang.String");
}

// A boolean has no null form, so a null result throws here, as it does for int.
template <>
bool JavaCast<bool>(const JavaValue& v, std::string_view method) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  throw JavaException("java.lang.ClassCastException", std::string(method) + " returned " + KindName(v) + ", not boolean");
}

template <>
int JavaCast<int>(const JavaValue& v, std::string_view method) {
  if (auto* i = std::get_if<int>(&v)) return *i;
  throw JavaException("java.lang.ClassCastException", std::string(method) + " returned " + KindName(v) + ", not int");
}

template <>
JavaRef JavaCast<JavaRef>(const JavaValue& v, std::string_view method) {
  if (std::holds_alternative<std::monostate>(v)) return nullptr;
  if (auto* o = std::get_if<JavaRef>(&v)) return *o;
  throw JavaException("java.lang.ClassCastException", std::string(method) + " returned " + KindName(v) + ", not an object");
}

// Keeps its own copy of the definition: replacing or unregistering the class later does not affect
// this object.
JavaClass::JavaClass(std::string_view name) : def_(JavaRuntime::Lookup(name)) {}

JavaValue JavaClass::CallStatic(std::string_view method, std::vector<JavaValue> args) const {
  auto it = def_.static_methods.find(method);
  if (it == def_.static_methods.end())
    throw JavaException("java.lang.NoSuchMethodError", "no static method " + std::string(method) + " in " + def_.name);
  return it->second(args);
}

JavaRef JavaClass::GetStaticObject(std::string_view field) const {
  auto it = def_.static_fields.find(field);
  if (it == def_.static_fields.end())
    throw JavaException("java.lang.NoSuchFieldError", "no static field " + std::string(field) + " in " + def_.name);
  // The field is a function called at each read, so the result follows the current state and may
  // differ between reads.
  return it->second();
}

// A null reference is accepted here; it raises NullPointerException at the first Call.
JavaObject::JavaObject(JavaRef ref) : ref_(std::move(ref)) {}

JavaObject::JavaObject(std::string_view class_name, std::vector<JavaValue> args) {
  JavaClassDef def = JavaRuntime::Lookup(class_name);
  // A class registered without a constructor function can be used statically but not instantiated.
  if (!def.constructor) throw JavaException("java.lang.InstantiationException", def.name);
  ref_ = def.constructor(args);
  if (!ref_) throw JavaException("java.lang.InstantiationException", def.name);
}

JavaValue JavaObject::Call(std::string_view method, std::vector<JavaValue> args) const {
  if (!ref_)
    throw JavaException("java.lang.NullPointerException", "call of " + std::string(method) + " on a null object");
  return ref_->Invoke(method, args);
}

}  // namespace platform
