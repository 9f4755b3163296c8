/*
 * Gives an input event its time stamp, its text form and, for UI events, the dotted key that its
 * listeners are found under.
 */
#include "core/input/input_event.h"

#include <boost/describe/enum_to_string.hpp>

#include "core/input/replay_clock.h"
#include "core/json/serializer.h"

namespace core {

float IInputEventBase::CurrentClock() { return ReplayClock::CurrentTime(); }

void IInputEventBase::Reset() {
  m_eventKey.clear();
  m_eventKeyId = InputKeyTable::kNone;
  m_t = CurrentClock();
}

std::string IInputEventBase::Serialize() const {
  // The field offsets of the type are those of the most derived object.
  return Serializer::Serialize(dynamic_cast<const void*>(this), EventType(), false, false, false);
}

std::string_view InputUIEventTypeName(InputUIEventType type) {
  // A value with no described enumerator gives empty text, so a key made from it ends in a dot.
  return boost::describe::enum_to_string(type, "");
}

std::string InputUIEventBase::GetEventKey(std::string_view UIName, std::string_view ComponentName,
                                          InputUIEventType type, const std::optional<std::string>& pram) {
  std::string key;
  const std::string_view p = pram ? std::string_view(*pram) : std::string_view();
  const std::string_view t = InputUIEventTypeName(type);
  // The 3 is for the dots: "W", "Btn", "7" and Drag give "W.Btn.7.Drag", 1 + 3 + 1 + 4 + 3 = 12
  // characters.
  key.reserve(UIName.size() + ComponentName.size() + p.size() + t.size() + 3);
  key.append(UIName).append(1, '.').append(ComponentName).append(1, '.').append(p).append(1, '.').append(t);
  return key;
}

}  // namespace core
