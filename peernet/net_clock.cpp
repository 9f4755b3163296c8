/*
 * Supplies local time from a replaceable source or, when none is set, from the engine's clock.
 * LocalSecond builds on LocalNowTicks, so a replaced source changes both.
 */
#include "peernet/net_clock.h"

#include <cstdio>
#include <mutex>

#include "engine/base/date_time.h"

namespace peernet {
namespace {

std::mutex& SourceLock() {
  static std::mutex m;
  return m;
}
std::function<std::int64_t()>& Source() {
  static std::function<std::int64_t()> source;
  return source;
}

}  // namespace

std::int64_t NetClock::LocalNowTicks() {
  {
    std::lock_guard lock(SourceLock());
    // The source runs while the lock is held, so it must not call back into NetClock: the mutex is
    // not recursive.
    if (Source()) return Source()();
  }
  return engine::LocalNowTicks();
}

int NetClock::LocalSecond() {
  const std::int64_t ticks = LocalNowTicks();
  // For example, 615,000,000 ticks are 61 whole seconds, which gives second 1.
  return static_cast<int>((ticks / kTicksPerSecond) % 60);
}

std::string NetClock::FormatLocal(std::int64_t localTicks) {
  // Local ticks are already shifted into the zone: their calendar fields are read as they are.
  const engine::DateTime t = engine::ToUtcDateTime(localTicks < 0 ? 0 : localTicks);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buf;
}

void NetClock::SetLocalTicksSource(std::function<std::int64_t()> source) {
  std::lock_guard lock(SourceLock());
  Source() = std::move(source);
}

}  // namespace peernet
