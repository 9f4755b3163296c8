#pragma once
// TypeRegistry: the process-wide index of the types that may be looked up and created by name.
//
// Model: every type has a TypeInfo (engine/reflect/type_info.h) whether registered or not; registering makes it
// findable by simple name ("HomeStatus"), full name ("game::HomeStatus") and typeid, creatable by name,
// and lets the builder add what C++ cannot describe by itself: marker attributes, properties and
// methods. Only registered types can ever be created from a name read from outside.
//
//   TypeRegistry::Instance().Register<Calculator>()
//       .Attribute("NoLogin")
//       .FieldAttribute("m_cache", "NonSerialized")
//       .Property("Total", &Calculator::Total, &Calculator::SetTotal)
//       .Method("Add", &Calculator::Add, {"a", "b"})
//       .StaticMethod("Version", &Calculator::Version);
//
// A class is seen as derived only from the bases its BOOST_DESCRIBE_CLASS / BOOST_DESCRIBE_STRUCT names:
// an undescribed class has no base here, so Create<Component>("X") refuses it. Describe every class
// that is created by name, with its bases, even when it has no fields: BOOST_DESCRIBE_CLASS(X, (Component),
// (), (), ()).
//
// Threads: registration happens on the main thread at start-up (or in tests); afterwards any thread may
// read. Lookups take a shared lock, so a late registration does not corrupt a concurrent lookup, but the
// builder's additions to a TypeInfo must be done before other threads read that type.
//
// Two registered types with the same simple name in different namespaces make that simple name
// ambiguous: looking it up finds nothing (a warning is logged once); the full names still work.

#include <cstddef>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/base/text.h"
#include "engine/reflect/type_info.h"
#include "engine/reflect/value.h"

namespace engine {

template <class T>
class TypeBuilder;

class TypeRegistry {
 public:
  static TypeRegistry& Instance();

  // Indexes T; registering twice is harmless. The builder adds attributes, properties and methods.
  template <class T>
  TypeBuilder<T> Register();

  // By full name first, then by simple name. Null when unknown or ambiguous.
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* FindSimple(std::string_view name) const;
  const TypeInfo* FindFull(std::string_view name) const;
  const TypeInfo* Find(std::type_index id) const;

  // Every registered type, in registration order.
  std::vector<const TypeInfo*> Types() const;
  // Registered types strictly derived from `base` that can be created, in registration order.
  std::vector<const TypeInfo*> DerivedFrom(const TypeInfo& base) const;

  // A new default object of the registered type `name`, as a Base. Null (no exception) when the name is
  // unknown or ambiguous, the type is abstract or not default-constructible, or it is not a Base (or
  // Base has no virtual destructor to delete it through). An exception from the constructor passes.
  template <class Base>
  std::unique_ptr<Base> Create(std::string_view name) const {
    Made made = CreateAs(name, TypeOf<Base>(), std::has_virtual_destructor_v<Base>, nullptr);
    return std::unique_ptr<Base>(static_cast<Base*>(made.as_base));
  }
  // As Create, but failure throws engine::Exception: "Cannot create ->name<-: reason".
  template <class Base>
  std::unique_ptr<Base> CreateOrThrow(std::string_view name) const {
    std::string why;
    Made made = CreateAs(name, TypeOf<Base>(), std::has_virtual_destructor_v<Base>, &why);
    if (!made.as_base) ThrowCreateFailed(name, why);
    return std::unique_ptr<Base>(static_cast<Base*>(made.as_base));
  }
  // As Create, shared. The object is destroyed as the type it was made as, so Base needs no virtual
  // destructor here.
  template <class Base>
  std::shared_ptr<Base> CreateShared(std::string_view name) const {
    Made made = CreateAs(name, TypeOf<Base>(), true, nullptr);
    if (!made.as_base) return nullptr;
    return std::shared_ptr<Base>(static_cast<Base*>(made.as_base),
                                 [object = made.object, del = made.type->delete_object](Base*) { del(object); });
  }

 private:
  TypeRegistry() = default;
  void Add(TypeInfo& info);
  struct Made {
    void* object = nullptr;   // the new object, as its own type
    void* as_base = nullptr;  // its Base part
    const TypeInfo* type = nullptr;
  };
  Made CreateAs(std::string_view name, const TypeInfo& base, bool base_deletes, std::string* why) const;
  [[noreturn]] static void ThrowCreateFailed(std::string_view name, const std::string& why);

  using NameIndex = std::unordered_map<std::string, std::vector<const TypeInfo*>, TextHash, std::equal_to<>>;

