#pragma once
// TypeInfo: the run-time description of a type, the stand-in for reflection.
//
// Model: `TypeOf<T>()` hands out one TypeInfo per type, built on first use (thread-safe) and alive for the
// whole process. It is plain data: names, kind, base, fields, enum members, element types, and tables of
// type-erased operations (construct, copy, destroy; list, map, optional and pointer access) that let a
// mapper read and write any described object in place through `void*` addresses.
//
// Where the data comes from:
//  - fields, bases and enum members: the BOOST_DESCRIBE_* declaration next to the type;
//  - properties, methods and marker attributes: TypeRegistry::Register<T>() (engine/reflect/type_registry.h).
//
// Addresses: an entry of a type's `fields` takes the address of an object *of that type* (inherited
// fields included, the upcast is built in). Properties and methods belong to the type that declared them
// (`owner`) and take an address of an owner object; use `Upcast` to get there from a derived object.
//
// Cross-type links (field types, element, key) are function pointers (`field.type()`), resolved when
// called, so a type may refer to itself (a node with a vector of nodes).
//
// Walking an object in place, as a mapper does:
//   void Walk(void* object, const TypeInfo& type) {
//     for (const FieldInfo& f : type.Fields()) {
//       void* at = f.Address(object);
//       const TypeInfo& t = f.type();
//       if (t.kind == TypeKind::Class) Walk(at, t);
//       if (t.kind == TypeKind::List) for (size_t i = 0; i < t.list->size(at); ++i) ... t.list->at(at, i)
//       if (t.kind == TypeKind::Pointer) if (Pointee p = t.pointer->get(at); p.address) Walk(p.address, *p.type);
//     }
//     for (const PropertyInfo* p : type.AllProperties()) ... p->Get(type.Upcast(object, *p->owner))
//   }

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/reflect/type_name.h"
#include "engine/reflect/value.h"

namespace engine {

enum class TypeKind : std::uint8_t {
  Void,      // the result type of a method that returns nothing
  Bool,
  Int,       // every integer width, signed or not (int_size, is_signed); char counts as an integer
  Float,
  Double,
  String,    // std::string (UTF-8)
  Enum,      // enum_members, int_size, is_signed
  Class,     // fields, base, properties, methods
  List,      // std::vector<element>
  Map,       // engine::OrderedMap<key, element> or std::map<key, element>
  Optional,  // std::optional<element>
  Pointer,   // std::shared_ptr<element>; the pointee may be of a derived class
  Object,    // engine::Value: a field of unknown type
  Callback,  // std::function or engine::Multicast: never written by the mappers
  Opaque,    // a type declared opaque (kOpaqueType): copied and stored, never looked into
};

// Declares a type that fields may hold but the mappers do not look into (an engine object handle):
//   template <> inline constexpr bool engine::kOpaqueType<engine::ObjectHandle> = true;
template <class T>
inline constexpr bool kOpaqueType = false;

std::string_view TypeKindName(TypeKind kind);

enum class Access : std::uint8_t { Public, Protected, Private };

// A marker attribute ("NonSerialized", "NoLogin"), optionally carrying data (a described struct).
struct Attribute {
  std::string name;
  Value data;
};
using Attributes = std::vector<Attribute>;
const Attribute* FindAttribute(const Attributes& attributes, std::string_view name);
inline bool HasAttribute(const Attributes& attributes, std::string_view name) {
  return FindAttribute(attributes, name) != nullptr;
}

using TypeFn = const TypeInfo& (*)();

// The name every registered constructor carries.
inline constexpr std::string_view kConstructorName = ".ctor";

struct FieldInfo {
  std::string name;
  TypeFn type = nullptr;            // the field's type: field.type().name
  const TypeInfo* owner = nullptr;  // the class that declares the field
  Access access = Access::Public;
  bool read_only = false;           // a const member: Set refuses it
  void* (*address)(void* object) = nullptr;
  const FieldInfo* declared = nullptr;  // the owner's own entry, which holds the attributes
  Attributes attributes;                // meaningful on the declared entry; use HasAttribute()

  void* Address(void* object) const { return address(object); }
  const void* Address(const void* object) const { return address(const_cast<void*>(object)); }
  // A copy of the field's value (for an Object field: the Value it holds).
  Value Get(const void* object) const;
  // Assigns `value`, which must be of the field's exact type (an Object field takes any Value).
  // Throws engine::Exception naming the field and both types otherwise.
  void Set(void* object, const Value& value) const;
  bool HasAttribute(std::string_view attribute) const;
  const Attribute* FindAttribute(std::string_view attribute) const;
};

struct PropertyInfo {
  std::string name;
  TypeFn type = nullptr;
  const TypeInfo* owner = nullptr;
  std::function<Value(const void* object)> getter;              // empty: write-only
  std::function<void(void* object, const Value& value)> setter;  // empty: read-only
  Attributes attributes;

