#pragma once
// InputEngineFrameEvent: one frame of the engine's own input (keys, mouse buttons, pointer, touches) as an
// event on the input bus, so that a recording of the bus holds what the game read from the engine directly
// (the planet's taps and drags, the laser's aim), not only what came through the UI.
//
// EngineInputEventCreater, loaded on the operation proxy, raises one every frame whose picture is not idle,
// and once more when it turns idle or the idle pointer moves, so that a replay that puts each recorded picture
// back (ApplyToEngine) and idles the frames between gives the game the frames it read.

#include <boost/describe/class.hpp>
#include <optional>
#include <vector>

#include "core/input/input_event.h"
#include "core/input/input_proxy.h"
#include "engine/input/input.h"

namespace core {

class InputEngineFrameEvent : public InputEventOf<InputEngineFrameEvent, IInputOperationEventBase> {
 public:
  static constexpr std::size_t kTouchFields = 8;  // finger, phase, x, y, dx, dy, dt, taps

  std::vector<int> m_keysHeld, m_keysDown, m_keysUp;
  int m_buttonsHeld = 0, m_buttonsDown = 0, m_buttonsUp = 0;
  float m_mouseX = 0, m_mouseY = 0;
  float m_scrollX = 0, m_scrollY = 0;
  std::vector<float> m_touches;  // kTouchFields numbers a touch

  static InputEngineFrameEvent FromFrame(const engine::InputFrame& frame);
  // The picture again. Unknown keys and phases, and a touch list cut short, are dropped.
  engine::InputFrame ToFrame() const;
  // This frame's engine input becomes the event's picture.
  void ApplyToEngine() const { engine::Input::ReplaceFrame(ToFrame()); }

  BOOST_DESCRIBE_CLASS(InputEngineFrameEvent, (IInputEventBase),
                       (m_keysHeld, m_keysDown, m_keysUp, m_buttonsHeld, m_buttonsDown, m_buttonsUp, m_mouseX,
                        m_mouseY, m_scrollX, m_scrollY, m_touches),
                       (), ())
};

class EngineInputEventCreater : public IInputOperationEventCreater {
 public:
  void EventTriggerLogic() override;

 private:
  std::optional<engine::InputFrame> m_last;  // the picture last raised
};

}  // namespace core
