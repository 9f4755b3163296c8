#pragma once
// Object: what scene objects and components share: a name, an instance id and a life token.
// Ref<T>: the weak handle to an engine object. It reads as null once the object is destroyed, so no pointer
// to an engine object outlives it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/multicast.h"

namespace engine {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::int64_t InstanceId() const { return id_; }
  // Turns invalid when the object is destroyed; handlers and handles bound to the object hold this.
  LifeToken Life() const { return life_; }

 private:
  std::int64_t id_;
  std::shared_ptr<const void> life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : ptr_(object), life_(object ? object->Life() : LifeToken{}) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  T* Get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { *this = Ref(); }
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  LifeToken life_;
};

}  // namespace engine
