#pragma once
// The stack's clock: local wall-clock time as 100-nanosecond ticks since 0001-01-01 00:00 local time,
// the current local second, and the "yyyy-MM-dd HH:mm:ss" text of a tick count.
//
// Tests replace the time source (SetLocalTicksSource) so that key indexes, statistics and their texts
// are deterministic; an empty source restores the system clock. Set it before the stack's threads run.

#include <cstdint>
#include <functional>
#include <string>

namespace peernet {

class NetClock {
 public:
  static constexpr std::int64_t kTicksPerSecond = 10'000'000;

  static std::int64_t LocalNowTicks();
  // The second (0–59) of the current local time.
  static int LocalSecond();
  static std::string FormatLocal(std::int64_t localTicks);

  static void SetLocalTicksSource(std::function<std::int64_t()> source);
};

}  // namespace peernet
