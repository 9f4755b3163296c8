/*
 * Raises a fresh event through InputManager in the frame where the key goes down.
 */
#include "core/input/custom_event.h"

#include "core/input/input_manager.h"
#include "engine/input/input.h"

namespace core {

void CustomEvent::EventTriggerLogic() {
  if (!engine::Input::GetKeyDown(engine::Key::Digit1)) return;
  CustomEvent e;
  InputManager::Dispatch(e);
}

}  // namespace core
