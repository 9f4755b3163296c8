/*
 * Carries out reflection at run time: field and property access, method calls, casts to bases and
 * member lookup. A type's field list holds inherited fields before its own, so one flat search
 * finds them, while properties and methods stay with the class that declares them and are found by
 * walking the hierarchy. Types are compared by address, so each type must have exactly one
 * TypeInfo. Refused access is reported by throwing an Exception that names the owner and the
 * member.
 */
#include "engine/reflect/type_info.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/base/log.h"
#include "engine/reflect/type_registry.h"

namespace engine {

std::string_view TypeKindName(TypeKind kind) {
  switch (kind) {
    case TypeKind::Void: return "Void";
    case TypeKind::Bool: return "Bool";
    case TypeKind::Int: return "Int";
    case TypeKind::Float: return "Float";
    case TypeKind::Double: return "Double";
    case TypeKind::String: return "String";
    case TypeKind::Enum: return "Enum";
    case TypeKind::Class: return "Class";
    case TypeKind::List: return "List";
    case TypeKind::Map: return "Map";
    case TypeKind::Optional: return "Optional";
    case TypeKind::Pointer: return "Pointer";
    case TypeKind::Object: return "Object";
    case TypeKind::Callback: return "Callback";
    case TypeKind::Opaque: return "Opaque";
  }
  // Reached only when the value matches no enumerator, for example after a cast from an arbitrary
  // integer.
  return "?";
}

// The first match wins. The result points into the given container, so it is valid only while that
// container lives unchanged.
const Attribute* FindAttribute(const Attributes& attributes, std::string_view name) {
  for (const auto& a : attributes) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

namespace detail {

void ThrowListIndex(std::size_t index, std::size_t size) {
  throw Exception("List index ->" + std::to_string(index) + "<- is out of range (size " + std::to_string(size) + ")");
}

void ThrowPointerTarget(const TypeInfo& pointer, const TypeInfo& target, const char* why) {
  // `why` continues the sentence after "it", so callers pass a verb phrase.
  throw Exception("Cannot point ->" + pointer.full_name + "<- at a new ->" + target.full_name + "<-: it " + why);
}

void CheckValueType(const Value& value, const TypeInfo& wanted, std::string_view what) {
  // An Object target takes any value, even an empty one. Everything else needs the identical type;
  // a derived class does not pass here, unlike in MethodInfo::Invoke.
  if (wanted.kind == TypeKind::Object || value.Type() == &wanted) return;
  throw Exception("The " + std::string(what) + " is ->" + wanted.full_name + "<-, the value is ->" +
                  std::string(value.TypeName()) + "<-");
}

}  // namespace detail

// --- fields ------------------------------------------------------------------------------------------

Value FieldInfo::Get(const void* object) const { return Value::CopyOf(type(), Address(object)); }

void FieldInfo::Set(void* object, const Value& value) const {
  const TypeInfo& t = type();
  const std::string where = owner->full_name + "::" + name;
  if (read_only) throw Exception("Field ->" + where + "<- is read-only");
  // An Object field is itself a Value, so the incoming one is stored whole, whatever type it
  // holds.
  if (t.kind == TypeKind::Object) {
    *static_cast<Value*>(Address(object)) = value;
    return;
  }
  // No conversion takes place: an Int value for a Double field throws. The copy below works on raw
  // addresses and depends on both sides having this same type.
  if (value.Type() != &t) {
    throw Exception("Field ->" + where + "<- is ->" + t.full_name + "<-, the value is ->" +
                    std::string(value.TypeName()) + "<-");
  }
  if (!t.copy_assign) throw Exception("Field ->" + where + "<- cannot be assigned");
  t.copy_assign(Address(object), value.Data());
}

bool FieldInfo::HasAttribute(std::string_view attribute) const { return FindAttribute(attribute) != nullptr; }

const Attribute* FieldInfo::FindAttribute(std::string_view attribute) const {
  // An entry with `declared` set takes its attributes from the field that points to, not from its
  // own list.
  return engine::FindAttribute((declared ? declared : this)->attributes, attribute);
}

// --- properties --------------------------------------------------------------------------------------

Value PropertyInfo::Get(const void* object) const {
  if (!getter) throw Exception("Property ->" + owner->full_name + "::" + name + "<- cannot be read");
  return getter(object);
}

void PropertyInfo::Set(void* object, const Value& value) const {
  // A missing setter marks a read-only property. The type of the value is not checked here; it
  // goes to the setter as it is.
  if (!setter) throw Exception("Property ->" + owner->full_name + "::" + name + "<- cannot be written");
  setter(object, value);
}

// --- methods -----------------------------------------------------------------------------------------

Value MethodInfo::Invoke(void* object, std::span<const Value> args) const {
  const std::string where = owner->full_name + "::" + name;
  // The count must match exactly, as no defaults are filled in. The loop below also relies on it
  // when it indexes params by argument.
  if (args.size() != params.size()) {
    throw Exception("Method ->" + where + "<- takes " + std::to_string(params.size()) + " argument(s), got " +
                    std::to_string(args.size()));
  }
  if (!is_static && object == nullptr) throw Exception("Method ->" + where + "<- needs an object");
  // Checked here in order, so the first wrong argument is the one reported.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const TypeInfo& wanted = params[i].type();
    if (wanted.kind == TypeKind::Object) continue;
    // An object of a derived class is accepted for a base parameter. Emptiness is tested first
    // because an empty value has no type to ask.
    if (args[i].Empty() || !args[i].Type()->IsA(wanted)) detail::ThrowArgumentType(*this, i, args[i]);
  }
  return invoker(*this, object, args);
}

// --- types -------------------------------------------------------------------------------------------

namespace {

// Every class of the hierarchy once: with `bases_first`, each class after its bases (base order),
// otherwise each class before them.
void CollectClasses(const TypeInfo& type, bool bases_first, std::vector<const TypeInfo*>& out) {
  // Skips a base already reached by another path. If D has bases B and C, which both derive from
  // A, the result is A, B, C, D with `bases_first` and D, B, A, C without.
  if (std::find(out.begin(), out.end(), &type) != out.end()) return;
  if (!bases_first) out.push_back(&type);
  for (const auto& b : type.bases) CollectClasses(*b.type, bases_first, out);
  if (bases_first && std::find(out.begin(), out.end(), &type) == out.end()) out.push_back(&type);
}

std::vector<const TypeInfo*> Classes(const TypeInfo& type, bool bases_first) {
  std::vector<const TypeInfo*> out;
  CollectClasses(type, bases_first, out);
  return out;
}

}  // namespace

bool TypeInfo::IsA(const TypeInfo& other) const {
  if (this == &other) return true;
  for (const auto& b : bases) {
    if (b.type->IsA(other)) return true;
  }
  return false;
}

// Walks towards `to` one base at a time, letting each step adjust the address, because with
// multiple inheritance a base part can lie at an offset within the object. Null comes back both
// for a null object and for an unrelated type.
void* TypeInfo::Upcast(void* object, const TypeInfo& to) const {
  if (object == nullptr) return nullptr;
  if (this == &to) return object;
  for (const auto& b : bases) {
    if (void* part = b.type->Upcast(b.upcast(object), to)) return part;
  }
  return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::FieldsDerivedFirst() const {
  std::vector<const FieldInfo*> out;
  out.reserve(fields.size());
  for (const auto& f : OwnFields()) out.push_back(&f);
  for (const auto& b : bases) {
    // The base's own order, mapped onto the entries of this list (which address from this type).
    for (const FieldInfo* f : b.type->FieldsDerivedFirst()) {
      // The subtraction gives the field's position in the base's list. With fields_begin = 3 and
      // position 1 this is fields[4], which holds only while each base's fields are stored here as
      // one run in the base's order.
      out.push_back(&fields[b.fields_begin + static_cast<std::size_t>(f - b.type->fields.data())]);
    }
  }
  return out;
}

const FieldInfo* TypeInfo::FindField(std::string_view field_name) const {
  // From the end: own fields come after the inherited ones, so a field that hides a base field wins.
  for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
    if (it->name == field_name) return &*it;
  }
  return nullptr;
}

std::vector<const PropertyInfo*> TypeInfo::AllProperties() const {
  std::vector<const PropertyInfo*> out;
  // A property declared again in a derived class is listed once for each declaration, the base's
  // first.
  for (const TypeInfo* t : Classes(*this, true)) {
    for (const auto& p : t->properties) out.push_back(&p);
  }
  return out;
}

const PropertyInfo* TypeInfo::FindProperty(std::string_view property_name) const {
  for (const TypeInfo* t : Classes(*this, false)) {
    for (const auto& p : t->properties) {
      if (p.name == property_name) return &p;
    }
  }
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view method_name) const {
  // Starts at this class, so its own method hides an inherited one of the same name. Parameters
  // are not compared: among overloads in one class the first in the list is returned.
  for (const TypeInfo* t : Classes(*this, false)) {
    for (const auto& m : t->methods) {
      if (m.name == method_name) return &m;
    }
  }
  return nullptr;
}

const EnumMember* TypeInfo::FindEnumMember(std::string_view member_name) const {
  for (const auto& m : enum_members) {
    if (m.name == member_name) return &m;
  }
  return nullptr;
}

const EnumMember* TypeInfo::FindEnumMember(std::int64_t value) const {
  // When several members share a value, the first in the list supplies the name.
  for (const auto& m : enum_members) {
    if (m.value == value) return &m;
  }
  return nullptr;
}

std::int64_t TypeInfo::ReadInteger(const void* object) const {
  if (kind != TypeKind::Int && kind != TypeKind::Enum && kind != TypeKind::Bool) {
    throw Exception("->" + full_name + "<- is not an integer type");
  }
  switch (int_size) {
    case 1: {
      std::uint8_t v;
      std::memcpy(&v, object, 1);
      // The sign is applied after the raw copy: the byte 0xFF reads as -1 when signed and as 255
      // when unsigned.
      return is_signed ? static_cast<std::int8_t>(v) : v;
    }
    case 2: {
      std::uint16_t v;
      std::memcpy(&v, object, 2);
      return is_signed ? static_cast<std::int16_t>(v) : v;
    }
    case 4: {
      std::uint32_t v;
      std::memcpy(&v, object, 4);
      return is_signed ? static_cast<std::int32_t>(v) : static_cast<std::int64_t>(v);
    }
    default: {
      // Eight bytes are taken as signed whatever is_signed says, so an unsigned value above the
      // signed maximum comes back negative.
      std::int64_t v;
      std::memcpy(&v, object, 8);
      return v;
    }
  }
}

void TypeInfo::WriteInteger(void* object, std::int64_t value) const {
  if (kind != TypeKind::Int && kind != TypeKind::Enum && kind != TypeKind::Bool) {
    throw Exception("->" + full_name + "<- is not an integer type");
  }
  // Tested against zero before any narrowing: 256 becomes true, whereas its low byte alone would
  // be 0.
  if (kind == TypeKind::Bool) {
    *static_cast<bool*>(object) = value != 0;
    return;
  }
  // Truncation to the width, as a cast would do.
  auto bits = static_cast<std::uint64_t>(value);
  switch (int_size) {
    case 1: {
      // Only the low byte survives: 300 is stored as 44, and 200 reads back as -56 from a signed
      // type.
      auto v = static_cast<std::uint8_t>(bits);
      std::memcpy(object, &v, 1);
      break;
    }
    case 2: {
      auto v = static_cast<std::uint16_t>(bits);
      std::memcpy(object, &v, 2);
      break;
    }
    case 4: {
      auto v = static_cast<std::uint32_t>(bits);
      std::memcpy(object, &v, 4);
      break;
    }
    default:
      std::memcpy(object, &bits, 8);
      break;
  }
}

bool TypeInfo::HoldsValue(const void* object) const {
  switch (kind) {
    case TypeKind::Optional: return optional->has(object);
    case TypeKind::Pointer: return pointer->get(object).address != nullptr;
    case TypeKind::Object: return !static_cast<const Value*>(object)->Empty();
    case TypeKind::Callback:
    case TypeKind::Opaque:
    case TypeKind::Void: return false;
    // Plain values, classes and containers always count as held, so a zero, an empty string and an
    // empty list all give true.
    default: return true;
  }
}

}  // namespace engine
