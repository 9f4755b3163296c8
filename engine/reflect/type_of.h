/*
 * Builds the TypeInfo of a C++ type on the first TypeOf<T>() call and returns the same object from
 * then on. BuildTypeInfo sets the names, FillKind picks one branch from the static type and
 * installs the kind's links and operation tables, and FillLifetime adds the object operations. The
 * tables consist of captureless lambdas that cast void* back to the type they were instantiated
 * for, so an address must be paired with the TypeInfo it belongs to. Element, key and field types
 * are stored as functions and not called while building, but the bases of a class are built at
 * once because their field lists are needed.
 */
#pragma once
// TypeOf<T>(): how a TypeInfo is built from a C++ type. Included by engine/reflect/type_info.h.
//
// Supported: bool; every integer type; float; double; std::string; enums (members from
// BOOST_DESCRIBE_ENUM when described); classes (fields and bases from BOOST_DESCRIBE_CLASS /
// BOOST_DESCRIBE_STRUCT; an undescribed class is a class without fields); std::vector; engine::OrderedMap;
// std::map; std::optional; std::shared_ptr; engine::Value; std::function and engine::Multicast (as
// Callback); types declared kOpaqueType (as Opaque). Anything else (raw pointers, arrays, long double)
// is a compile error.
//
// Bases: the public bases named in the description. The first is `base`, the chain that single-inheritance
// code walks; further bases (interfaces, mix-ins) count for IsA, Upcast and the field list.

#include <boost/describe/bases.hpp>
#include <boost/describe/enumerators.hpp>
#include <boost/describe/members.hpp>
#include <boost/describe/modifiers.hpp>
#include <boost/mp11/algorithm.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/multicast.h"
#include "engine/reflect/ordered_map.h"
#include "engine/reflect/type_info.h"

namespace engine {

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};
template <class T>
struct IsMap : std::false_type {};
template <class K, class V, class C, class A>
struct IsMap<std::map<K, V, C, A>> : std::true_type {};
// The extra template arguments are left open, so a map with a custom comparator or hash is still a
// Map. FullNameOf is stricter and shortens the name only when those arguments are the defaults.
template <class K, class V, class H, class E>
struct IsMap<OrderedMap<K, V, H, E>> : std::true_type {};
template <class T>
struct IsOptional : std::false_type {};
template <class E>
struct IsOptional<std::optional<E>> : std::true_type {};
template <class T>
struct IsSharedPtr : std::false_type {};
template <class E>
struct IsSharedPtr<std::shared_ptr<E>> : std::true_type {};
template <class T>
struct IsCallback : std::false_type {};
template <class S>
struct IsCallback<std::function<S>> : std::true_type {};
template <class... A>
struct IsCallback<Multicast<A...>> : std::true_type {};

// Depends on a template parameter so that the static_assert in FillKind fires only when its last
// branch is instantiated for a real type. A plain false there could be rejected even if no
// unsupported type was used.
template <class>
inline constexpr bool kUnsupported = false;

[[noreturn]] void ThrowListIndex(std::size_t index, std::size_t size);
[[noreturn]] void ThrowPointerTarget(const TypeInfo& pointer, const TypeInfo& target, const char* why);
void CheckValueType(const Value& value, const TypeInfo& wanted, std::string_view what);

