#pragma once
// Time stamps as counts of 100-nanosecond ticks since 0001-01-01 00:00:00 on the proleptic Gregorian
// calendar: the form stored in records, preferences and wire messages. Local time goes through the C
// library, so it follows the TZ setting (call tzset after changing TZ).

#include <chrono>
#include <cstdint>

namespace engine {

inline constexpr int64_t kTicksPerMillisecond = 10'000;
inline constexpr int64_t kTicksPerSecond = 10'000'000;
inline constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 00:00:00

// UTC ticks of a system-clock instant.
int64_t TicksFromTimePoint(std::chrono::system_clock::time_point t);
// The instant of UTC ticks; ticks beyond what the system clock can hold (about 1678 to 2262 with a
// nanosecond clock) give its earliest or latest instant rather than overflow.
std::chrono::system_clock::time_point TimePointFromTicks(int64_t ticks);

int64_t UtcNowTicks();
// Local wall-clock ticks: UTC shifted by the local zone's offset at this instant.
int64_t LocalNowTicks();

struct DateTime {
  int year, month, day, hour, minute, second, millisecond;
  int dayOfWeek;  // 0 = Sunday
  int dayOfYear;  // 1 = 1 January
};

// The calendar fields of ticks, read as they are (no zone shift).
DateTime ToUtcDateTime(int64_t ticks);
// The local calendar fields of UTC ticks, with the zone offset in force at that instant.
DateTime ToLocalDateTime(int64_t utcTicks);

// Ticks of a calendar date and time. Throws std::out_of_range when a field is outside its range
// (year 1-9999, month 1-12, day within the month, hour 0-23, minute and second 0-59, ms 0-999).
int64_t TicksFromDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0);

// Whole seconds since 1970-01-01 00:00 (rounded down); and back, saturating at the ends of int64.
int64_t UnixSecondsFromTicks(int64_t ticks);
int64_t TicksFromUnixSeconds(int64_t seconds);

}  // namespace engine
