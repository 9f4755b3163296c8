/*
 * Converts the engine's input frame to a bus event of plain numbers and back, and raises that
 * event when there is something to record. FromFrame flattens keys and touches into number lists;
 * ToFrame rebuilds them and filters out values the engine types cannot hold. The creater compares
 * each frame with the one it raised last, so a quiet stretch costs one event.
 */
#include "core/input/engine_input_event.h"

#include <cmath>

namespace core {
namespace {

std::vector<int> KeyNumbers(const std::vector<engine::Key>& keys) {
  std::vector<int> out;
  out.reserve(keys.size());
  for (engine::Key k : keys) out.push_back(static_cast<int>(k));
  return out;
}

// Numbers outside 1 to Count - 1 are dropped before the cast, so the result holds only values
// within the Key range.
std::vector<engine::Key> Keys(const std::vector<int>& numbers) {
  std::vector<engine::Key> out;
  for (int n : numbers)
    if (n > 0 && n < static_cast<int>(engine::Key::Count)) out.push_back(static_cast<engine::Key>(n));
  return out;
}

// Keeps the three lowest bits: 0xF becomes 0x7.
std::uint8_t Buttons(int bits) { return static_cast<std::uint8_t>(bits & 0x7); }

}  // namespace

InputEngineFrameEvent InputEngineFrameEvent::FromFrame(const engine::InputFrame& frame) {
  InputEngineFrameEvent e;
  e.m_keysHeld = KeyNumbers(frame.held);
  e.m_keysDown = KeyNumbers(frame.down);
  e.m_keysUp = KeyNumbers(frame.up);
  e.m_buttonsHeld = frame.buttonsHeld;
  e.m_buttonsDown = frame.buttonsDown;
  e.m_buttonsUp = frame.buttonsUp;
  e.m_mouseX = frame.mouse.x;
  e.m_mouseY = frame.mouse.y;
  e.m_scrollX = frame.scroll.x;
  e.m_scrollY = frame.scroll.y;
  e.m_touches.reserve(frame.touches.size() * kTouchFields);
  for (const engine::Touch& t : frame.touches) {
    e.m_touches.insert(e.m_touches.end(),
                       {static_cast<float>(t.fingerId), static_cast<float>(t.phase), t.position.x, t.position.y,
                        t.deltaPosition.x, t.deltaPosition.y, t.deltaTime, static_cast<float>(t.tapCount)});
  }
  return e;
}

engine::InputFrame InputEngineFrameEvent::ToFrame() const {
  engine::InputFrame f;
  f.held = Keys(m_keysHeld);
  f.down = Keys(m_keysDown);
  f.up = Keys(m_keysUp);
  f.buttonsHeld = Buttons(m_buttonsHeld);
  f.buttonsDown = Buttons(m_buttonsDown);
  f.buttonsUp = Buttons(m_buttonsUp);
  f.mouse = {m_mouseX, m_mouseY};
  f.scroll = {m_scrollX, m_scrollY};
  // Only whole groups are read: 20 numbers give two touches, and the last 4 are ignored.
  for (std::size_t i = 0; i + kTouchFields <= m_touches.size(); i += kTouchFields) {
    const float* v = &m_touches[i];
    const float phase = v[1];
    // The negated range test also rejects NaN, which fails every comparison; a fraction such as
    // 1.5 falls to the floor test. The integer cast below relies on both.
    if (!(phase >= 0 && phase <= static_cast<float>(engine::TouchPhase::Canceled)) || phase != std::floor(phase))
      continue;
    engine::Touch t;
    t.fingerId = static_cast<int>(v[0]);
    t.phase = static_cast<engine::TouchPhase>(static_cast<int>(phase));
    t.position = {v[2], v[3]};
    t.deltaPosition = {v[4], v[5]};
    t.deltaTime = v[6];
    t.tapCount = static_cast<int>(v[7]);
    f.touches.push_back(t);
  }
  return f;
}

void EngineInputEventCreater::EventTriggerLogic() {
  engine::InputFrame frame = engine::Input::CurrentFrame();
  // An idle frame like the one raised last adds nothing: a replay idles the frames between pictures (with
  // the pointer where the last one left it, at the origin before the first).
  const bool unchanged = m_last ? *m_last == frame : frame.mouse.x == 0 && frame.mouse.y == 0;
  if (frame.Idle() && unchanged) return;
  InputEngineFrameEvent e = InputEngineFrameEvent::FromFrame(frame);
  // Stored for idle frames too: after a key is released, the first idle frame is raised and the
  // identical ones after it are not. The move comes after FromFrame has read the frame.
  m_last = std::move(frame);
  InputOperationEventProxy::DispatchInputOperationEvent(e, std::string(e.EventName()));
}

}  // namespace core
