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

  void OnInit() override {}
  void OnPop() override {}
  void OnPush() override {}
  virtual void AddListener() {}
  virtual void RemoveListener() {}

  // Unregisters the token and gives it back to the pool of its kind. An empty token is ignored.
  static void Recycle(std::unique_ptr<InputEventRegisterInfo> token) {
    if (!token) return;
    token->RemoveListener();
    InputEventRegisterInfo* raw = token.release();
    raw->ReturnToPool(raw);
  }

 protected:
  // Takes ownership of `self` (this very token) and puts it into the pool of its own kind.
  virtual void ReturnToPool(InputEventRegisterInfo* self) = 0;

  template <class Kind>
  static void PutBack(InputEventRegisterInfo* self) {
    HeapObjectPool<Kind>::PutObject(std::unique_ptr<Kind>(static_cast<Kind*>(self)));
  }
};

template <class T>
class InputEventRegisterInfo : public InputEventRegisterInfo<> {
 public:
  InputEventHandle<T> callBack;

  void AddListener() override { InputManager::AddListener<T>(eventKey, callBack); }
  void RemoveListener() override { InputManager::RemoveListener<T>(eventKey, callBack); }

 protected:
  void ReturnToPool(InputEventRegisterInfo<>* self) override { PutBack<InputEventRegisterInfo<T>>(self); }
};

class InputButtonClickRegisterInfo final : public InputEventRegisterInfo<InputUIOnClickEvent> {
 public:
  engine::Ref<engine::Button> m_button;
  engine::Multicast<> m_OnClick;  // hooked to the button's click

  void AddListener() override {
    InputEventRegisterInfo::AddListener();
    if (auto* b = m_button.Get()) b->onClick.Combine(m_OnClick);
  }
  void RemoveListener() override {
    InputEventRegisterInfo::RemoveListener();
    if (auto* b = m_button.Get()) b->onClick.Remove(m_OnClick);
  }
  void OnPush() override {
    m_button.Reset();
    m_OnClick.Clear();
    callBack.Clear();
  }

 protected:
  void ReturnToPool(InputEventRegisterInfo<>* self) override { PutBack<InputButtonClickRegisterInfo>(self); }
};

class InputlongPressRegisterInfo final : public InputEventRegisterInfo<InputUILongPressEvent> {
 public:
  engine::Ref<LongPressAcceptor> m_acceptor;
  InputUIEventLongPressCallBack m_OnLongPress;  // hooked to the acceptor's OnLongPress

  void AddListener() override {
    InputEventRegisterInfo::AddListener();
    if (auto* a = m_acceptor.Get()) a->OnLongPress.Combine(m_OnLongPress);
  }
  void RemoveListener() override {
    InputEventRegisterInfo::RemoveListener();
    if (auto* a = m_acceptor.Get()) a->OnLongPress.Remove(m_OnLongPress);
  }
  void OnPush() override {
    m_acceptor.Reset();
    m_OnLongPress.Clear();
    callBack.Clear();
  }

 protected:
  void ReturnToPool(InputEventRegisterInfo<>* self) override { PutBack<InputlongPressRegisterInfo>(self); }
};

// The three drag tokens differ only in their event and the acceptor chain they hook.
template <class Event, InputUIEventDragCallBack DragAcceptor::*Chain>
class InputDragRegisterInfoOf : public InputEventRegisterInfo<Event> {
 public:
  engine::Ref<DragAcceptor> m_acceptor;
  InputUIEventDragCallBack m_handler;  // hooked to the acceptor's chain of this phase

  void AddListener() override {
    InputEventRegisterInfo<Event>::AddListener();
    if (auto* a = m_acceptor.Get()) (a->*Chain).Combine(m_handler);
  }
  void RemoveListener() override {
    InputEventRegisterInfo<Event>::RemoveListener();
    if (auto* a = m_acceptor.Get()) (a->*Chain).Remove(m_handler);
  }
  void OnPush() override {
    m_acceptor.Reset();
    m_handler.Clear();
    this->callBack.Clear();
  }
};

class InputDragRegisterInfo final : public InputDragRegisterInfoOf<InputUIOnDragEvent, &DragAcceptor::m_OnDrag> {
 protected:
  void ReturnToPool(InputEventRegisterInfo<>* self) override { PutBack<InputDragRegisterInfo>(self); }
};
class InputBeginDragRegisterInfo final
    : public InputDragRegisterInfoOf<InputUIOnBeginDragEvent, &DragAcceptor::m_OnBeginDrag> {
 protected:
  void ReturnToPool(InputEventRegisterInfo<>* self) override { PutBack<InputBeginDragRegisterInfo>(self); }
};
class InputEndDragRegisterInfo final
    : public InputDragRegisterInfoOf<InputUIOnEndDragEvent, &DragAcceptor::m_OnEndDrag> {
 protected:
  void ReturnToPool(InputEventRegisterInfo<>* self) override { PutBack<InputEndDragRegisterInfo>(self); }
};

}  // namespace core
