/*
 * Converts between tick counts, system-clock instants, Unix seconds and calendar fields. Calendar
 * work goes through a day number: ticks are split into whole days and a remainder, and a pair of
 * inverse functions maps days since 1970 to year, month and day. Local time is made by adding the
 * zone offset to UTC ticks and reading the result as if it were UTC. Divisions that may meet
 * negative values round down, and conversions that could overflow stop at the nearest limit.
 */
#include "engine/base/date_time.h"

#include <ctime>
#include <limits>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
using Clock = std::chrono::system_clock;

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
// Divides exactly, giving 719162 days, so no part of a day is lost when moving between the two
// epochs.
constexpr int64_t kUnixEpochDays = kUnixEpochTicks / kTicksPerDay;  // days from 0001-01-01 to 1970-01-01

int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t out = 0;
  // A sum can overflow only when both terms have the same sign, so the sign of b tells which end
  // was passed.
  if (__builtin_add_overflow(a, b, &out)) return b > 0 ? kMax : kMin;
  return out;
}

// Plain division rounds toward zero, which would put instants before an epoch in the wrong day or
// second. FloorDiv(-7, 2) starts from -3 with a remainder and gives -4.
int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int64_t y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm: eras of 400 years,
// years starting in March so the leap day falls last).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // January and February belong to the previous March-based year. For 1970-01-01, y becomes 1969,
  // era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
  z += 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. The last term matters only on the final day of
  // an era: doe 146096 gives 399, where without it the result would be 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

// The local zone's offset from UTC, in seconds, at the instant `unix_seconds`. 0 when the C library
// cannot tell (an instant beyond its calendar).
long LocalOffsetSeconds(int64_t unix_seconds) {
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return 0;
  // The offset includes daylight saving time when it is in force at that instant.
  return local.tm_gmtoff;
}

int64_t ShiftToLocal(int64_t utc_ticks) {
  const long offset = LocalOffsetSeconds(UnixSecondsFromTicks(utc_ticks));
  return SaturatingAdd(utc_ticks, static_cast<int64_t>(offset) * kTicksPerSecond);
}

void Require(bool ok, const char* field, int value) {
  if (!ok) throw std::out_of_range(std::string("TicksFromDate: ") + field + " " + std::to_string(value) + " is out of range");
}

}  // namespace

int64_t TicksFromTimePoint(Clock::time_point t) {
  // Rounds down, not toward zero, so an instant 1 ns before 1970 falls in the tick before the
  // epoch.
  return SaturatingAdd(std::chrono::floor<Ticks>(t.time_since_epoch()).count(), kUnixEpochTicks);
}

Clock::time_point TimePointFromTicks(int64_t ticks) {
  int64_t since_epoch = 0;
  // The epoch constant is positive, so this subtraction can overflow only downward.
  if (__builtin_sub_overflow(ticks, kUnixEpochTicks, &since_epoch)) return Clock::time_point::min();
  constexpr Ticks kLatest = std::chrono::duration_cast<Ticks>(Clock::duration::max());
  constexpr Ticks kEarliest = std::chrono::duration_cast<Ticks>(Clock::duration::min());
  if (Ticks(since_epoch) > kLatest) return Clock::time_point::max();
  if (Ticks(since_epoch) < kEarliest) return Clock::time_point::min();
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(Ticks(since_epoch)));
}

int64_t UtcNowTicks() { return TicksFromTimePoint(Clock::now()); }
int64_t LocalNowTicks() { return ShiftToLocal(UtcNowTicks()); }

DateTime ToUtcDateTime(int64_t ticks) {
  // Rounding down keeps in_day between 0 and one tick short of a day, even for negative ticks, so
  // the time fields below are not negative.
  const int64_t days = FloorDiv(ticks, kTicksPerDay);  // since 0001-01-01
  const int64_t in_day = ticks - days * kTicksPerDay;
  const int64_t unix_days = days - kUnixEpochDays;
  int64_t year = 0;
  int month = 0;
  int day = 0;
  CivilFromDays(unix_days, year, month, day);

  DateTime out{};
  out.year = static_cast<int>(year);
  out.month = month;
  out.day = day;
  out.hour = static_cast<int>(in_day / (3600 * kTicksPerSecond));
  out.minute = static_cast<int>(in_day / (60 * kTicksPerSecond) % 60);
  out.second = static_cast<int>(in_day / kTicksPerSecond % 60);
  out.millisecond = static_cast<int>(in_day / kTicksPerMillisecond % 1000);
  // 0001-01-01 was a Monday.
  out.dayOfWeek = static_cast<int>(days - FloorDiv(days + 1, 7) * 7 + 1);
  out.dayOfYear = static_cast<int>(unix_days - DaysFromCivil(year, 1, 1) + 1);
  return out;
}

DateTime ToLocalDateTime(int64_t utcTicks) { return ToUtcDateTime(ShiftToLocal(utcTicks)); }

int64_t TicksFromDate(int year, int month, int day, int hour, int minute, int second, int ms) {
  Require(year >= 1 && year <= 9999, "year", year);
  Require(month >= 1 && month <= 12, "month", month);
  // The month must be checked first, because DaysInMonth uses it as an array index.
  Require(day >= 1 && day <= DaysInMonth(year, month), "day", day);
  Require(hour >= 0 && hour <= 23, "hour", hour);
  Require(minute >= 0 && minute <= 59, "minute", minute);
  Require(second >= 0 && second <= 59, "second", second);
  Require(ms >= 0 && ms <= 999, "millisecond", ms);
  const int64_t days = DaysFromCivil(year, month, day) + kUnixEpochDays;
  const int64_t seconds = int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
  return days * kTicksPerDay + seconds * kTicksPerSecond + int64_t{ms} * kTicksPerMillisecond;
}

// One tick before 1970 gives -1, not 0.
int64_t UnixSecondsFromTicks(int64_t ticks) {
  // Split before subtracting so that no tick count can overflow.
  return FloorDiv(ticks, kTicksPerSecond) - kUnixEpochTicks / kTicksPerSecond;
}

int64_t TicksFromUnixSeconds(int64_t seconds) {
  int64_t scaled = 0;
  if (__builtin_mul_overflow(seconds, kTicksPerSecond, &scaled)) return seconds > 0 ? kMax : kMin;
  // Only large positive seconds can saturate here, since the epoch being added is positive.
  return SaturatingAdd(scaled, kUnixEpochTicks);
}

}  // namespace engine
