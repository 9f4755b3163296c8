#pragma once
// The dispatchers of the input event bus, one per event class. A dispatch delivers the event, in this
// order, to the listeners of its key, to the class's every-event handler and to the all-events callback,
// each step inside its own guard: a throwing handler stops the later handlers of its own step only.

#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/input/input_event.h"
#include "engine/base/log.h"
#include "engine/base/text.h"
#include "engine/base/multicast.h"

namespace core {

template <class T>
using InputEventHandle = engine::Multicast<T&>;
using InputEventCallBack = engine::Multicast<std::string_view, IInputEventBase&>;

namespace detail {
// Text keys looked up by string_view without building a string.
using TextHash = engine::TextHash;
}  // namespace detail

class IInputDispatcher {
 public:
  virtual ~IInputDispatcher() = default;
  InputEventCallBack m_OnAllEventDispatch;

  virtual void AddListener(const std::string& eventKey, const InputEventHandle<IInputEventBase>& callBack) = 0;
  virtual void RemoveListener(const std::string& eventKey, const InputEventHandle<IInputEventBase>& callBack) = 0;
  // Throws when the event is not of the dispatcher's class; nothing is delivered then.
  virtual void Dispatch(IInputEventBase& inputEvent) = 0;

  void AllEventDispatch(std::string_view eventName, IInputEventBase& inputEvent) {
    if (m_OnAllEventDispatch.Empty()) return;
    try {
      m_OnAllEventDispatch.Raise(eventName, inputEvent);
    } catch (...) {
      engine::Debug::LogError("AllEventDispatch name: " + std::string(eventName) + " key: " + inputEvent.EventKey() +
                              " Exception:" + engine::ExceptionText(std::current_exception()));
    }
  }
};

template <class Event>
class InputDispatcher final : public IInputDispatcher {
 public:
  InputEventHandle<Event> OnEventDispatch;  // every event of this class, whatever its key

  void AddListener(const std::string& eventKey, const InputEventHandle<Event>& callBack) {
    auto it = m_Listeners.find(eventKey);
    if (it == m_Listeners.end())
      m_Listeners.emplace(eventKey, callBack);
    else
      it->second.Combine(callBack);
  }
  // The key's entry stays, possibly empty; an unknown key does nothing.
  void RemoveListener(const std::string& eventKey, const InputEventHandle<Event>& callBack) {
    if (auto it = m_Listeners.find(eventKey); it != m_Listeners.end()) it->second.Remove(callBack);
  }

  // An untyped listener is wrapped in a typed forwarder; one untyped listener can be registered once.
  void AddListener(const std::string& eventKey, const InputEventHandle<IInputEventBase>& callBack) override {
    if (FindForwarder(callBack) != m_ListenerHash.end())
      throw engine::Exception("AddListener Exception: the Listener is already added ! eventKey: ->" + eventKey +
                              "<-");
    InputEventHandle<Event> forwarder;
    forwarder.Add([callBack](Event& e) { callBack.Raise(static_cast<IInputEventBase&>(e)); });
    m_ListenerHash.emplace_back(callBack, forwarder);
    AddListener(eventKey, forwarder);
  }
  void RemoveListener(const std::string& eventKey, const InputEventHandle<IInputEventBase>& callBack) override {
    auto it = FindForwarder(callBack);
    if (it == m_ListenerHash.end())
      throw engine::Exception("RemoveListener Exception: dont find Listener Hash ! eventKey: ->" + eventKey + "<-");
    InputEventHandle<Event> forwarder = std::move(it->second);
    m_ListenerHash.erase(it);
    RemoveListener(eventKey, forwarder);
  }

  void Dispatch(IInputEventBase& inputEvent) override {
    auto* typed = dynamic_cast<Event*>(&inputEvent);
    if (!typed)
      throw engine::Exception("InvalidCastException: " + std::string(inputEvent.EventName()) + " is not " +
                              std::string(engine::TypeOf<Event>().name));
    Dispatch(*typed);
  }

  void Dispatch(Event& inputEvent) {
    // The key of this dispatch, copied so that a listener that resets the event or dispatches another one
    // cannot change what the later steps are told. One slot per nesting level, reused: no allocation once
    // warm.
    if (m_depth == m_keys.size()) m_keys.emplace_back();
    std::string& key = m_keys[m_depth];
    key.assign(inputEvent.EventKey());
    struct Nest {
      std::size_t& depth;
      ~Nest() { --depth; }
    } nest{++m_depth};
    if (auto it = m_Listeners.find(key); it != m_Listeners.end() && !it->second.Empty()) {
      // Raise runs over the handlers as they stood, so listeners may add and remove listeners meanwhile.
      RaiseGuarded(it->second, inputEvent, key);
    }
    if (!OnEventDispatch.Empty()) RaiseGuarded(OnEventDispatch, inputEvent, key);
    AllEventDispatch(key, inputEvent);
  }

  // For tests and tools: the number of handlers under a key (0 for an unknown key).
  std::size_t ListenerCount(std::string_view eventKey) const {
    auto it = m_Listeners.find(eventKey);
    return it == m_Listeners.end() ? 0 : it->second.Count();
  }

 private:
  using ListenerHash = std::vector<std::pair<InputEventHandle<IInputEventBase>, InputEventHandle<Event>>>;

  typename ListenerHash::iterator FindForwarder(const InputEventHandle<IInputEventBase>& callBack) {
    for (auto it = m_ListenerHash.begin(); it != m_ListenerHash.end(); ++it)
      if (it->first.SameHandlers(callBack)) return it;
    return m_ListenerHash.end();
  }

  static void RaiseGuarded(const InputEventHandle<Event>& handle, Event& e, const std::string& key) {
    try {
      handle.Raise(e);
    } catch (...) {
      engine::Debug::LogError("DispatchSingleEvent Name: " + std::string(engine::TypeOf<Event>().name) +
                              " key: " + key + " Exception: " + engine::ExceptionText(std::current_exception()));
    }
  }

  std::unordered_map<std::string, InputEventHandle<Event>, detail::TextHash, std::equal_to<>> m_Listeners;
  ListenerHash m_ListenerHash;
  std::deque<std::string> m_keys;  // the key of each dispatch in progress (a deque: nesting never moves them)
  std::size_t m_depth = 0;
};

}  // namespace core