// --- lifetime operations ---------------------------------------------------------------------------
template <class T>
void FillLifetime(TypeInfo& info) {
  info.size = sizeof(T);
  info.align = alignof(T);
  // Value reads this together with size and align to choose between inline and heap storage. A
  // type whose move may throw goes to the heap, because Value's own move operations are noexcept
  // and then just hand over the pointer.
  info.nothrow_move = std::is_nothrow_move_constructible_v<T>;
  info.trivially_destructible = std::is_trivially_destructible_v<T>;
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    // The parentheses value-initialize, so a new int is 0 rather than indeterminate. The global
    // placement form is used even if T declares its own operator new.
    info.construct = [](void* at) { ::new (at) T(); };
    info.new_default = []() -> void* { return new T(); };
  }
  if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>) {
    info.copy_construct = [](void* at, const void* from) { ::new (at) T(*static_cast<const T*>(from)); };
    info.new_copy = [](const void* from) -> void* { return new T(*static_cast<const T*>(from)); };
  }
  // The trait also holds for a type that declares a copy constructor and no move constructor;
  // move_construct then copies and leaves the source as it was.
  if constexpr (std::is_move_constructible_v<T> && !std::is_abstract_v<T>) {
    info.move_construct = [](void* at, void* from) { ::new (at) T(std::move(*static_cast<T*>(from))); };
  }
  // Assignment works on an object that already exists, so abstract classes are not excluded here
  // as they are for construction. A class with a const member normally has no assignment operator
  // and keeps a null entry.
  if constexpr (std::is_copy_assignable_v<T>) {
    info.copy_assign = [](void* to, const void* from) { *static_cast<T*>(to) = *static_cast<const T*>(from); };
  }
  if constexpr (std::is_move_assignable_v<T>) {
    info.move_assign = [](void* to, void* from) { *static_cast<T*>(to) = std::move(*static_cast<T*>(from)); };
  }
  if constexpr (std::is_destructible_v<T> && !std::is_abstract_v<T>) {
    info.destroy = [](void* at) { static_cast<T*>(at)->~T(); };
    info.delete_object = [](void* object) {
      if constexpr (std::is_polymorphic_v<T> && !std::has_virtual_destructor_v<T>) {
        // The object is exactly a T (made by new_default or new_copy), so no virtual destructor is needed;
        // spelled out to keep the compiler's delete-through-base warning for real mistakes.
        static_cast<T*>(object)->~T();
        // Memory from an aligned operator new must go back through the aligned operator delete.
        // With a default new alignment of 16, a type aligned to 64 takes this branch and one
        // aligned to 8 takes the other.
        if constexpr (alignof(T) > __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
          ::operator delete(object, std::align_val_t(alignof(T)));
        } else {
          ::operator delete(object);
        }
      } else {
        delete static_cast<T*>(object);
      }
    };
  }
}

// --- classes -----------------------------------------------------------------------------------------
template <class Self, auto Member>
void* FieldAddress(void* object) {
  // addressof gives the real address even if the member type overloads operator&. The detour
  // through const volatile void* accepts qualified members, and the const_cast then drops the
  // qualifiers; FieldInfo::read_only is what records that a member is const.
  return const_cast<void*>(static_cast<const volatile void*>(std::addressof(static_cast<Self*>(object)->*Member)));
}

// The void* must first become the exact derived type, since only then can the compiler apply the
// base's offset. If Base sits 16 bytes into Derived, 0x1000 becomes 0x1010; passing the address
// through unchanged would be right only for a base at offset 0. Null stays null.
template <class Derived, class Base>
void* UpcastTo(void* object) {
  return static_cast<Base*>(static_cast<Derived*>(object));
}

// The public bases of C as described, in declaration order (an empty list when undescribed).
template <class C>
struct PublicBases {
  using type = boost::mp11::mp_list<>;
};
template <class C>
  requires(boost::describe::has_describe_bases<C>::value)
struct PublicBases<C> {
  using type = boost::describe::describe_bases<C, boost::describe::mod_public>;
};

// Private is tested first, then protected; a descriptor with neither bit counts as public.
constexpr Access AccessOf(unsigned modifiers) {
  if (modifiers & boost::describe::mod_private) return Access::Private;
  if (modifiers & boost::describe::mod_protected) return Access::Protected;
  return Access::Public;
}