  bool CanRead() const { return static_cast<bool>(getter); }
  bool CanWrite() const { return static_cast<bool>(setter); }
  // `object` is an owner object. Throws engine::Exception when the property cannot be read or written,
  // or when `value` is not of the property's type.
  Value Get(const void* object) const;
  void Set(void* object, const Value& value) const;
};

struct ParamInfo {
  std::string name;
  TypeFn type = nullptr;
  Attributes attributes;
};

struct MethodInfo {
  std::string name;
  const TypeInfo* owner = nullptr;
  bool is_static = false;
  std::vector<ParamInfo> params;
  TypeFn result = nullptr;  // TypeOf<void> when it returns nothing
  Attributes attributes;
  // Checked call: converts `args` exactly to the parameter types. A wrong count or type, or a missing
  // object for an instance method, throws engine::Exception; what the method throws passes through.
  // `object` is an owner object (ignored for static methods). The result is empty for void.
  Value Invoke(void* object, std::span<const Value> args) const;
  // The call itself, made by the builder; Invoke has checked the count and the object.
  std::function<Value(const MethodInfo& method, void* object, std::span<const Value> args)> invoker;
};

struct EnumMember {
  std::string name;
  std::int64_t value = 0;
};

// Type-erased container access. Addresses are those of the container object.
struct ListOps {
  std::size_t (*size)(const void* list);
  void* (*at)(void* list, std::size_t index);  // null when out of range, and always for vector<bool>
  void (*resize)(void* list, std::size_t size);
  void (*clear)(void* list);
  void* (*append)(void* list);                 // appends a default element; null for vector<bool>
  Value (*get)(const void* list, std::size_t index);  // throws when out of range
  void (*set)(void* list, std::size_t index, const Value& value);
};

struct MapOps {
  std::size_t (*size)(const void* map);
  // Calls `visit(key, value)` for every entry in the container's own order.
  void (*for_each)(void* map, const std::function<void(const void* key, void* value)>& visit);
  void* (*find)(void* map, const void* key);            // the value's address or null
  void* (*find_or_insert)(void* map, const void* key);  // inserts a default value when new
  bool (*erase)(void* map, const void* key);
  void (*clear)(void* map);
};

struct OptionalOps {
  bool (*has)(const void* optional);
  void* (*value)(void* optional);    // null when empty
  void* (*emplace)(void* optional);  // a default value; returns its address
  void (*reset)(void* optional);
};

struct Pointee {
  void* address = nullptr;          // the most derived object
  const TypeInfo* type = nullptr;   // its dynamic type when registered, else the declared pointee type
};

struct PointerOps {
  Pointee (*get)(const void* pointer);
  // Points the pointer at a new default object of `type`, which must be creatable and IsA the
  // pointee type (engine::Exception otherwise). Returns the new object's address.
  void* (*reset_to)(void* pointer, const TypeInfo& type);
  void (*reset)(void* pointer);
  // As reset_to, the new object a copy of the `type` object at `from` (engine::Exception when `type`
  // cannot be copied). Returns the new object's address.
  void* (*reset_to_copy)(void* pointer, const TypeInfo& type, const void* from);
};

struct BaseLink {
  const TypeInfo* type = nullptr;
  void* (*upcast)(void* object) = nullptr;  // from the derived object to this base part
  std::size_t fields_begin = 0;             // where this base's fields start in the derived list
};

struct TypeInfo {
  TypeInfo() = default;
  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;

  std::string name;       // simple: "HomeStatus"
  std::string full_name;  // namespace-qualified: "game::HomeStatus"
  TypeKind kind = TypeKind::Void;
  const std::type_info* id = nullptr;
  std::size_t size = 0;
  std::size_t align = 0;
  std::uint8_t int_size = 0;  // Int and Enum: bytes of the (underlying) integer
  bool is_signed = false;
  bool is_abstract = false;
  bool is_polymorphic = false;
  bool nothrow_move = false;  // small types that move without throwing live inside a Value
  bool trivially_destructible = false;

  // Class bases, the public ones named in the description, in declaration order. `base` is the first:
  // the chain that single-inheritance code walks ("has a base class", derived-first order). Further
  // bases (interfaces) count for IsA, Upcast, the field list and member lookup.
  const TypeInfo* base = nullptr;
  void* (*upcast)(void* object) = nullptr;  // to `base`
  std::vector<BaseLink> bases;

