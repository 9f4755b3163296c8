/*
 * Reports heap totals from glibc's statistics and owns the low-memory handler chain.
 */
#include "engine/base/memory.h"

#include <malloc.h>

namespace engine {

std::int64_t Memory::TotalReservedBytes() {
  struct mallinfo2 info = mallinfo2();
  // Blocks mapped directly with mmap lie outside arena, so hblkhd is added.
  return static_cast<std::int64_t>(info.arena + info.hblkhd);
}

std::int64_t Memory::TotalAllocatedBytes() {
  struct mallinfo2 info = mallinfo2();
  return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

void Memory::CollectGarbage() { malloc_trim(0); }

Multicast<>& Memory::LowMemory() {
  // Built on first call, so static initialisers can already subscribe.
  static Multicast<> chain;
  return chain;
}

}  // namespace engine