// Appends the fields of C (those of its bases first, in base order) to `info`, the TypeInfo of Self,
// addressed from a Self. Each base contributes its own whole list, in the order that base has it.
template <class Self, class C>
void AddFields(TypeInfo& info) {
  // Recursion comes before C's own members, so with D derived from B and B from A the order is A,
  // B, D. Self stays D throughout, which makes the stored address functions take a D even for a
  // field of A.
  boost::mp11::mp_for_each<typename PublicBases<C>::type>([&](auto b) {
    AddFields<Self, typename decltype(b)::type>(info);
  });
  if constexpr (boost::describe::has_describe_members<C>::value) {
    const TypeInfo* owner = nullptr;
    // For the class being built, owner stays null and &info is used below: calling TypeOf<Self>()
    // here would re-enter the initialization of its own static. For a base the call is fine, as
    // FillClass has already completed its TypeInfo.
    if constexpr (!std::is_same_v<C, Self>) owner = &TypeOf<C>();
    std::size_t index = 0;
    boost::mp11::mp_for_each<boost::describe::describe_members<C, boost::describe::mod_any_access>>([&](auto d) {
      using D = decltype(d);
      using Declared = std::remove_reference_t<decltype(std::declval<C&>().*D::pointer)>;
      using M = std::remove_cv_t<Declared>;
      FieldInfo field;
      field.name = D::name;
      // M has lost const and volatile because MutableTypeOf refuses qualified types; the const is
      // kept in read_only.
      field.type = &TypeOf<M>;
      field.owner = owner ? owner : &info;
      field.access = AccessOf(D::modifiers);
      field.read_only = std::is_const_v<Declared>;
      field.address = &FieldAddress<Self, D::pointer>;
      // Both TypeInfos walk the same member list of C in the same order, so the index finds the
      // matching entry. This pointer goes into the base's vector, so that vector must not grow or
      // be reordered once a derived type has been built.
      if (owner) field.declared = &owner->fields[owner->own_fields_begin + index];
      info.fields.push_back(std::move(field));
      ++index;
    });
  }
}

template <class T>
void FillClass(TypeInfo& info) {
  info.kind = TypeKind::Class;
  info.is_abstract = std::is_abstract_v<T>;
  info.is_polymorphic = std::is_polymorphic_v<T>;
  // Running total of base fields. With bases of 2 and 3 fields, fields_begin is 0 and 2, and the
  // class's own fields start at 5. The totals agree with AddFields because it appends the bases in
  // this same order.
  std::size_t inherited = 0;
  boost::mp11::mp_for_each<typename PublicBases<T>::type>([&](auto b) {
    using B = typename decltype(b)::type;
    const TypeInfo& base = TypeOf<B>();
    info.bases.push_back(BaseLink{&base, &UpcastTo<T, B>, inherited});
    inherited += base.fields.size();
  });
  if (!info.bases.empty()) {
    info.base = info.bases.front().type;
    info.upcast = info.bases.front().upcast;
  }
  info.own_fields_begin = inherited;
  AddFields<T, T>(info);
  // Own entries point at themselves. This has to wait until the list is complete, since each
  // push_back may reallocate the vector and leave earlier element addresses dangling.
  for (std::size_t i = info.own_fields_begin; i < info.fields.size(); ++i) info.fields[i].declared = &info.fields[i];
}

// --- enums -------------------------------------------------------------------------------------------
template <class E>
void FillEnum(TypeInfo& info) {
  using U = std::underlying_type_t<E>;
  // Size and signedness come from the underlying type, so an undescribed enum can still be read
  // and written as an integer; it just has no named members.
  info.kind = TypeKind::Enum;
  info.int_size = sizeof(U);
  info.is_signed = std::is_signed_v<U>;
  if constexpr (boost::describe::has_describe_enumerators<E>::value) {
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<E>>([&](auto d) {
      // Going through U applies the underlying type's signedness: 200 in a uint8_t stays 200,
      // while a uint64_t with its top bit set becomes negative with the same bits.
      info.enum_members.push_back(EnumMember{d.name, static_cast<std::int64_t>(static_cast<U>(d.value))});
    });
  }
}