  std::vector<FieldInfo> fields;  // all fields: each base's list in base order, then this class's own
  std::size_t own_fields_begin = 0;
  std::vector<PropertyInfo> properties;  // declared on this type, in registration order
  std::vector<MethodInfo> methods;       // declared on this type, in registration order
  // Constructors with parameters, in registration order (the default constructor is `construct`): each
  // a static method named kConstructorName whose result is a new object of this type.
  std::vector<MethodInfo> constructors;
  Attributes attributes;
  std::vector<EnumMember> enum_members;  // declaration order

  TypeFn element = nullptr;  // List element, Map value, Optional value, Pointer pointee
  TypeFn key = nullptr;      // Map key
  const ListOps* list = nullptr;
  const MapOps* map = nullptr;
  const OptionalOps* optional = nullptr;
  const PointerOps* pointer = nullptr;

  // Object lifetime; a null entry means the type cannot do it. The heap forms pair with `delete_object`.
  void (*construct)(void* at) = nullptr;
  void (*copy_construct)(void* at, const void* from) = nullptr;
  void (*move_construct)(void* at, void* from) = nullptr;
  void (*destroy)(void* at) = nullptr;
  void (*copy_assign)(void* to, const void* from) = nullptr;
  void (*move_assign)(void* to, void* from) = nullptr;
  void* (*new_default)() = nullptr;
  void* (*new_copy)(const void* from) = nullptr;
  void (*delete_object)(void* object) = nullptr;

  bool IsA(const TypeInfo& other) const;  // this type, or derived from `other` through any base
  // The address of the `to` part of the object of this type at `object`; null when this type is not a
  // `to` (or `object` is null).
  void* Upcast(void* object, const TypeInfo& to) const;
  bool Creatable() const { return new_default != nullptr; }

  std::span<const FieldInfo> Fields() const { return fields; }
  std::span<const FieldInfo> OwnFields() const { return std::span(fields).subspan(own_fields_begin); }
  // Fields with the most derived class first, then each base's fields (derived first) in base order.
  std::vector<const FieldInfo*> FieldsDerivedFirst() const;
  const FieldInfo* FindField(std::string_view field_name) const;

  // Properties of this class and its bases, bases first; each takes an address of its owner.
  std::vector<const PropertyInfo*> AllProperties() const;
  // This class first, then its bases in order (depth first); the first of that name.
  const PropertyInfo* FindProperty(std::string_view property_name) const;
  const MethodInfo* FindMethod(std::string_view method_name) const;

  bool HasAttribute(std::string_view attribute) const { return engine::HasAttribute(attributes, attribute); }
  const Attribute* FindAttribute(std::string_view attribute) const {
    return engine::FindAttribute(attributes, attribute);
  }

  const EnumMember* FindEnumMember(std::string_view member_name) const;
  const EnumMember* FindEnumMember(std::int64_t value) const;

  // Whether an object of this type counts as set: empty optionals, null pointers, empty Values, callbacks,
  // opaque handles and void do not; everything else does.
  bool HoldsValue(const void* object) const;

  // Int, Enum and Bool objects as 64-bit integers (unsigned types keep their bit pattern).
  std::int64_t ReadInteger(const void* object) const;
  void WriteInteger(void* object, std::int64_t value) const;
};

namespace detail {
// The registered type of exactly this typeid, or null (used to find a pointee's dynamic type).
const TypeInfo* FindRegisteredType(const std::type_info& id);
}  // namespace detail

// Value's small inline members that need a complete TypeInfo (value.h includes this header).
namespace detail {
// Whether a Value keeps an object of `type` inline; the same rule as kFitsInValue<T>.
inline bool FitsInValue(const TypeInfo& type) noexcept {
  return type.size <= kValueInlineSize && type.align <= kValueInlineAlign && type.nothrow_move;
}
}  // namespace detail

inline bool Value::IsInline() const noexcept { return detail::FitsInValue(*type_); }

inline void* Value::Data() noexcept {
  if (type_ == nullptr) return nullptr;
  return IsInline() ? static_cast<void*>(inline_) : heap_;
}
inline const void* Value::Data() const noexcept { return const_cast<Value*>(this)->Data(); }

inline void Value::Destroy() noexcept {
  if (IsInline()) {
    if (!type_->trivially_destructible) type_->destroy(inline_);
  } else {
    type_->delete_object(heap_);
  }
  type_ = nullptr;
}

inline void Value::MoveFrom(Value& other) noexcept {
  if (other.type_ == nullptr) return;
  if (other.IsInline()) {
    other.type_->move_construct(inline_, other.inline_);
    type_ = other.type_;
    other.Destroy();
  } else {
    heap_ = other.heap_;
    type_ = other.type_;
    other.type_ = nullptr;
  }
}

inline Value::Value(Value&& other) noexcept { MoveFrom(other); }

inline Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    Reset();
    MoveFrom(other);
  }
  return *this;
}

}  // namespace engine

#include "engine/reflect/type_of.h"
