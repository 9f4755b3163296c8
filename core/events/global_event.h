#pragma once
// GlobalEvent: the process-wide publish/subscribe bus. Three independent key spaces:
//  - enum keys: an enumeration value with its enumeration type (EnumLogicMsg::ShowTips and
//    EnumUIMsg::ShowTips are different keys); permanent and use-once handlers;
//  - string keys, with the same two kinds of handlers;
//  - type keys: one dispatcher per message type T, whose handlers receive the message.
//
// Guards: an enum key's permanent handlers run as one multicast inside one guard (a throwing handler skips
// the ones after it); a string key's permanent handlers each run in their own guard; use-once handlers each
// run in their own guard and are dropped after the dispatch. A type key's dispatcher runs inside one guard.
//
// Handlers bound to an engine object (a component) hold it weakly: once the object is destroyed they no
// longer run, so a component may register for good and never remove its handler.
//
// Main thread only.

#include <array>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <typeindex>
#include <type_traits>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/multicast.h"
#include "engine/scene/object.h"
#include "engine/reflect/type_info.h"
#include "engine/reflect/value.h"

namespace core {

using EventArgs = std::span<const engine::Value>;
using EventHandle = engine::Multicast<EventArgs>;
template <class T>
using TypeEventHandle = engine::Multicast<const T&, EventArgs>;

// A handler from a member function: `Handler<&TipsWindow::OnShowTips>(this)`. Bound weakly when the object
// is an engine object.
template <auto M, class T>
EventHandle Handler(T* object) {
  EventHandle h;
  if constexpr (std::is_base_of_v<engine::Object, T>)
    h.template Add<M>(object, object->Life());
  else
    h.template Add<M>(object);
  return h;
}
// A handler from a free or static function.
template <auto F>
EventHandle Handler() {
  EventHandle h;
  h.template Add<F>();
  return h;
}

// An enumeration value together with its enumeration type (the type's one descriptor stands for it).
struct EnumKey {
  const engine::TypeInfo* type;
  std::int64_t value;
  friend bool operator==(const EnumKey&, const EnumKey&) = default;
};
struct EnumKeyHash {
  std::size_t operator()(const EnumKey& k) const noexcept {
    return std::hash<const void*>()(k.type) ^ (std::hash<std::int64_t>()(k.value) * 0x9E3779B97F4A7C15ull);
  }
};

class GlobalEvent {
 public:
  // ---- enum keys ----
  template <class E>
    requires std::is_enum_v<E>
  static void AddEvent(E type, const EventHandle& handle, bool isUseOnce = false) {
    AddEnum(KeyOf(type), NameOf(type), handle, isUseOnce);
  }
  template <class E>
    requires std::is_enum_v<E>
  static void RemoveEvent(E type, const EventHandle& handle) {
    RemoveEnum(KeyOf(type), handle);
  }
  template <class E>
    requires std::is_enum_v<E>
  static void RemoveEvent(E type) {
    RemoveEnumKey(KeyOf(type));
  }
  template <class E>
    requires std::is_enum_v<E>
  static void DispatchEvent(E type, EventArgs args = {}) {
    DispatchEnum(KeyOf(type), args);
  }
  template <class E, class... A>
    requires(std::is_enum_v<E> && sizeof...(A) > 0)
  static void DispatchEvent(E type, A&&... args) {
    std::array<engine::Value, sizeof...(A)> values{engine::Value(std::forward<A>(args))...};
    DispatchEnum(KeyOf(type), values);
  }

  // ---- string keys ----
  static void AddEvent(const std::string& eventKey, const EventHandle& handle, bool isUseOnce = false);
  static void RemoveEvent(const std::string& eventKey, const EventHandle& handle);
  static void RemoveEvent(const std::string& eventKey);
  static void DispatchEvent(const std::string& eventKey, EventArgs args = {});
  template <class... A>
    requires(sizeof...(A) > 0)
  static void DispatchEvent(const std::string& eventKey, A&&... args) {
    std::array<engine::Value, sizeof...(A)> values{engine::Value(std::forward<A>(args))...};
    DispatchEvent(eventKey, EventArgs(values));
  }

  // Empties the enum use-once, enum permanent and string permanent tables; string use-once handlers and
  // typed handlers stay.
  static void RemoveAllEvent();

  // ---- type keys ----
  template <class T>
  static void AddTypeEvent(const TypeEventHandle<T>& handle, bool isUseOnce = false) {
    GetEventDispatcher<T>(isUseOnce).m_CallBack.Combine(handle);
  }
  template <class T>
  static void RemoveTypeEvent(const TypeEventHandle<T>& handle, bool isUseOnce = false) {
    GetEventDispatcher<T>(isUseOnce).m_CallBack.Remove(handle);
  }
  template <class T>
  static void RemoveTypeEvent(bool isUseOnce = false) {
    GetEventDispatcher<T>(isUseOnce).m_CallBack.Clear();
  }
  template <class T>
  static void DispatchTypeEvent(const T& e, EventArgs args = {}) {
    GetEventDispatcher<T>(false).Call(e, args);
    auto& once = GetEventDispatcher<T>(true);
    once.Call(e, args);
    once.m_CallBack.Clear();
  }

  struct EventDispatcher {
    virtual ~EventDispatcher() = default;
  };
  template <class T>
  struct TypedDispatcher : EventDispatcher {
    TypeEventHandle<T> m_CallBack;
    void Call(const T& e, EventArgs args) {
      if (m_CallBack.Empty()) return;
      engine::Guarded("", [&] { m_CallBack.Raise(e, args); });
    }
  };
  template <class T>
  static TypedDispatcher<T>& GetEventDispatcher(bool isOnce) {
    auto& table = isOnce ? TypeOnceTable() : TypeTable();
    auto& slot = table[std::type_index(typeid(T))];
    if (!slot) slot = std::make_unique<TypedDispatcher<T>>();
    return static_cast<TypedDispatcher<T>&>(*slot);
  }

  // Back to empty tables. For tests.
  static void ResetForTests();

 private:
  template <class E>
  static EnumKey KeyOf(E type) {
    return EnumKey{&engine::TypeOf<E>(), static_cast<std::int64_t>(type)};
  }
  // The member name of an enumeration value (its number when the enumeration is not described).
  template <class E>
  static std::string NameOf(E type) {
    const auto* member = engine::TypeOf<E>().FindEnumMember(static_cast<std::int64_t>(type));
    return member ? member->name : std::to_string(static_cast<std::int64_t>(type));
  }

  static void AddEnum(const EnumKey& key, const std::string& name, const EventHandle& handle, bool once);
  static void RemoveEnum(const EnumKey& key, const EventHandle& handle);
  static void RemoveEnumKey(const EnumKey& key);
  static void DispatchEnum(const EnumKey& key, EventArgs args);

  using DispatcherTable = std::map<std::type_index, std::unique_ptr<EventDispatcher>>;
  static DispatcherTable& TypeTable();
  static DispatcherTable& TypeOnceTable();
};

// One registration on an enum key, so a window can take back the handler it added.
struct EventHandRegisterInfo {
  std::function<void(const EventHandle&)> remove;  // bound to the key when the registration was made
  EventHandle m_hande;

  template <class E>
  static EventHandRegisterInfo For(E key, EventHandle handle) {
    return EventHandRegisterInfo{[key](const EventHandle& h) { GlobalEvent::RemoveEvent(key, h); },
                                 std::move(handle)};
  }
  void RemoveListener() const {
    if (remove) remove(m_hande);
  }
};

}  // namespace core