// --- containers --------------------------------------------------------------------------------------
template <class L>
const ListOps* ListOpsOf() {
  using E = typename L::value_type;
  constexpr bool kAddressable = !std::is_same_v<E, bool>;  // vector<bool> has no element addresses
  // One table per list type with static lifetime, so TypeInfo can keep the bare pointer. The
  // entries are positional and must follow the member order of ListOps.
  static constexpr ListOps ops{
      [](const void* l) { return static_cast<const L*>(l)->size(); },
      [](void* l, std::size_t i) -> void* {
        if constexpr (kAddressable) {
          auto& list = *static_cast<L*>(l);
          return i < list.size() ? static_cast<void*>(&list[i]) : nullptr;
        } else {
          return nullptr;
        }
      },
      [](void* l, std::size_t n) { static_cast<L*>(l)->resize(n); },
      [](void* l) { static_cast<L*>(l)->clear(); },
      [](void* l) -> void* {
        auto& list = *static_cast<L*>(l);
        // Adds a value-initialized element, 0 for a number. The vector may reallocate here, so
        // element addresses obtained earlier must be fetched again, and the one returned is good
        // only until the next growth.
        list.emplace_back();
        if constexpr (kAddressable) {
          return &list.back();
        } else {
          return nullptr;
        }
      },
      [](const void* l, std::size_t i) -> Value {
        const auto& list = *static_cast<const L*>(l);
        // With 3 elements, index 3 throws here, whereas the at entry answers null for it.
        if (i >= list.size()) ThrowListIndex(i, list.size());
        return Value(static_cast<E>(list[i]));
      },
      [](void* l, std::size_t i, const Value& v) {
        auto& list = *static_cast<L*>(l);
        // The index is checked before the value is looked at, so an out-of-range call leaves the
        // list unchanged.
        if (i >= list.size()) ThrowListIndex(i, list.size());
        CheckValueType(v, TypeOf<E>(), "list element");
        list[i] = v.As<E>();
      },
  };
  return &ops;
}

template <class M>
const MapOps* MapOpsOf() {
  using K = typename M::key_type;
  // Positional like ListOps, but find and find_or_insert have the same signature, so swapping them
  // would still compile. The first leaves the map alone when the key is absent; the second goes
  // through operator[] and adds an entry.
  static constexpr MapOps ops{
      [](const void* m) { return static_cast<const M*>(m)->size(); },
      [](void* m, const std::function<void(const void*, void*)>& visit) {
        // The visitor gets the addresses of the stored entry, so it can change the value in place.
        // It must not erase the current entry of a std::map, as the loop still needs that iterator
        // to advance.
        for (auto& [k, v] : *static_cast<M*>(m)) visit(&k, &v);
      },
      [](void* m, const void* key) -> void* {
        auto& map = *static_cast<M*>(m);
        auto it = map.find(*static_cast<const K*>(key));
        return it == map.end() ? nullptr : &it->second;
      },
      [](void* m, const void* key) -> void* { return &(*static_cast<M*>(m))[*static_cast<const K*>(key)]; },
      [](void* m, const void* key) { return static_cast<M*>(m)->erase(*static_cast<const K*>(key)) != 0; },
      [](void* m) { static_cast<M*>(m)->clear(); },
  };
  return &ops;
}

template <class O>
const OptionalOps* OptionalOpsOf() {
  // The value and emplace entries share a signature, so their order is not checked by the
  // compiler. emplace destroys a present value first: an optional int holding 7 ends up holding 0.
  static constexpr OptionalOps ops{
      [](const void* o) { return static_cast<const O*>(o)->has_value(); },
      [](void* o) -> void* {
        auto& opt = *static_cast<O*>(o);
        return opt ? &*opt : nullptr;
      },
      [](void* o) -> void* { return &static_cast<O*>(o)->emplace(); },
      [](void* o) { static_cast<O*>(o)->reset(); },
  };
  return &ops;
}