  mutable std::shared_mutex index_lock_;  // guards everything below
  std::vector<const TypeInfo*> order_;
  NameIndex by_full_;
  NameIndex by_simple_;
  std::unordered_map<std::type_index, const TypeInfo*> by_id_;
  mutable std::mutex warned_lock_;  // guards warned_
  mutable std::unordered_set<std::string, TextHash, std::equal_to<>> warned_;
};

// Tries the registered constructors of `type` in order, each with the arguments `argument` gives for
// its parameters, and returns the first object made. Empty when none succeeds; each failure's text is
// appended to `failures` (a line each). Nesting (an argument made through constructors in turn) is
// bounded, so a type that needs itself to be built gives up instead of recursing without end.
Value ConstructWithRegistered(const TypeInfo& type, const std::function<Value(const ParamInfo&)>& argument,
                              std::string* failures);

namespace detail {
void CheckParamNames(const TypeInfo& owner, std::string_view method, std::size_t arity, std::size_t names);
[[noreturn]] void ThrowNoSuchMember(const TypeInfo& owner, std::string_view kind, std::string_view name);
[[noreturn]] void ThrowArgumentType(const MethodInfo& method, std::size_t index, const Value& arg);

template <class P>
const P& Argument(const MethodInfo& method, std::span<const Value> args, std::size_t index) {
  const P* p = args[index].TryGet<P>();
  if (p == nullptr) ThrowArgumentType(method, index, args[index]);
  return *p;
}

// The argument for a parameter declared as A: the held object itself for by-value and const& parameters
// (a by-value parameter copies it on the way in), a copy for an rvalue-reference parameter.
template <class A>
decltype(auto) ArgumentFor(const MethodInfo& method, std::span<const Value> args, std::size_t index) {
  using P = std::remove_cvref_t<A>;
  static_assert(!std::is_lvalue_reference_v<A> || std::is_const_v<std::remove_reference_t<A>>,
                "Method: a parameter taken by non-const reference cannot be invoked from a Value");
  if constexpr (std::is_rvalue_reference_v<A>) {
    return P(Argument<P>(method, args, index));
  } else {
    return Argument<P>(method, args, index);
  }
}

// Calls `call(args...)` with each Value converted to its parameter type; wraps the result.
template <class R, class... A, class Call, std::size_t... I>
Value CallWith(const MethodInfo& method, std::span<const Value> args, Call&& call, std::index_sequence<I...>) {
  if constexpr (std::is_void_v<R>) {
    call(ArgumentFor<A>(method, args, I)...);
    return Value();
  } else {
    return Value(call(ArgumentFor<A>(method, args, I)...));
  }
}

template <class T, class R, class... A>
MethodInfo MakeMethod(const TypeInfo& owner, std::string name, std::vector<std::string> names, bool is_static) {
  CheckParamNames(owner, name, sizeof...(A), names.size());
  MethodInfo m;
  m.name = std::move(name);
  m.owner = &owner;
  m.is_static = is_static;
  m.result = &TypeOf<std::remove_cvref_t<R>>;
  TypeFn types[] = {&TypeOf<std::remove_cvref_t<A>>..., nullptr};
  for (std::size_t i = 0; i < sizeof...(A); ++i) m.params.push_back(ParamInfo{std::move(names[i]), types[i], {}});
  return m;
}
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}
  const TypeInfo& Info() const { return info_; }

  // A marker on the type. A marker without data is added once however often it is declared.
  TypeBuilder& Attribute(std::string name, Value data = {}) {
    AddAttribute(info_.attributes, std::move(name), std::move(data));
    return *this;
  }
  // A marker on a field that this class declares.
  TypeBuilder& FieldAttribute(std::string_view field, std::string name, Value data = {}) {
    for (std::size_t i = info_.own_fields_begin; i < info_.fields.size(); ++i) {
      if (info_.fields[i].name == field) {
        AddAttribute(info_.fields[i].attributes, std::move(name), std::move(data));
        return *this;
      }
    }
    detail::ThrowNoSuchMember(info_, "field", field);
  }

  // A property read by `getter` (a const member function, or a callable taking const T&) and written by
  // `setter` (a member function, or a callable taking T& and the value), or read-only with nullptr.
  // Declaring a property again replaces it.
  template <class Getter, class Setter = std::nullptr_t>
  TypeBuilder& Property(std::string name, Getter getter, Setter setter = nullptr) {
    using V = std::remove_cvref_t<std::invoke_result_t<Getter, const T&>>;
    PropertyInfo p;
    p.name = std::move(name);
    p.type = &TypeOf<V>;
    p.owner = &info_;
    p.getter = [getter](const void* object) -> Value {
      return Value(std::invoke(getter, *static_cast<const T*>(object)));
    };
    if constexpr (!std::is_null_pointer_v<Setter>) {
      p.setter = [setter](void* object, const Value& value) {
        detail::CheckValueType(value, TypeOf<V>(), "property");
        std::invoke(setter, *static_cast<T*>(object), value.As<V>());
      };
    }
    Replace(info_.properties, std::move(p));
    return *this;
  }
  TypeBuilder& PropertyAttribute(std::string_view property, std::string name, Value data = {}) {
    for (auto& p : info_.properties) {
      if (p.name == property) {
        AddAttribute(p.attributes, std::move(name), std::move(data));
        return *this;
      }
    }
    detail::ThrowNoSuchMember(info_, "property", property);
  }

