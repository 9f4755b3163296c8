#pragma once
// A static handler that hears every network event of one class (received messages, connection states),
// subscribed at most once.
//
// The front's Dispose (and so a second front Init, and every test reset of the front) drops the bus's
// network dispatchers and every listener on them. A manager that kept "subscribed" in a flag of its own
// would go deaf for good after that: its next Init would see the flag and do nothing. So whether the
// handler listens is read off the bus itself, and an Init after the front was made again listens again.

#include <algorithm>

#include "core/input/input_manager.h"
#include "engine/base/multicast.h"

namespace online::bus_listener {

template <class Event, auto F>
bool Listening() {
  const auto ids = core::InputManager::GetDispatcher<Event>().OnEventDispatch.Ids();
  return std::find(ids.begin(), ids.end(), engine::HandlerId{nullptr, engine::FunctionKeyOf<F>()}) != ids.end();
}

// Subscribes F to every event of the class unless it is subscribed already.
template <class Event, auto F>
void Listen() {
  if (Listening<Event, F>()) return;
  core::InputEventHandle<Event> handle;
  handle.template Add<F>();
  core::InputManager::AddAllEventListener<Event>(handle);
}

template <class Event, auto F>
void Stop() {
  core::InputManager::GetDispatcher<Event>().OnEventDispatch.template Remove<F>();
}

}  // namespace online::bus_listener