template <class P>
const PointerOps* PointerOpsOf() {
  using E = typename P::element_type;
  static constexpr PointerOps ops{
      [](const void* p) -> Pointee {
        const E* raw = static_cast<const P*>(p)->get();
        if (raw == nullptr) return {};
        if constexpr (std::is_polymorphic_v<E>) {
          const TypeInfo* dynamic = FindRegisteredType(typeid(*raw));
          // The address and type must belong together. If E lies 16 bytes into the real object,
          // raw is 0x1010 and the cast to void* yields 0x1000, the start that the dynamic type's
          // operations expect. An unregistered type, or one whose description does not lead to E,
          // falls through and is presented as a plain E at raw.
          if (dynamic && dynamic->IsA(TypeOf<E>())) return {const_cast<void*>(dynamic_cast<const void*>(raw)), dynamic};
        }
        return {const_cast<E*>(raw), &TypeOf<E>()};
      },
      [](void* p, const TypeInfo& type) -> void* {
        const TypeInfo& declared = TypeOf<E>();
        // Both checks run before anything is created, so a refused type leaves the pointer and its
        // current object as they were.
        if (!type.IsA(declared)) ThrowPointerTarget(TypeOf<P>(), type, "is not derived from the pointee type");
        if (!type.Creatable()) ThrowPointerTarget(TypeOf<P>(), type, "cannot be default-constructed");
        void* object = type.new_default();
        // typed is the E part that the shared_ptr exposes and may differ from object. The deleter
        // and the caller get object, because delete_object and the other operations of type need
        // the address of the whole.
        auto* typed = static_cast<E*>(type.Upcast(object, declared));
        // The deleter frees the object as the type it was made as, so no virtual destructor is needed.
        *static_cast<P*>(p) = P(typed, [object, del = type.delete_object](E*) { del(object); });
        return object;
      },
      [](void* p) { static_cast<P*>(p)->reset(); },
      [](void* p, const TypeInfo& type, const void* from) -> void* {
        const TypeInfo& declared = TypeOf<E>();
        if (!type.IsA(declared)) ThrowPointerTarget(TypeOf<P>(), type, "is not derived from the pointee type");
        if (!type.new_copy) ThrowPointerTarget(TypeOf<P>(), type, "cannot be copied");
        // The copy is made before the assignment below releases the old pointee, so from may lie
        // inside the object this pointer currently owns. It must be the address of a whole object
        // of type, such as the pair that get returns.
        void* object = type.new_copy(from);
        auto* typed = static_cast<E*>(type.Upcast(object, declared));
        *static_cast<P*>(p) = P(typed, [object, del = type.delete_object](E*) { del(object); });
        return object;
      },
  };
  return &ops;
}

template <class T>
void FillKind(TypeInfo& info) {
  // The first match wins, so the order matters. Opaque comes before the other value types, letting
  // a kOpaqueType declaration override what the type would otherwise be; bool precedes the
  // integers, being integral itself; and strings, Values and containers precede the general class
  // branch, since they are classes too.
  if constexpr (std::is_void_v<T>) {
    info.kind = TypeKind::Void;
  } else if constexpr (kOpaqueType<T>) {
    info.kind = TypeKind::Opaque;
  } else if constexpr (std::is_same_v<T, bool>) {
    info.kind = TypeKind::Bool;
    info.int_size = 1;
  } else if constexpr (std::is_integral_v<T>) {
    info.kind = TypeKind::Int;
    info.int_size = sizeof(T);
    info.is_signed = std::is_signed_v<T>;
  } else if constexpr (std::is_same_v<T, float>) {
    info.kind = TypeKind::Float;
  } else if constexpr (std::is_same_v<T, double>) {
    info.kind = TypeKind::Double;
  } else if constexpr (std::is_same_v<T, std::string>) {
    info.kind = TypeKind::String;
    info.name = "string";
  } else if constexpr (std::is_same_v<T, Value>) {
    info.kind = TypeKind::Object;
  } else if constexpr (std::is_enum_v<T>) {
    FillEnum<T>(info);
  } else if constexpr (IsVector<T>::value) {
    info.kind = TypeKind::List;
    info.element = &TypeOf<typename T::value_type>;
    info.list = ListOpsOf<T>();
  } else if constexpr (IsMap<T>::value) {
    info.kind = TypeKind::Map;
    info.key = &TypeOf<typename T::key_type>;
    info.element = &TypeOf<typename T::mapped_type>;
    info.map = MapOpsOf<T>();
  } else if constexpr (IsOptional<T>::value) {
    info.kind = TypeKind::Optional;
    info.element = &TypeOf<typename T::value_type>;
    info.optional = OptionalOpsOf<T>();
  } else if constexpr (IsSharedPtr<T>::value) {
    // The operations hand the pointee out as a writable void*, which would silently drop the const
    // of a const element type.
    static_assert(std::is_class_v<typename T::element_type> && !std::is_const_v<typename T::element_type>,
                  "TypeOf: shared_ptr of a (non-const) class only");
    info.kind = TypeKind::Pointer;
    info.element = &TypeOf<typename T::element_type>;
    info.pointer = PointerOpsOf<T>();
  } else if constexpr (IsCallback<T>::value) {
    info.kind = TypeKind::Callback;

  } else if constexpr (std::is_class_v<T> && !std::is_union_v<T>) {
    FillClass<T>(info);
  } else {
    static_assert(kUnsupported<T>,
                  "TypeOf: this type cannot be described (raw pointers, arrays and long double are not "
                  "supported): leave the member out of its BOOST_DESCRIBE list or declare it kOpaqueType");
  }
}

