#pragma once
// Press and drag acceptors: components that turn the UI pointer events on their object into callbacks.
//
// LongPressAcceptor, per press: pointer down reports PressDown; while held, scaled frame time accumulates
// and, once strictly past `LongPressTime`, the press counts as handled and (with a callback) LongPress is
// reported, once; pointer up reports PressUp and then Click unless a long press was reported. Release and
// (re-)enabling return it to idle. DragAcceptor hands begin drag, drag and end drag on with the pointer data.

#include <boost/describe/class.hpp>

#include "core/input/input_event.h"
#include "engine/scene/component.h"
#include "engine/base/multicast.h"
#include "engine/ui/ui_event_system.h"

namespace core {

using InputUIEventLongPressCallBack = engine::Multicast<InputUIEventType>;
using InputUIEventDragCallBack = engine::Multicast<engine::PointerEventData&>;

class LongPressAcceptor : public engine::Component, public engine::PointerHandler {
 public:
  float LongPressTime = 1;  // seconds held before a long press
  float m_Timer = 0;
  bool isPress = false;
  bool isDispatch = false;   // the long press of this press has been handled
  bool isLongPress = false;  // ... and was reported
  InputUIEventLongPressCallBack OnLongPress;

  void ResetAcceptor();

  std::uint8_t HandledPointerEvents() const override { return engine::kPointerDown | engine::kPointerUp; }
  void OnPointerDown(engine::PointerEventData&) override;
  void OnPointerUp(engine::PointerEventData&) override;

  BOOST_DESCRIBE_CLASS(LongPressAcceptor, (engine::Component), (LongPressTime), (), ())

 protected:
  void OnEnabled() override { ResetAcceptor(); }
  void OnFrame() override;
};

class DragAcceptor : public engine::Component, public engine::PointerHandler {
 public:
  InputUIEventDragCallBack m_OnBeginDrag;
  InputUIEventDragCallBack m_OnDrag;
  InputUIEventDragCallBack m_OnEndDrag;

  std::uint8_t HandledPointerEvents() const override { return engine::kDragEvents; }
  void OnBeginDrag(engine::PointerEventData& e) override { m_OnBeginDrag.Raise(e); }
  void OnDrag(engine::PointerEventData& e) override { m_OnDrag.Raise(e); }
  void OnEndDrag(engine::PointerEventData& e) override { m_OnEndDrag.Raise(e); }

  BOOST_DESCRIBE_CLASS(DragAcceptor, (engine::Component), (), (), ())
};

// Enters the acceptors in the type registry so that object templates can name them.
void RegisterPressAcceptorTypes();

}  // namespace core
