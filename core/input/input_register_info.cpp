/*
 * Keeps the two halves of a token in step: the listener on the bus under eventKey, and the handler
 * combined into a widget's callback chain. The widget kinds do the bus half through their base
 * class, then the widget half. Recycle ends a token's use by calling RemoveListener and then
 * ReturnToPool, and OnPush drops the references a pooled token must not keep.
 */
#include "core/input/input_register_info.h"

namespace core {

// --- the untyped token -----------------------------------------------------------------------------
void InputEventRegisterInfo<>::OnInit() {}
void InputEventRegisterInfo<>::OnPop() {}
void InputEventRegisterInfo<>::OnPush() {}
void InputEventRegisterInfo<>::AddListener() {}
void InputEventRegisterInfo<>::RemoveListener() {}

// Unregistering comes first because it needs the widget, handler and callback that OnPush clears.
void InputEventRegisterInfo<>::Recycle(std::unique_ptr<InputEventRegisterInfo> token) {
  if (!token) return;
  token->RemoveListener();
  // Ownership leaves this pointer because PutBack wraps the same object in a new unique_ptr of its
  // concrete kind; two owners would delete it twice.
  InputEventRegisterInfo* raw = token.release();
  raw->ReturnToPool(raw);
}

// These match the extern declarations in the header; a kind declared there but missing here fails
// to link.
template class InputEventRegisterInfo<InputUIOnClickEvent>;
template class InputEventRegisterInfo<InputUILongPressEvent>;
template class InputEventRegisterInfo<InputUIOnDragEvent>;
template class InputEventRegisterInfo<InputUIOnBeginDragEvent>;
template class InputEventRegisterInfo<InputUIOnEndDragEvent>;
template class InputEventRegisterInfo<InputUIOnScrollEvent>;
template class InputEventRegisterInfo<InputUIOnMouseEvent>;

// --- click ---------------------------------------------------------------------------------------------
void InputButtonClickRegisterInfo::AddListener() {
  // The qualified name calls the base version directly; an unqualified call would re-enter this
  // override without end.
  InputEventRegisterInfo::AddListener();
  if (auto* b = m_button.Get()) b->onClick.Combine(m_OnClick);
}
void InputButtonClickRegisterInfo::RemoveListener() {
  InputEventRegisterInfo::RemoveListener();
  if (auto* b = m_button.Get()) b->onClick.Remove(m_OnClick);
}
void InputButtonClickRegisterInfo::OnPush() {
  m_button.Reset();
  m_OnClick.Clear();
  callBack.Clear();
}
// Overridden per kind, since the inherited version would cast to the base type and use that type's
// pool.
void InputButtonClickRegisterInfo::ReturnToPool(InputEventRegisterInfo<>* self) {
  PutBack<InputButtonClickRegisterInfo>(self);
}

// --- long press ------------------------------------------------------------------------------------------
void InputlongPressRegisterInfo::AddListener() {
  InputEventRegisterInfo::AddListener();
  if (auto* a = m_acceptor.Get()) a->OnLongPress.Combine(m_OnLongPress);
}
void InputlongPressRegisterInfo::RemoveListener() {
  InputEventRegisterInfo::RemoveListener();
  if (auto* a = m_acceptor.Get()) a->OnLongPress.Remove(m_OnLongPress);
}
void InputlongPressRegisterInfo::OnPush() {
  m_acceptor.Reset();
  m_OnLongPress.Clear();
  callBack.Clear();
}
void InputlongPressRegisterInfo::ReturnToPool(InputEventRegisterInfo<>* self) {
  PutBack<InputlongPressRegisterInfo>(self);
}

// --- drags ---------------------------------------------------------------------------------------------
template <class Event, InputUIEventDragCallBack DragAcceptor::*Chain>
void InputDragRegisterInfoOf<Event, Chain>::AddListener() {
  InputEventRegisterInfo<Event>::AddListener();
  // Chain is fixed at compile time: with &DragAcceptor::m_OnBeginDrag the handler joins that chain
  // and no other.
  if (auto* a = m_acceptor.Get()) (a->*Chain).Combine(m_handler);
}
template <class Event, InputUIEventDragCallBack DragAcceptor::*Chain>
void InputDragRegisterInfoOf<Event, Chain>::RemoveListener() {
  InputEventRegisterInfo<Event>::RemoveListener();
  if (auto* a = m_acceptor.Get()) (a->*Chain).Remove(m_handler);
}
template <class Event, InputUIEventDragCallBack DragAcceptor::*Chain>
void InputDragRegisterInfoOf<Event, Chain>::OnPush() {
  m_acceptor.Reset();
  m_handler.Clear();
  // The this-> is required because callBack lives in a base that depends on Event.
  this->callBack.Clear();
}

template class InputDragRegisterInfoOf<InputUIOnDragEvent, &DragAcceptor::m_OnDrag>;
template class InputDragRegisterInfoOf<InputUIOnBeginDragEvent, &DragAcceptor::m_OnBeginDrag>;
template class InputDragRegisterInfoOf<InputUIOnEndDragEvent, &DragAcceptor::m_OnEndDrag>;

void InputDragRegisterInfo::ReturnToPool(InputEventRegisterInfo<>* self) { PutBack<InputDragRegisterInfo>(self); }
void InputBeginDragRegisterInfo::ReturnToPool(InputEventRegisterInfo<>* self) {
  PutBack<InputBeginDragRegisterInfo>(self);
}
void InputEndDragRegisterInfo::ReturnToPool(InputEventRegisterInfo<>* self) {
  PutBack<InputEndDragRegisterInfo>(self);
}

}  // namespace core
