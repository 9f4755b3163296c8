#pragma once
// InputManager: the input event bus. One dispatcher per event class, made on first use and named by the
// class's simple name; listeners subscribe under an event key. Every event reaches the listeners of its key,
// then its class's every-event handler, then the dispatcher's all-events callback (through which the
// recorder sees every input in dispatch order).
//
// Event classes are found by name only among those entered with RegisterEventType (the UI events are
// entered from the start), so a name read from a recording can only ever make a dispatcher of an input event
// class. Static, main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/input/input_dispatcher.h"
#include "core/input/input_event.h"
#include "engine/reflect/value.h"

namespace core {

class InputManager {
 public:
  // Starts the operation-event proxy (the alternative launch calls this through its input slot).
  static void Init();
  // Fills the launch's input slot with Init.
  static void RegisterLaunchSlot();

  // Enters an event class so that LoadDispatcher(name) can build its dispatcher.
  template <class T>
  static void RegisterEventType() {
    const std::string name(engine::TypeOf<T>().name);
    Factories()[name] = [] { return std::make_unique<InputDispatcher<T>>(); };
    Readers()[name] = [](std::string_view text) -> std::unique_ptr<IInputEventBase> {
      engine::Value read = ReadValue(engine::TypeOf<T>(), text);
      T* event = read.TryGet<T>();
      if (!event) return nullptr;
      return std::make_unique<T>(std::move(*event));
    };
  }
  // An event of the entered class `eventName` rebuilt from its text form (IInputEventBase::Serialize). Null
  // when no input event class of that name was entered: a name read from a file can only ever make an input
  // event. Throws engine::Exception when the text does not parse or does not fit the class.
  static std::unique_ptr<IInputEventBase> ReadEvent(std::string_view eventName, std::string_view text);
  static bool IsEventType(std::string_view eventName) { return Factories().contains(eventName); }

  template <class T>
  static InputDispatcher<T>& LoadDispatcher() {
    auto& reg = Registry();
    const std::string_view name = engine::TypeOf<T>().name;
    if (auto it = reg.find(name); it != reg.end()) return static_cast<InputDispatcher<T>&>(*it->second);
    RegisterEventType<T>();
    auto made = std::make_unique<InputDispatcher<T>>();
    made->m_OnAllEventDispatch = s_OnEventDispatch;
    auto& ref = *made;
    reg.emplace(std::string(name), std::move(made));
    ++s_generation;
    return ref;
  }
  static IInputDispatcher& LoadDispatcher(const std::string& DispatcherName);

  static IInputDispatcher& GetDispatcher(const std::string& DispatcherName);
  template <class T>
  static InputDispatcher<T>& GetDispatcher() {
    // The dispatcher of T, remembered until the registry changes: a dispatch then costs no name lookup.
    static IInputDispatcher* cached = nullptr;
    static std::uint64_t cached_generation = ~std::uint64_t{0};
    if (cached_generation != s_generation) {
      cached = &LoadDispatcher<T>();
      cached_generation = s_generation;
    }
    return static_cast<InputDispatcher<T>&>(*cached);
  }

  template <class T>
  static void UnLoadDispatcher() {
    RemoveDispatcher(std::string(engine::TypeOf<T>().name));
  }
  template <class T>
  static void RemoveDispatcher() {
    RemoveDispatcher(std::string(engine::TypeOf<T>().name));
  }
  static void RemoveDispatcher(const std::string& DispatcherName);

  template <class T>
  static void Dispatch(T& inputEvent) {
    GetDispatcher<T>().Dispatch(inputEvent);
  }
  // `eventName` must name the event's own class; another class is refused and nothing is delivered.
  static void Dispatch(const std::string& eventName, IInputEventBase& inputEvent);

  template <class T>
  static void AddListener(const std::string& eventKey, const InputEventHandle<T>& callback) {
    GetDispatcher<T>().AddListener(eventKey, callback);
  }
  template <class T>
  static void RemoveListener(const std::string& eventKey, const InputEventHandle<T>& callback) {
    GetDispatcher<T>().RemoveListener(eventKey, callback);
  }
  // Under the key that is the class's name.
  template <class T>
  static void AddListener(const InputEventHandle<T>& callback) {
    AddListener<T>(std::string(engine::TypeOf<T>().name), callback);
  }
  template <class T>
  static void RemoveListener(const InputEventHandle<T>& callback) {
    RemoveListener<T>(std::string(engine::TypeOf<T>().name), callback);
  }
  static void AddListener(const std::string& eventName, const std::string& eventKey,
                          const InputEventHandle<IInputEventBase>& callback);
  static void RemoveListener(const std::string& eventName, const std::string& eventKey,
                             const InputEventHandle<IInputEventBase>& callback);

  template <class T>
  static void AddAllEventListener(const InputEventHandle<T>& callback) {
    GetDispatcher<T>().OnEventDispatch.Combine(callback);
  }
  template <class T>
  static void RemoveAllEventListener(const InputEventHandle<T>& callback) {
    GetDispatcher<T>().OnEventDispatch.Remove(callback);
  }
  static void AddAllEventListener(const std::string& eventName, const InputEventCallBack& callback);
  static void RemoveAllEventListener(const std::string& eventName, const InputEventCallBack& callback);

  // The bus-wide all-events callback: copied into each dispatcher when it is made, so a change reaches only
  // dispatchers made afterwards.
  static InputEventCallBack& OnEveryEventDispatch() { return s_OnEventDispatch; }
  static void SetOnEveryEventDispatch(InputEventCallBack callback) { s_OnEventDispatch = std::move(callback); }
  // Joins `callback` to the bus-wide callback and to the copy of every dispatcher made already, so that it
  // hears every event as though it had joined before the first dispatcher existed (the recorder).
  static void CombineEveryEventDispatch(const InputEventCallBack& callback);
  static void RemoveEveryEventDispatch(const InputEventCallBack& callback);

  // Drops every dispatcher and the bus-wide callback. For tests.
  static void Clear();

 private:
  using DispatcherMap = std::map<std::string, std::unique_ptr<IInputDispatcher>, std::less<>>;
  using FactoryMap = std::map<std::string, std::function<std::unique_ptr<IInputDispatcher>()>, std::less<>>;
  using ReaderMap =
      std::map<std::string, std::function<std::unique_ptr<IInputEventBase>(std::string_view)>, std::less<>>;
  static DispatcherMap& Registry();
  static FactoryMap& Factories();
  static ReaderMap& Readers();
  static engine::Value ReadValue(const engine::TypeInfo& type, std::string_view text);

  static inline InputEventCallBack s_OnEventDispatch;
  static inline std::uint64_t s_generation = 0;
};

}  // namespace core
