/*
 * Keeps the bus's dispatchers by event class name and routes adding, removing and dispatching by
 * name to them. A name not yet in the registry is looked up among the factories, and the
 * dispatcher made there starts with a copy of the bus-wide callback. Making or removing a
 * dispatcher raises s_generation, which tells the typed GetDispatcher to look its remembered
 * pointer up again. The readers, filled together with the factories, turn recorded text back into
 * events.
 */
#include "core/input/input_manager.h"

#include "core/app/application_manager.h"
#include "core/input/input_proxy.h"
#include "core/json/deserializer.h"

namespace core {

InputManager::DispatcherMap& InputManager::Registry() {
  static DispatcherMap map;
  return map;
}

InputManager::FactoryMap& InputManager::Factories() {
  static FactoryMap map;
  // The UI events are entered from the start (through RegisterEventType, which fills the readers too and
  // comes back here: the flag is set first).
  static bool entered = false;
  if (!entered) {
    entered = true;
    RegisterEventType<InputUIOnClickEvent>();
    RegisterEventType<InputUILongPressEvent>();
    RegisterEventType<InputUIOnBeginDragEvent>();
    RegisterEventType<InputUIOnDragEvent>();
    RegisterEventType<InputUIOnEndDragEvent>();
    RegisterEventType<InputUIOnMouseEvent>();
    RegisterEventType<InputUIOnScrollEvent>();
  }
  return map;
}

InputManager::ReaderMap& InputManager::Readers() {
  static ReaderMap map;
  return map;
}

engine::Value InputManager::ReadValue(const engine::TypeInfo& type, std::string_view text) {
  // Public fields only, as the events write themselves.
  static const Deserializer reader(false);
  return reader.Deserialize(type, text);
}

std::unique_ptr<IInputEventBase> InputManager::ReadEvent(std::string_view eventName, std::string_view text) {
  // Called for its side effect: the first call also fills Readers(), which could otherwise still
  // be empty here.
  Factories();  // the UI events are entered
  auto& readers = Readers();
  auto it = readers.find(eventName);
  if (it == readers.end()) return nullptr;
  return it->second(text);
}

void InputManager::CombineEveryEventDispatch(const InputEventCallBack& callback) {
  s_OnEventDispatch.Combine(callback);
  for (auto& [name, dispatcher] : Registry()) dispatcher->m_OnAllEventDispatch.Combine(callback);
}

void InputManager::RemoveEveryEventDispatch(const InputEventCallBack& callback) {
  s_OnEventDispatch.Remove(callback);
  for (auto& [name, dispatcher] : Registry()) dispatcher->m_OnAllEventDispatch.Remove(callback);
}

void InputManager::Init() { InputOperationEventProxy::Init(); }

void InputManager::RegisterLaunchSlot() { ApplicationManager::Slots().input_manager_init = &InputManager::Init; }

// Unlike the typed LoadDispatcher, which returns a dispatcher that exists already, this one throws
// for it, and also for a class that was not entered.
IInputDispatcher& InputManager::LoadDispatcher(const std::string& DispatcherName) {
  auto& reg = Registry();
  if (reg.contains(DispatcherName)) throw engine::Exception(DispatcherName + " Dispatcher has exist!");
  auto& factories = Factories();
  auto f = factories.find(DispatcherName);
  if (f == factories.end()) throw engine::Exception(DispatcherName + " is not dont have class!");
  auto made = f->second();
  made->m_OnAllEventDispatch = s_OnEventDispatch;
  // Taken before the move; the object itself stays where it is when its owner goes into the map.
  auto& ref = *made;
  reg.emplace(DispatcherName, std::move(made));
  ++s_generation;
  return ref;
}

IInputDispatcher& InputManager::GetDispatcher(const std::string& DispatcherName) {
  auto& reg = Registry();
  if (auto it = reg.find(DispatcherName); it != reg.end()) return *it->second;
  return LoadDispatcher(DispatcherName);
}

void InputManager::RemoveDispatcher(const std::string& DispatcherName) {
  // Without the new generation a remembered pointer to the erased dispatcher would dangle. When
  // nothing was erased, the remembered pointers stay good.
  if (Registry().erase(DispatcherName) > 0) ++s_generation;
}

void InputManager::Dispatch(const std::string& eventName, IInputEventBase& inputEvent) {
  GetDispatcher(eventName).Dispatch(inputEvent);
}

void InputManager::AddListener(const std::string& eventName, const std::string& eventKey,
                               const InputEventHandle<IInputEventBase>& callback) {
  GetDispatcher(eventName).AddListener(eventKey, callback);
}

void InputManager::RemoveListener(const std::string& eventName, const std::string& eventKey,
                                  const InputEventHandle<IInputEventBase>& callback) {
  // Removing goes through GetDispatcher too, so it makes the dispatcher if there is none and
  // throws for an unknown class name.
  GetDispatcher(eventName).RemoveListener(eventKey, callback);
}

void InputManager::AddAllEventListener(const std::string& eventName, const InputEventCallBack& callback) {
  // This joins the dispatcher's all-events callback, beside its copy of the bus-wide one; the
  // typed AddAllEventListener joins OnEventDispatch instead.
  GetDispatcher(eventName).m_OnAllEventDispatch.Combine(callback);
}

void InputManager::RemoveAllEventListener(const std::string& eventName, const InputEventCallBack& callback) {
  GetDispatcher(eventName).m_OnAllEventDispatch.Remove(callback);
}

// Factories and readers stay, so dispatchers can be made again by name afterwards.
void InputManager::Clear() {
  Registry().clear();
  s_OnEventDispatch.Clear();
  ++s_generation;
}

}  // namespace core