// Readable full names for the containers ("std::vector<game::Node>"); other types keep the demangled
// typeid text. Built from the types alone, so naming never touches another TypeInfo.
template <class T>
std::string FullNameOf() {
  if constexpr (std::is_same_v<T, std::string>) {
    return "std::string";
  } else if constexpr (std::is_same_v<T, Value>) {
    return "engine::Value";
  } else if constexpr (IsVector<T>::value) {
    // Names nest by recursion: a vector of optional ints becomes
    // "std::vector<std::optional<int>>".
    return "std::vector<" + FullNameOf<typename T::value_type>() + ">";
  } else if constexpr (IsOptional<T>::value) {
    return "std::optional<" + FullNameOf<typename T::value_type>() + ">";
  } else if constexpr (IsSharedPtr<T>::value) {
    return "std::shared_ptr<" + FullNameOf<typename T::element_type>() + ">";
  } else if constexpr (IsMap<T>::value) {
    using K = typename T::key_type;
    using V = typename T::mapped_type;
    const bool ordered = std::is_same_v<T, OrderedMap<K, V>>;
    const bool sorted = std::is_same_v<T, std::map<K, V>>;
    // A map with a non-default comparator, hash or allocator keeps its full demangled text. The
    // short form would give it the same name as the ordinary map of the same key and value,
    // although the two are different types.
    if (!ordered && !sorted) return DemangledName(typeid(T));
    return std::string(ordered ? "engine::OrderedMap<" : "std::map<") + FullNameOf<K>() + ", " + FullNameOf<V>() + ">";
  } else {
    return DemangledName(typeid(T));
  }
}

template <class T>
TypeInfo* BuildTypeInfo() {
  auto* info = new TypeInfo();
  info->id = &typeid(T);
  info->full_name = FullNameOf<T>();
  FillKind<T>(*info);
  // Runs after FillKind so that a name set there is kept. Otherwise "std::vector<game::Node>"
  // gives "vector<game::Node>".
  if (info->name.empty()) info->name = std::string(SimpleNameOf(info->full_name));
  // void has no size and no objects, so its size stays 0 and its lifetime entries stay null.
  // Opaque types do pass through here, which is how they can be copied and stored.
  if constexpr (!std::is_void_v<T>) FillLifetime<T>(*info);
  return info;
}

// The one TypeInfo of T, writable: only the registry's builder changes it, at start-up. It is never
// destroyed: descriptors point at each other (field types, attribute data) until the process ends, and
// static destruction order would otherwise free one before the last user.
template <class T>
TypeInfo& MutableTypeOf() {
  // Without this, const T and T would each get a TypeInfo of their own, and comparisons by address
  // would treat them as different types.
  static_assert(std::is_same_v<T, std::remove_cv_t<T>> && !std::is_reference_v<T>, "TypeOf: a plain type");
  // The language runs this initializer once, with other threads waiting for it. Asking for the
  // same T again while it is still being built is undefined, so code reached from BuildTypeInfo
  // may store &TypeOf<T> but must not call it for the type under construction.
  static TypeInfo* const info = BuildTypeInfo<T>();
  return *info;
}

}  // namespace detail

// A read-only view of the object that MutableTypeOf returns, so properties or attributes
// registered later show up through references taken earlier.
template <class T>
const TypeInfo& TypeOf() {
  return detail::MutableTypeOf<T>();
}

}  // namespace engine
