#pragma once
// Memory: what the engine tells about its own memory, and the device's low-memory notification.
//
// The totals are the process heap as the allocator sees it: "reserved" is what it holds from the system,
// "allocated" what is handed out of that. Assets of this engine are owned by their holders and freed with the
// last one, so there is no separate sweep for unreferenced assets: CollectGarbage hands the heap's free pages
// back to the system instead.
//
// The platform raises the low-memory notification (a device front end when the system warns; tests by hand).
// Main thread only.

#include <cstdint>

#include "engine/base/multicast.h"

namespace engine {

class Memory {
 public:
  static std::int64_t TotalReservedBytes();
  static std::int64_t TotalAllocatedBytes();
  static void CollectGarbage();

  static Multicast<>& LowMemory();
  static void RaiseLowMemory() { LowMemory().Raise(); }
};

}  // namespace engine
