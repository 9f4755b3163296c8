#pragma once
// Input proxies: the sources that turn outside input into events on the bus. One gate, `IsActive`, holds
// them all: while it is off no proxy dispatches anything (the replay tool turns it off so that only
// recorded events reach the bus; InputManager::Dispatch itself still delivers).
//
//   InputOperationEventProxy  creators polled once per frame that raise events of their own
//   InputUIEventProxy         engine UI callbacks (clicks, long presses, drags, presses, scrolls) as events,
//                             and the registration tokens windows listen through

#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/app/audio_slots.h"
#include "core/app/heap_object_pool.h"
#include "core/input/input_event.h"
#include "core/input/input_manager.h"
#include "core/input/input_register_info.h"
#include "engine/base/log.h"

namespace core {

class IInputProxyBase {
 public:
  static bool IsActive() { return s_isActive; }
  static void SetIsActive(bool active) { s_isActive = active; }

  // An event from the pool of T with its key set; the event is not reset.
  template <class T>
  static std::unique_ptr<T> GetEvent(std::string eventKey) {
    auto e = HeapObjectPool<T>::GetObject();
    e->SetEventKey(std::move(eventKey));
    return e;
  }

 protected:
  static inline bool s_isActive = true;
};

// Events that code raises itself (from a key press, say) rather than a UI widget.
class IInputOperationEventBase : public IInputEventBase {};

class IInputOperationEventCreater {
 public:
  virtual ~IInputOperationEventCreater() = default;
  // Once a frame: decides whether to raise its event.
  virtual void EventTriggerLogic() = 0;
};

class InputOperationEventProxy : public IInputProxyBase {
 public:
  // Polls the creators once per frame from the application's update chain.
  static void Init();

  template <class T>
  static T& LoadEventCreater() {
    for (const auto& c : s_creates) {
      const auto& creater = *c;
      if (typeid(creater) == typeid(T)) throw engine::Exception(std::string(engine::TypeOf<T>().name) + " Creater has Exits!");
    }
    auto made = std::make_unique<T>();
    T& ref = *made;
    s_creates.push_back(std::move(made));
    return ref;
  }
  template <class T>
  static void UnLoadEventCreater() {
    std::erase_if(s_creates, [](const auto& c) { return typeid(*c) == typeid(T); });
  }
  static std::size_t CreaterCount() { return s_creates.size(); }

  static void Update();
  static void DispatchInputOperationEvent(IInputOperationEventBase& inputOperationEventBase,
                                          const std::string& eventName);

 private:
  static inline std::vector<std::unique_ptr<IInputOperationEventCreater>> s_creates;
};

class InputUIEventProxy : public IInputProxyBase {
 public:
  using Param = std::optional<std::string>;

  // Tokens that bind a widget; returned unregistered (the caller calls AddListener on them). Every click
  // delivered through a click token also plays the "button" sound, after the caller's listener.
  static std::unique_ptr<InputButtonClickRegisterInfo> GetOnClickListener(
      engine::Button& button, const std::string& UIName, const std::string& ComponentName, const Param& parm,
      const InputEventHandle<InputUIOnClickEvent>& callback);
  static std::unique_ptr<InputlongPressRegisterInfo> GetLongPressListener(
      LongPressAcceptor& acceptor, const std::string& UIName, const std::string& ComponentName, const Param& parm,
      const InputEventHandle<InputUILongPressEvent>& callback);
  static std::unique_ptr<InputDragRegisterInfo> GetOnDragListener(DragAcceptor& acceptor, const std::string& UIName,
                                                                  const std::string& ComponentName,
                                                                  const Param& parm,
                                                                  const InputEventHandle<InputUIOnDragEvent>& callback);
  static std::unique_ptr<InputBeginDragRegisterInfo> GetOnBeginDragListener(
      DragAcceptor& acceptor, const std::string& UIName, const std::string& ComponentName, const Param& parm,
      const InputEventHandle<InputUIOnBeginDragEvent>& callback);
  static std::unique_ptr<InputEndDragRegisterInfo> GetOnEndDragListener(
      DragAcceptor& acceptor, const std::string& UIName, const std::string& ComponentName, const Param& parm,
      const InputEventHandle<InputUIOnEndDragEvent>& callback);

