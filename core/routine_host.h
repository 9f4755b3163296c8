#pragma once
// RoutineHost: the process-wide component that frame-stepped work of plain (non-component) code runs on,
// such as the table download. The runtime component that hosts such routines installs itself here when it
// is created; the host is held weakly, so a destroyed host simply means there is none.

#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace core {

class RoutineHost {
 public:
  static void Set(engine::Component* host) { Slot() = engine::Ref<engine::Component>(host); }
  static engine::Component* Get() { return Slot().Get(); }
  // Starts the routine on the host; throws engine::Exception when there is no host or it cannot run
  // routines now (its object is inactive).
  static engine::RoutineId Start(engine::Routine routine) {
    engine::Component* host = Get();
    if (host == nullptr) throw engine::Exception("No routine host to start the routine on");
    const engine::RoutineId id = host->StartRoutine(std::move(routine));
    if (id == 0) throw engine::Exception("The routine host " + host->Name() + " cannot run routines now");
    return id;
  }

 private:
  static engine::Ref<engine::Component>& Slot() {
    static engine::Ref<engine::Component> host;
    return host;
  }
};

}  // namespace core
