#pragma once
// MemoryManager: samples the device memory, says whether memory must be released, and runs the clean-up
// sequence that a status switch (when memory is short), the hot update and the low-memory notification call.
//
// The sampling and the automatic unloading (one unused asset a frame while memory stays short, one bundle file
// a frame after its countdown) run only after Init, on the entry object's late-update chain. Sizes are in MiB.
//
// Main thread only.

#include <cstdint>

#include "resources/memory_slots.h"

namespace res {

class MemoryManager {
 public:
  static inline bool OpenAutoMemoryClean = true;
  static inline double totalReservedMemory = 0;   // the engine's heap, sampled every frame outside Release
  static inline double totalAllocatedMemory = 0;
  static inline float freeMemory = 0;              // the device, from the last sample
  static inline float usedMemory = 0;
  static inline float allMemory = 0;
  static inline float UpdateMemoryTime = 0.5f;     // seconds between device samples
  static inline float tempTime = 0;                // countdown to the next device sample

  static MemorySlots& Slots();

  // Subscribes the sampling to the late-update chain and the low-memory notification; a second call does
  // nothing (it would sample and unload twice a frame).
  static void Init();
  static void Update() { MonitorMemorySize(); }
  static void MonitorMemorySize();
  // The developer profile view's panel; it shows nothing yet.
  static void GUI() {}

  static bool NeedReleaseMemory();
  static void OnLowMemoryCallBack();

  // In order: the FreeMemory event, hidden windows, the pool, the language tables, the table, config and record
  // caches, then the heap. The unused-asset list of the unload policy is left as it is.
  static void FreeMemory();
  static void FreeHeapMemory();

  static double ByteToM(std::int64_t byteCount) { return static_cast<double>(byteCount) / 1048576.0; }

  // Back to a fresh process: samples zeroed, slots emptied, not initialised. For tests.
  static void ResetForTests();

 private:
  static inline bool s_isInit = false;
};

}  // namespace res