  // Tokens without a widget: the listener is on the bus already; the token takes it off again.
  static std::unique_ptr<InputEventRegisterInfo<InputUIOnScrollEvent>> GetOnScrollListener(
      const std::string& UIName, const std::string& ComponentName,
      const InputEventHandle<InputUIOnScrollEvent>& callback);
  static std::unique_ptr<InputEventRegisterInfo<InputUIOnDragEvent>> GetOnDragListener(
      const std::string& m_UIEventKey, const std::string& UIName, const std::string& ComponentName,
      const InputEventHandle<InputUIOnDragEvent>& callback);
  static std::unique_ptr<InputEventRegisterInfo<InputUIOnBeginDragEvent>> GetOnBeginDragListener(
      const std::string& m_UIEventKey, const std::string& UIName, const std::string& ComponentName,
      const InputEventHandle<InputUIOnBeginDragEvent>& callback);
  static std::unique_ptr<InputEventRegisterInfo<InputUIOnEndDragEvent>> GetOnEndDragListener(
      const std::string& m_UIEventKey, const std::string& UIName, const std::string& ComponentName,
      const InputEventHandle<InputUIOnEndDragEvent>& callback);
  static std::unique_ptr<InputEventRegisterInfo<InputUIOnMouseEvent>> GetOnMouseListener(
      const std::string& m_UIEventKey, const std::string& UIName, const std::string& ComponentName, bool isDown,
      const InputEventHandle<InputUIOnMouseEvent>& callback);

  // Each does nothing while the gate is off.
  static void DispatchOnClickEvent(const std::string& UIName, const std::string& ComponentName, const Param& parm);
  static void DispatchLongPressEvent(const std::string& UIName, const std::string& ComponentName, const Param& parm,
                                     InputUIEventType type);
  static void DispatchDragEvent(const std::string& UIName, const std::string& ComponentName, const Param& parm,
                                const engine::PointerEventData& data);
  static void DispatchBeginDragEvent(const std::string& UIName, const std::string& ComponentName, const Param& parm,
                                     const engine::PointerEventData& data);
  static void DispatchEndDragEvent(const std::string& UIName, const std::string& ComponentName, const Param& parm,
                                   const engine::PointerEventData& data);
  static void DispatchMouseEvent(const std::string& UIName, const std::string& ComponentName, bool isDown,
                                 const Param& parm);
  static void DispatchScrollEvent(const std::string& UIName, const std::string& ComponentName, const Param& parm,
                                  engine::Vector2 position);

  // A pooled event, reset, with the names and parameter set.
  template <class T>
  static std::unique_ptr<T> GetUIEvent(const std::string& UIName, const std::string& ComponentName,
                                       const Param& parm) {
    auto e = HeapObjectPool<T>::GetObject();
    e->Reset();
    e->m_name = UIName;
    e->m_compName = ComponentName;
    e->m_pram = parm;
    return e;
  }

 private:
  // Delivers a pooled event and takes it back: listeners see it only for the time of the dispatch.
  template <class T>
  static void DispatchPooled(std::unique_ptr<T> e) {
    struct GiveBack {
      std::unique_ptr<T>& e;
      ~GiveBack() { HeapObjectPool<T>::PutObject(std::move(e)); }
    } give_back{e};
    InputManager::Dispatch(std::string(engine::TypeOf<T>().name), *e);
  }
  template <class T, class Token>
  static std::unique_ptr<Token> WidgetlessToken(std::string key, const InputEventHandle<T>& callback);
};

}  // namespace core
