/*
 * Tracks one press at a time: OnPointerDown starts it, OnFrame times it and OnPointerUp ends it.
 */
#include "core/input/press_acceptors.h"

#include "engine/base/time.h"
#include "engine/reflect/type_registry.h"

namespace core {

void LongPressAcceptor::ResetAcceptor() {
  m_Timer = 0;
  isPress = false;
  isDispatch = false;
  isLongPress = false;
}

void LongPressAcceptor::OnPointerDown(engine::PointerEventData&) {
  isPress = true;
  OnLongPress.Raise(InputUIEventType::PressDown);
}

void LongPressAcceptor::OnPointerUp(engine::PointerEventData&) {
  if (!OnLongPress.Empty()) {
    OnLongPress.Raise(InputUIEventType::PressUp);
    if (!isLongPress) OnLongPress.Raise(InputUIEventType::Click);
  }
  // Comes after the callbacks because isLongPress still has to decide whether Click is raised.
  ResetAcceptor();
}

void LongPressAcceptor::OnFrame() {
  if (!isPress || isDispatch) return;
  m_Timer += engine::Time::DeltaTime();  // scaled: a paused game does not count
  if (m_Timer > LongPressTime) {
    // Set even without a callback, which stops the timing; isLongPress then stays false, so a
    // callback added before release still gets Click.
    isDispatch = true;
    if (!OnLongPress.Empty()) {
      isLongPress = true;
      OnLongPress.Raise(InputUIEventType::LongPress);
    }
  }
}

void RegisterPressAcceptorTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<LongPressAcceptor>();
  registry.Register<DragAcceptor>();
}

}  // namespace core