  // An instance method with its parameter names. Declaring a method again replaces it.
  template <class C, class R, class... A>
  TypeBuilder& Method(std::string name, R (C::*fn)(A...), std::vector<std::string> params = {}) {
    return AddMethod<R, A...>(std::move(name), std::move(params), false, [fn](void* object, auto&&... a) -> R {
      return (static_cast<T*>(object)->*fn)(std::forward<decltype(a)>(a)...);
    });
  }
  template <class C, class R, class... A>
  TypeBuilder& Method(std::string name, R (C::*fn)(A...) const, std::vector<std::string> params = {}) {
    return AddMethod<R, A...>(std::move(name), std::move(params), false, [fn](void* object, auto&&... a) -> R {
      return (static_cast<const T*>(object)->*fn)(std::forward<decltype(a)>(a)...);
    });
  }
  template <class C, class R, class... A>
  TypeBuilder& Method(std::string name, R (C::*fn)(A...) noexcept, std::vector<std::string> params = {}) {
    return AddMethod<R, A...>(std::move(name), std::move(params), false, [fn](void* object, auto&&... a) -> R {
      return (static_cast<T*>(object)->*fn)(std::forward<decltype(a)>(a)...);
    });
  }
  template <class C, class R, class... A>
  TypeBuilder& Method(std::string name, R (C::*fn)(A...) const noexcept, std::vector<std::string> params = {}) {
    return AddMethod<R, A...>(std::move(name), std::move(params), false, [fn](void* object, auto&&... a) -> R {
      return (static_cast<const T*>(object)->*fn)(std::forward<decltype(a)>(a)...);
    });
  }

  // A static function of the class (any plain function pointer).
  template <class R, class... A>
  TypeBuilder& StaticMethod(std::string name, R (*fn)(A...), std::vector<std::string> params = {}) {
    return AddMethod<R, A...>(std::move(name), std::move(params), true,
                              [fn](void*, auto&&... a) -> R { return fn(std::forward<decltype(a)>(a)...); });
  }
  template <class R, class... A>
  TypeBuilder& StaticMethod(std::string name, R (*fn)(A...) noexcept, std::vector<std::string> params = {}) {
    return AddMethod<R, A...>(std::move(name), std::move(params), true,
                              [fn](void*, auto&&... a) -> R { return fn(std::forward<decltype(a)>(a)...); });
  }

  // A constructor taking A..., with its parameter names; creation by name (ReflectionUtils,
  // ReflectionTool) tries these after the default constructor. Declaring the same parameter list
  // again adds it again.
  template <class... A>
  TypeBuilder& Constructor(std::vector<std::string> params = {}) {
    static_assert(std::is_constructible_v<T, const std::remove_cvref_t<A>&...>, "Constructor: T cannot be built from A...");
    MethodInfo m = detail::MakeMethod<T, T, A...>(info_, std::string(kConstructorName), std::move(params), true);
    m.invoker = [](const MethodInfo& method, void*, std::span<const Value> args) -> Value {
      return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return Value::Make<T>(detail::ArgumentFor<A>(method, args, I)...);
      }(std::index_sequence_for<A...>{});
    };
    info_.constructors.push_back(std::move(m));
    return *this;
  }

  TypeBuilder& MethodAttribute(std::string_view method, std::string name, Value data = {}) {
    for (auto& m : info_.methods) {
      if (m.name == method) {
        AddAttribute(m.attributes, std::move(name), std::move(data));
        return *this;
      }
    }
    detail::ThrowNoSuchMember(info_, "method", method);
  }
  TypeBuilder& ParamAttribute(std::string_view method, std::string_view param, std::string name, Value data = {}) {
    for (auto& m : info_.methods) {
      if (m.name != method) continue;
      for (auto& p : m.params) {
        if (p.name == param) {
          AddAttribute(p.attributes, std::move(name), std::move(data));
          return *this;
        }
      }
    }
    detail::ThrowNoSuchMember(info_, "method parameter", param);
  }

 private:
  static void AddAttribute(Attributes& list, std::string name, Value data) {
    if (data.Empty() && engine::HasAttribute(list, name)) return;
    list.push_back(engine::Attribute{std::move(name), std::move(data)});
  }
  template <class Info>
  static void Replace(std::vector<Info>& list, Info item) {
    for (auto& existing : list) {
      if (existing.name == item.name) {
        existing = std::move(item);
        return;
      }
    }
    list.push_back(std::move(item));
  }

  template <class R, class... A, class Call>
  TypeBuilder& AddMethod(std::string name, std::vector<std::string> params, bool is_static, Call call) {
    MethodInfo m = detail::MakeMethod<T, R, A...>(info_, std::move(name), std::move(params), is_static);
    m.invoker = [call](const MethodInfo& method, void* object, std::span<const Value> args) -> Value {
      return detail::CallWith<R, A...>(
          method, args, [&](auto&&... a) -> R { return call(object, std::forward<decltype(a)>(a)...); },
          std::index_sequence_for<A...>{});
    };
    Replace(info_.methods, std::move(m));
    return *this;
  }

  TypeInfo& info_;
};

template <class T>
TypeBuilder<T> TypeRegistry::Register() {
  TypeInfo& info = detail::MutableTypeOf<T>();
  Add(info);
  return TypeBuilder<T>(info);
}

}  // namespace engine
