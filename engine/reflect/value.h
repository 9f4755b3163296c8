#pragma once
// Value: the one type-erased value of the system. Event arguments, invocation arguments and results,
// and field or property get/set all travel as a Value.
//
// Model: a Value is empty or holds one object of a supported type together with that type's TypeInfo
// (see engine/reflect/type_info.h). Copying a Value deep-copies the object through its TypeInfo. Small objects
// (up to 32 bytes that move without throwing: numbers, std::string, shared_ptr, vector) live inside the
// Value; larger ones on the heap. A Value never holds a Value: wrapping one copies it instead.
//
// Access is exact: As<int>() on a Value holding an int64 throws. The one widening is the class chain:
// a Value holding a Derived answers TryGet<Base>() with its Base part.
//
// This header and engine/reflect/type_info.h are one family; include either. The few inline members that need a
// complete TypeInfo (Data, moves, destruction) are defined at the end of type_info.h.

#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

struct TypeInfo;
template <class T>
const TypeInfo& TypeOf();

class Value;

namespace detail {
// Whether a T is kept inside the Value rather than on the heap.
inline constexpr std::size_t kValueInlineSize = 32;
inline constexpr std::size_t kValueInlineAlign = 8;
template <class T>
inline constexpr bool kFitsInValue = sizeof(T) <= kValueInlineSize && alignof(T) <= kValueInlineAlign &&
                                     std::is_nothrow_move_constructible_v<T>;

// Out of line so that this header needs TypeInfo only declared.
void* UpcastValueData(const TypeInfo& from, void* data, const TypeInfo& to);
[[noreturn]] void ThrowValueTypeMismatch(const Value& value, const TypeInfo& wanted);
}  // namespace detail

class Value {
 public:
  Value() noexcept = default;

  // Any supported type. Text-like arguments (const char*, string literals, std::string_view) become
  // std::string, so Value("abc").As<std::string>() works; nullptr and a null C string give the empty Value.
  template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, Value>)
  Value(T&& x) {  // NOLINT: implicit on purpose, event and call sites read better without wrapping
    using D = std::remove_cvref_t<T>;
    if constexpr (std::is_null_pointer_v<D>) {
      // nullptr is the empty Value.
    } else if constexpr (std::is_pointer_v<D> && std::is_convertible_v<T, std::string_view>) {
      if (x != nullptr) Emplace<std::string>(std::string_view(x));  // a null C string is the empty Value
    } else if constexpr (std::is_convertible_v<T, std::string_view> && !std::is_same_v<D, std::string>) {
      Emplace<std::string>(std::string_view(x));
    } else {
      Emplace<D>(std::forward<T>(x));
    }
  }

  template <class T>
  static Value Of(T&& x) {
    return Value(std::forward<T>(x));
  }
  // A T built in place from `args`.
  template <class T, class... Args>
  static Value Make(Args&&... args) {
    Value v;
    v.Emplace<T>(std::forward<Args>(args)...);
    return v;
  }
  // A default-constructed object of `type`; empty when the type has no default constructor (abstract
  // classes, void). The default of the Value type itself is the empty Value.
  static Value Default(const TypeInfo& type);
  // A copy of the object of `type` at `object`. For the Value type, a copy of that Value.
  static Value CopyOf(const TypeInfo& type, const void* object);

  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(const Value& other);
  Value& operator=(Value&& other) noexcept;
  ~Value() { Reset(); }

  void Reset() noexcept {
    if (type_) Destroy();
  }
  void Swap(Value& other) noexcept;

  bool Empty() const noexcept { return type_ == nullptr; }
  explicit operator bool() const noexcept { return type_ != nullptr; }

  // The held type, or null when empty.
  const TypeInfo* Type() const noexcept { return type_; }
  // The held type's full name, or "null" when empty: for messages.
  std::string_view TypeName() const noexcept;

  // The held object's address, or null when empty.
  void* Data() noexcept;
  const void* Data() const noexcept;

  template <class T>
  bool Is() const {
    return TryGet<T>() != nullptr;
  }

  // The held T (or the T part of a held class derived from T), or null. TryGet<Value>() is the Value.
  template <class T>
  T* TryGet() {
    static_assert(!std::is_reference_v<T> && !std::is_const_v<T>, "TryGet<T>: ask for the plain type");
    if constexpr (std::is_same_v<T, Value>) {
      return this;  // every Value is a Value ("object")
    } else {
      if (type_ == nullptr) return nullptr;
      if (type_ == &TypeOf<T>()) return static_cast<T*>(DataAs<T>());
      if constexpr (std::is_class_v<T>) {
        return static_cast<T*>(detail::UpcastValueData(*type_, Data(), TypeOf<T>()));
      } else {
        return nullptr;
      }
    }
  }
  template <class T>
  const T* TryGet() const {
    return const_cast<Value*>(this)->TryGet<T>();
  }

  // The held T; throws engine::Exception naming both types when the Value holds something else.
  template <class T>
  T& As() {
    if (T* p = TryGet<T>()) return *p;
    detail::ThrowValueTypeMismatch(*this, TypeOf<T>());
  }
  template <class T>
  const T& As() const {
    return const_cast<Value*>(this)->As<T>();
  }

 private:
  template <class T, class... Args>
  void Emplace(Args&&... args) {
    static_assert(!std::is_same_v<T, Value>);
    const TypeInfo& type = TypeOf<T>();
    if constexpr (detail::kFitsInValue<T>) {
      ::new (static_cast<void*>(inline_)) T(std::forward<Args>(args)...);
    } else {
      heap_ = new T(std::forward<Args>(args)...);
    }
    type_ = &type;
  }
  template <class T>
  void* DataAs() noexcept {
    if constexpr (detail::kFitsInValue<T>) {
      return inline_;
    } else {
      return heap_;
    }
  }
  bool IsInline() const noexcept;
  void Destroy() noexcept;
  void CopyFrom(const TypeInfo& type, const void* object);
  void MoveFrom(Value& other) noexcept;

  const TypeInfo* type_ = nullptr;
  union {
    alignas(detail::kValueInlineAlign) unsigned char inline_[detail::kValueInlineSize];
    void* heap_;
  };
};

}  // namespace engine

#include "engine/reflect/type_info.h"
