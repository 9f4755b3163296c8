/*
 * Copies, defaults and swaps values whose type is known only at run time, using the functions
 * stored in their TypeInfo. FitsInValue decides whether the data lives in the inline buffer or on
 * the heap.
 */
#include "engine/reflect/value.h"

#include <string>

#include "engine/base/log.h"

namespace engine {

namespace detail {

void* UpcastValueData(const TypeInfo& from, void* data, const TypeInfo& to) { return from.Upcast(data, to); }

void ThrowValueTypeMismatch(const Value& value, const TypeInfo& wanted) {
  throw Exception("Value holds ->" + std::string(value.TypeName()) + "<-, not ->" + wanted.full_name + "<-");
}

}  // namespace detail

std::string_view Value::TypeName() const noexcept {
  return type_ ? std::string_view(type_->full_name) : std::string_view("null");
}

// Expects an empty Value, as old contents are overwritten without being destroyed. type_ is set
// last, so a copy that throws leaves the Value empty.
void Value::CopyFrom(const TypeInfo& type, const void* object) {
  if (detail::FitsInValue(type)) {
    if (!type.copy_construct) throw Exception("Value: ->" + type.full_name + "<- cannot be copied");
    type.copy_construct(inline_, object);
  } else {
    if (!type.new_copy) throw Exception("Value: ->" + type.full_name + "<- cannot be copied");
    heap_ = type.new_copy(object);
  }
  type_ = &type;
}

Value Value::Default(const TypeInfo& type) {
  Value v;
  if (type.kind == TypeKind::Object || type.kind == TypeKind::Void) return v;
  if (detail::FitsInValue(type)) {
    if (!type.construct) return v;
    type.construct(v.inline_);
  } else {
    if (!type.new_default) return v;
    v.heap_ = type.new_default();
  }
  v.type_ = &type;
  return v;
}

Value Value::CopyOf(const TypeInfo& type, const void* object) {
  // For this kind, `object` points to a Value, which is copied directly instead of being wrapped
  // in another.
  if (type.kind == TypeKind::Object) return *static_cast<const Value*>(object);
  Value v;
  v.CopyFrom(type, object);
  return v;
}

Value::Value(const Value& other) {
  if (other.type_) CopyFrom(*other.type_, other.Data());
}

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    // Copying first means a throw leaves the old contents untouched.
    Value copy(other);
    Reset();
    MoveFrom(copy);
  }
  return *this;
}

void Value::Swap(Value& other) noexcept {
  // Inline data cannot be exchanged by swapping pointers, so three moves cover both kinds of
  // storage.
  Value tmp(std::move(other));
  other = std::move(*this);
  *this = std::move(tmp);
}

}  // namespace engine
