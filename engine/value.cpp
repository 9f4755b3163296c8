/*
 * Keeps one object of a runtime-described type, either in the Value's own buffer or on the heap,
 * and handles it purely through the function pointers in its TypeInfo. A null type_ means empty;
 * otherwise type_ alone decides which storage is live, so it is set only once the object exists.
 * Copying and moving go through CopyFrom and MoveFrom, which overwrite storage without destroying
 * anything and therefore need an empty target.
 */
#include "engine/value.h"

#include <string>

#include "engine/log.h"

namespace engine {

namespace detail {

void* UpcastValueData(const TypeInfo& from, void* data, const TypeInfo& to) { return from.Upcast(data, to); }

void ThrowValueTypeMismatch(const Value& value, const TypeInfo& wanted) {
  throw Exception("Value holds ->" + std::string(value.TypeName()) + "<-, not ->" + wanted.full_name + "<-");
}

}  // namespace detail

namespace {
// Whether the Value keeps an object of `type` inline; the same rule as detail::kFitsInValue<T>.
bool FitsInline(const TypeInfo& type) {
  // A throwing move rules out inline storage, because MoveFrom is noexcept and has to move the
  // inline object itself.
  return type.size <= detail::kValueInlineSize && type.align <= detail::kValueInlineAlign &&
         type.move_construct != nullptr && type.nothrow_move;
}
}  // namespace

// Needs a non-empty Value, since type_ is dereferenced; Data() tests for null first.
bool Value::IsInline() const noexcept { return FitsInline(*type_); }

void* Value::Data() noexcept {
  if (type_ == nullptr) return nullptr;
  return IsInline() ? static_cast<void*>(inline_) : heap_;
}
const void* Value::Data() const noexcept { return const_cast<Value*>(this)->Data(); }

std::string_view Value::TypeName() const noexcept {
  return type_ ? std::string_view(type_->full_name) : std::string_view("null");
}

void Value::Destroy() noexcept {
  if (IsInline()) {
    type_->destroy(inline_);
  } else {
    type_->delete_object(heap_);
  }
  type_ = nullptr;
}

void Value::CopyFrom(const TypeInfo& type, const void* object) {
  if (FitsInline(type)) {
    if (!type.copy_construct) throw Exception("Value: ->" + type.full_name + "<- cannot be copied");
    type.copy_construct(inline_, object);
  } else {
    if (!type.new_copy) throw Exception("Value: ->" + type.full_name + "<- cannot be copied");
    heap_ = type.new_copy(object);
  }
  // Set last, so a copy that throws leaves the Value empty instead of claiming an object that was
  // never built.
  type_ = &type;
}

void Value::MoveFrom(Value& other) noexcept {
  if (other.type_ == nullptr) return;
  if (other.IsInline()) {
    other.type_->move_construct(inline_, other.inline_);
    type_ = other.type_;
    // A moved-from inline object still needs its destructor; Destroy also leaves the source empty.
    other.Destroy();
  } else {
    heap_ = other.heap_;
    type_ = other.type_;
    // The heap object changes owner by pointer, so the source must forget it or it would be
    // deleted twice.
    other.type_ = nullptr;
  }
}

Value Value::Default(const TypeInfo& type) {
  Value v;
  // These kinds give an empty Value, as do types without a default constructor below.
  if (type.kind == TypeKind::Object || type.kind == TypeKind::Void) return v;
  if (FitsInline(type)) {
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
  // For this kind the pointer already refers to a Value, which is copied as it is rather than
  // nested in another.
  if (type.kind == TypeKind::Object) return *static_cast<const Value*>(object);
  Value v;
  v.CopyFrom(type, object);
  return v;
}

Value::Value(const Value& other) {
  if (other.type_) CopyFrom(*other.type_, other.Data());
}

Value::Value(Value&& other) noexcept { MoveFrom(other); }

Value& Value::operator=(const Value& other) {
  if (this != &other) {
    // Copying before Reset keeps the old content if the copy throws.
    Value copy(other);
    Reset();
    MoveFrom(copy);
  }
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  if (this != &other) {
    Reset();
    MoveFrom(other);
  }
  return *this;
}

void Value::Swap(Value& other) noexcept {
  Value tmp(std::move(other));
  other = std::move(*this);
  *this = std::move(tmp);
}

}  // namespace engine
