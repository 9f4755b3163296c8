#include "peernet/net_clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace peernet {
namespace {

constexpr std::int64_t kUnixEpochTicks = 621355968000000000;  // 1970-01-01 in ticks since 0001-01-01

std::mutex& SourceLock() {
  static std::mutex m;
  return m;
}
std::function<std::int64_t()>& Source() {
  static std::function<std::int64_t()> source;
  return source;
}

std::int64_t SystemLocalTicks() {
  const auto now = std::chrono::system_clock::now();
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  const std::time_t secs = static_cast<std::time_t>(us / 1'000'000);
  std::tm local{};
  localtime_r(&secs, &local);
  return kUnixEpochTicks + us * 10 + static_cast<std::int64_t>(local.tm_gmtoff) * NetClock::kTicksPerSecond;
}

// Days since 0001-01-01 to a proleptic Gregorian date (Howard Hinnant's civil_from_days, shifted).
void CivilFromDays(std::int64_t days, int& y, unsigned& m, unsigned& d) {
  std::int64_t z = days - 719162 + 719468;  // to days since 1970-01-01, then to the 0000-03-01 era base
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0));
}

}  // namespace

std::int64_t NetClock::LocalNowTicks() {
  {
    std::lock_guard lock(SourceLock());
    if (Source()) return Source()();
  }
  return SystemLocalTicks();
}

int NetClock::LocalSecond() {
  const std::int64_t ticks = LocalNowTicks();
  return static_cast<int>((ticks / kTicksPerSecond) % 60);
}

std::string NetClock::FormatLocal(std::int64_t localTicks) {
  if (localTicks < 0) localTicks = 0;
  const std::int64_t secs = localTicks / kTicksPerSecond;
  const std::int64_t days = secs / 86400;
  const std::int64_t rest = secs % 86400;
  int y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(days, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", y, m, d, static_cast<int>(rest / 3600),
                static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return buf;
}

void NetClock::SetLocalTicksSource(std::function<std::int64_t()> source) {
  std::lock_guard lock(SourceLock());
  Source() = std::move(source);
}

}  // namespace peernet
