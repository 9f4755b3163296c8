#pragma once
// CustomEvent: the sample operation event. Loaded on the operation proxy as its own creator, it watches the
// digit key "1" of the main row and raises one CustomEvent on the input bus for each press. It carries nothing
// beyond the time stamp every input event has.
//
//   InputOperationEventProxy::LoadEventCreater<CustomEvent>();
//   InputManager::AddListener<CustomEvent>(handler);  // the key is the class name

#include <boost/describe/class.hpp>

#include "core/input/input_event.h"
#include "core/input/input_proxy.h"

namespace core {

class CustomEvent : public InputEventOf<CustomEvent, IInputOperationEventBase>, public IInputOperationEventCreater {
 public:
  // Reads the engine's keyboard state of this frame: a key held down over several frames went down once.
  void EventTriggerLogic() override;

  BOOST_DESCRIBE_CLASS(CustomEvent, (IInputEventBase), (), (), ())
};

}  // namespace core
