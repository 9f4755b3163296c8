#pragma once
// The dispatchers of the input event bus, one per event class. A dispatch delivers the event, in this
// order, to the listeners of its key, to the class's every-event handler and to the all-events callback,
// each step inside its own guard: a throwing handler stops the later handlers of its own step only.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/input/input_event.h"
#include "core/input/input_key_table.h"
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
    const InputKeyTable::Id id = InputKeyTable::Intern(eventKey);
    if (m_Listeners.size() <= id) m_Listeners.resize(id + 1);
    if (!m_Listeners[id]) m_Listeners[id] = std::make_unique<InputEventHandle<Event>>();
    m_Listeners[id]->Combine(callBack);
  }
  // The key's entry stays, possibly empty; an unknown key does nothing.
  void RemoveListener(const std::string& eventKey, const InputEventHandle<Event>& callBack) {
    if (auto* listeners = ListenersOf(InputKeyTable::Find(eventKey))) listeners->Remove(callBack);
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
    // The key of this dispatch, taken as its interned number and text before anything runs, so that a
    // listener that resets the event or dispatches another one cannot change what the later steps are told.
    // (The number's text never changes, so it is looked up only where a step needs it.)
    const InputKeyTable::Id id = inputEvent.EventKeyId();
    if (auto* listeners = ListenersOf(id)) {
      // Raise runs over the handlers as they stood, so listeners may add and remove listeners meanwhile
      // (each key's handle lives on its own: adding keys never moves the one being raised). An empty chain
      // raises nothing, so it is not tested first.
      RaiseGuarded(*listeners, inputEvent, id);
    }
    if (OnEventDispatch.Count() != 0) RaiseGuarded(OnEventDispatch, inputEvent, id);
    if (!m_OnAllEventDispatch.Empty()) AllEventDispatch(InputKeyTable::Text(id), inputEvent);
  }

  // For tests and tools: the number of handlers under a key (0 for an unknown key).
  std::size_t ListenerCount(std::string_view eventKey) const {
    const InputKeyTable::Id id = InputKeyTable::Find(eventKey);
    const InputEventHandle<Event>* listeners =
        id != InputKeyTable::kNone && id < m_Listeners.size() ? m_Listeners[id].get() : nullptr;
    return listeners ? listeners->Count() : 0;
  }

 private:
  using ListenerHash = std::vector<std::pair<InputEventHandle<IInputEventBase>, InputEventHandle<Event>>>;

  typename ListenerHash::iterator FindForwarder(const InputEventHandle<IInputEventBase>& callBack) {
    for (auto it = m_ListenerHash.begin(); it != m_ListenerHash.end(); ++it)
      if (it->first.SameHandlers(callBack)) return it;
    return m_ListenerHash.end();
  }

  // Slot kNone is never filled, so it needs no test of its own.
  InputEventHandle<Event>* ListenersOf(InputKeyTable::Id id) {
    return id < m_Listeners.size() ? m_Listeners[id].get() : nullptr;
  }

  // Inlined into the dispatch; the failure report is kept out of line, so the raise itself stays small.
  static void RaiseGuarded(const InputEventHandle<Event>& handle, Event& e, InputKeyTable::Id key) {
    try {
      handle.Raise(e);
    } catch (...) {
      LogRaiseFailure(key);
    }
  }
  [[gnu::cold, gnu::noinline]] static void LogRaiseFailure(InputKeyTable::Id key) {
    engine::Debug::LogError("DispatchSingleEvent Name: " + std::string(engine::TypeOf<Event>().name) +
                            " key: " + std::string(InputKeyTable::Text(key)) +
                            " Exception: " + engine::ExceptionText(std::current_exception()));
  }

  // The listeners by key number (InputKeyTable), null for a key never listened to here (a key past the end
  // neither). Each handle is allocated on its own, so growing the table never moves one being raised.
  std::vector<std::unique_ptr<InputEventHandle<Event>>> m_Listeners;
  ListenerHash m_ListenerHash;
};

}  // namespace core
