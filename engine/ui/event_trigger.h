#pragma once
// EventTrigger: pointer events of its object handed to callbacks set up in code, one entry per event kind.
// The object takes exactly the events its entries name (so an object with a drag entry catches drags).

#include <boost/describe/class.hpp>
#include <vector>

#include "engine/base/multicast.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_event_system.h"

namespace engine {

class EventTrigger : public Component, public PointerHandler {
 public:
  struct Entry {
    PointerEvent eventID = kDrag;
    Multicast<PointerEventData&> callback;
  };
  std::vector<Entry> triggers;

  std::uint8_t HandledPointerEvents() const override {
    std::uint8_t set = 0;
    for (const auto& e : triggers) set |= e.eventID;
    return set;
  }
  void OnPointerDown(PointerEventData& e) override { Raise(kPointerDown, e); }
  void OnPointerUp(PointerEventData& e) override { Raise(kPointerUp, e); }
  void OnPointerClick(PointerEventData& e) override { Raise(kPointerClick, e); }
  void OnBeginDrag(PointerEventData& e) override { Raise(kBeginDrag, e); }
  void OnDrag(PointerEventData& e) override { Raise(kDrag, e); }
  void OnEndDrag(PointerEventData& e) override { Raise(kEndDrag, e); }
  void OnScroll(PointerEventData& e) override { Raise(kScroll, e); }

  BOOST_DESCRIBE_CLASS(EventTrigger, (Component), (), (), ())

 private:
  void Raise(PointerEvent kind, PointerEventData& e) {
    // Over a copy: a callback may change the entries.
    const std::vector<Entry> now = triggers;
    for (const auto& entry : now)
      if (entry.eventID == kind) entry.callback.Raise(e);
  }
};

}  // namespace engine
