#pragma once
// MemoryInfo: the kernel's memory figures from /proc/meminfo (the path can be pointed elsewhere), the
// memory budget for the platform, and a garbage collection of the Java runtime.

#include <cstdint>
#include <string>
#include <string_view>

namespace sdk {

// Byte counts, all 0 until read.
struct meminf {
  std::int64_t memtotal = 0;
  std::int64_t memfree = 0;
  std::int64_t memused = 0;
  std::int64_t memavailable = 0;
  std::int64_t active = 0;
  std::int64_t inactive = 0;
  std::int64_t cached = 0;
  std::int64_t swapcached = 0;
  std::int64_t swaptotal = 0;
  std::int64_t swapfree = 0;
};

class MemoryInfo {
 public:
  using meminf = sdk::meminf;


  static inline meminf minf;
  static constexpr float limitNum = 100.0f;

  static std::string& MeminfoPath();  // "/proc/meminfo"

  // False when the file does not exist (minf unchanged); true after a read.
  static bool GetMemoryInfo();
  // The budget in MiB, or -1 for none (every platform but the iPhone).
  static float GetMemoryLimit();
  static void gc_Collect();

  // Applies one line of the file to `into`; false when a line of a known name carries no usable figure.
  static bool ApplyLine(std::string_view line, meminf& into);
};

}  // namespace sdk
