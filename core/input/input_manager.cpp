#include "core/input/input_manager.h"

#include "core/app/application_manager.h"
#include "core/input/input_proxy.h"

namespace core {

InputManager::DispatcherMap& InputManager::Registry() {
  static DispatcherMap map;
  return map;
}

InputManager::FactoryMap& InputManager::Factories() {
  static FactoryMap map = [] {
    FactoryMap m;
    auto add = [&m]<class T>(T*) {
      m[std::string(engine::TypeOf<T>().name)] = [] { return std::make_unique<InputDispatcher<T>>(); };
    };
    add(static_cast<InputUIOnClickEvent*>(nullptr));
    add(static_cast<InputUILongPressEvent*>(nullptr));
    add(static_cast<InputUIOnBeginDragEvent*>(nullptr));
    add(static_cast<InputUIOnDragEvent*>(nullptr));
    add(static_cast<InputUIOnEndDragEvent*>(nullptr));
    add(static_cast<InputUIOnMouseEvent*>(nullptr));
    add(static_cast<InputUIOnScrollEvent*>(nullptr));
    return m;
  }();
  return map;
}

void InputManager::Init() { InputOperationEventProxy::Init(); }

void InputManager::RegisterLaunchSlot() { ApplicationManager::Slots().input_manager_init = &InputManager::Init; }

IInputDispatcher& InputManager::LoadDispatcher(const std::string& DispatcherName) {
  auto& reg = Registry();
  if (reg.contains(DispatcherName)) throw engine::Exception(DispatcherName + " Dispatcher has exist!");
  auto& factories = Factories();
  auto f = factories.find(DispatcherName);
  if (f == factories.end()) throw engine::Exception(DispatcherName + " is not dont have class!");
  auto made = f->second();
  made->m_OnAllEventDispatch = s_OnEventDispatch;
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
  GetDispatcher(eventName).RemoveListener(eventKey, callback);
}

void InputManager::AddAllEventListener(const std::string& eventName, const InputEventCallBack& callback) {
  GetDispatcher(eventName).m_OnAllEventDispatch.Combine(callback);
}

void InputManager::RemoveAllEventListener(const std::string& eventName, const InputEventCallBack& callback) {
  GetDispatcher(eventName).m_OnAllEventDispatch.Remove(callback);
}

void InputManager::Clear() {
  Registry().clear();
  s_OnEventDispatch.Clear();
  ++s_generation;
}

}  // namespace core
