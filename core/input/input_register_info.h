#pragma once
// Registration tokens: one listener registration on the input bus, together with the widget hook that feeds
// it, so that a window can undo all of its registrations when it closes. Tokens come from object pools; a
// window keeps the ones it took and hands each back through Recycle, which unregisters the listener, unhooks
// the widget and returns the token to the pool of its own kind. Tokens forget their widget when they go
// back, so a recycled token never holds on to a widget of its previous use.

#include <memory>
#include <string>

#include "core/app/heap_object_pool.h"
#include "core/input/input_event.h"
#include "core/input/input_manager.h"
#include "core/input/press_acceptors.h"
#include "engine/scene/object.h"
#include "engine/ui/ui_controls.h"

namespace core {

template <class T = void>
class InputEventRegisterInfo;

template <>
class InputEventRegisterInfo<void> : public IHeapObjectInterface {
 public:
  std::string eventKey;

  void OnInit() override;
  void OnPop() override;
  void OnPush() override;
  virtual void AddListener();
  virtual void RemoveListener();

  // Unregisters the token and gives it back to the pool of its kind. An empty token is ignored.
  static void Recycle(std::unique_ptr<InputEventRegisterInfo> token);

 protected:
  // Takes ownership of `self` (this very token) and puts it into the pool of its own kind.
  virtual void ReturnToPool(InputEventRegisterInfo* self) = 0;

  template <class Kind>
  static void PutBack(InputEventRegisterInfo* self) {
    HeapObjectPool<Kind>::PutObject(std::unique_ptr<Kind>(static_cast<Kind*>(self)));
  }
};

// The member functions are defined below the class rather than in it, so that they are not inline: the
// event kinds the proxies hand out are instantiated once, in input_register_info.cpp (see the extern
// declarations at the end), instead of in every file that sees a token.
template <class T>
class InputEventRegisterInfo : public InputEventRegisterInfo<> {
 public:
  InputEventHandle<T> callBack;

  void AddListener() override;
  void RemoveListener() override;

 protected:
  void ReturnToPool(InputEventRegisterInfo<>* self) override;
};

template <class T>
void InputEventRegisterInfo<T>::AddListener() {
  InputManager::AddListener<T>(eventKey, callBack);
}
template <class T>
void InputEventRegisterInfo<T>::RemoveListener() {
  InputManager::RemoveListener<T>(eventKey, callBack);
}
template <class T>
void InputEventRegisterInfo<T>::ReturnToPool(InputEventRegisterInfo<>* self) {
  PutBack<InputEventRegisterInfo<T>>(self);
}

class InputButtonClickRegisterInfo final : public InputEventRegisterInfo<InputUIOnClickEvent> {
 public:
  engine::Ref<engine::Button> m_button;
  engine::Multicast<> m_OnClick;  // hooked to the button's click

  void AddListener() override;
  void RemoveListener() override;
  void OnPush() override;

 protected:
  void ReturnToPool(InputEventRegisterInfo<>* self) override;
};

class InputlongPressRegisterInfo final : public InputEventRegisterInfo<InputUILongPressEvent> {
 public:
  engine::Ref<LongPressAcceptor> m_acceptor;
  InputUIEventLongPressCallBack m_OnLongPress;  // hooked to the acceptor's OnLongPress

  void AddListener() override;
  void RemoveListener() override;
  void OnPush() override;

 protected:
  void ReturnToPool(InputEventRegisterInfo<>* self) override;
};

// The three drag tokens differ only in their event and the acceptor chain they hook. Defined, for those
// three, in input_register_info.cpp.
template <class Event, InputUIEventDragCallBack DragAcceptor::*Chain>
class InputDragRegisterInfoOf : public InputEventRegisterInfo<Event> {
 public:
  engine::Ref<DragAcceptor> m_acceptor;
  InputUIEventDragCallBack m_handler;  // hooked to the acceptor's chain of this phase

  void AddListener() override;
  void RemoveListener() override;
  void OnPush() override;
};

class InputDragRegisterInfo final : public InputDragRegisterInfoOf<InputUIOnDragEvent, &DragAcceptor::m_OnDrag> {
 protected:
  void ReturnToPool(InputEventRegisterInfo<>* self) override;
};
class InputBeginDragRegisterInfo final
    : public InputDragRegisterInfoOf<InputUIOnBeginDragEvent, &DragAcceptor::m_OnBeginDrag> {
 protected:
  void ReturnToPool(InputEventRegisterInfo<>* self) override;
};
class InputEndDragRegisterInfo final
    : public InputDragRegisterInfoOf<InputUIOnEndDragEvent, &DragAcceptor::m_OnEndDrag> {
 protected:
  void ReturnToPool(InputEventRegisterInfo<>* self) override;
};

// Instantiated in input_register_info.cpp: the listener plumbing of each kind (dispatcher, type
// descriptor, pools) is heavy to compile and is needed only once.
extern template class InputEventRegisterInfo<InputUIOnClickEvent>;
extern template class InputEventRegisterInfo<InputUILongPressEvent>;
extern template class InputEventRegisterInfo<InputUIOnDragEvent>;
extern template class InputEventRegisterInfo<InputUIOnBeginDragEvent>;
extern template class InputEventRegisterInfo<InputUIOnEndDragEvent>;
extern template class InputEventRegisterInfo<InputUIOnScrollEvent>;
extern template class InputEventRegisterInfo<InputUIOnMouseEvent>;
extern template class InputDragRegisterInfoOf<InputUIOnDragEvent, &DragAcceptor::m_OnDrag>;
extern template class InputDragRegisterInfoOf<InputUIOnBeginDragEvent, &DragAcceptor::m_OnBeginDrag>;
extern template class InputDragRegisterInfoOf<InputUIOnEndDragEvent, &DragAcceptor::m_OnEndDrag>;

}  // namespace core
