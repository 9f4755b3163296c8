/*
 * Checks the conversions between tick counts, calendar fields, Unix seconds and system_clock time
 * points. The tick count is the common form: the tests build one from fields, convert it and
 * compare, mostly in both directions. A reference table supplies expected values that do not come
 * from the code under test. The local-time tests change the process-wide TZ variable, so their
 * fixture saves it first and puts it back afterwards, and each of them picks its zone before
 * converting.
 */
#include "engine/base/date_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using namespace engine;

// Ticks start at 0 on 0001-01-01 and there are 10000 to a millisecond, so 12:34:56.789 adds
// 45296789 * 10000 to the day's value. dayOfWeek is 0 for Sunday, and dayOfYear starts at 1.
struct KnownDate {
  int year, month, day, hour, minute, second, ms;
  int64_t ticks;
  int dayOfWeek, dayOfYear;
};

// Reference ticks computed independently from day ordinals (days since 0001-01-01 times a day's ticks).
const KnownDate kKnownDates[] = {
    {1, 1, 1, 0, 0, 0, 0, 0, 1, 1},
    {1970, 1, 1, 0, 0, 0, 0, 621355968000000000, 4, 1},
    {2026, 12, 26, 0, 0, 0, 0, 639338400000000000, 6, 360},
    {2000, 2, 29, 12, 34, 56, 789, 630873792000000000 + 45296789 * 10000LL, 2, 60},
    {1600, 3, 1, 0, 0, 0, 0, 504646848000000000, 3, 61},
    {1899, 12, 31, 23, 59, 59, 999, 599265216000000000 + 86399999 * 10000LL, 0, 365},
    {9999, 12, 31, 23, 59, 59, 999, 3155378112000000000 + 86399999 * 10000LL, 5, 365},
};

TEST(DateTimeTest, KnownDatesBothWays) {
  for (const auto& d : kKnownDates) {
    // Names the table row in a failure, since the checks below are the same for each date.
    SCOPED_TRACE(std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day));
    EXPECT_EQ(TicksFromDate(d.year, d.month, d.day, d.hour, d.minute, d.second, d.ms), d.ticks);
    const DateTime dt = ToUtcDateTime(d.ticks);
    EXPECT_EQ(dt.year, d.year);
    EXPECT_EQ(dt.month, d.month);
    EXPECT_EQ(dt.day, d.day);
    EXPECT_EQ(dt.hour, d.hour);
    EXPECT_EQ(dt.minute, d.minute);
    EXPECT_EQ(dt.second, d.second);
    EXPECT_EQ(dt.millisecond, d.ms);
    EXPECT_EQ(dt.dayOfWeek, d.dayOfWeek);
    EXPECT_EQ(dt.dayOfYear, d.dayOfYear);
  }
}

TEST(DateTimeTest, EveryDayOfTheCalendarRoundTrips) {
  // Walks day by day over whole centuries, leap rules included, checking the fields advance as a
  // calendar does.
  int64_t ticks = TicksFromDate(1599, 12, 31);
  DateTime prev = ToUtcDateTime(ticks);
  // 109800 steps from 1599-12-31 end on 1900-08-15. The walk so meets the leap year 1600 and the
  // century years 1700, 1800 and 1900, which have no 29 February.
  for (int i = 0; i < 300 * 366; ++i) {
    ticks += kTicksPerDay;
    const DateTime dt = ToUtcDateTime(ticks);
    ASSERT_EQ(TicksFromDate(dt.year, dt.month, dt.day), ticks);
    ASSERT_EQ(dt.dayOfWeek, (prev.dayOfWeek + 1) % 7);
    if (dt.year == prev.year) {
      ASSERT_EQ(dt.dayOfYear, prev.dayOfYear + 1);
    } else {
      ASSERT_EQ(dt.dayOfYear, 1);
      // A new year may only follow 31 December, written as 12 * 100 + 31. The first step already
      // takes this branch.
      ASSERT_EQ(prev.month * 100 + prev.day, 1231);
    }
    prev = dt;
  }
}

// Each row breaks one field and leaves the others valid, so a throw can only come from that field.
// The bad days depend on month and year: 1900 is divisible by 100 but not by 400, so it has no 29
// February.
TEST(DateTimeTest, OutOfRangeFieldsThrow) {
  struct Case {
    int y, mo, d, h, mi, s, ms;
  };
  const Case bad[] = {
      {0, 1, 1, 0, 0, 0, 0},     {10000, 1, 1, 0, 0, 0, 0}, {2026, 0, 1, 0, 0, 0, 0},  {2026, 13, 1, 0, 0, 0, 0},
      {2026, 1, 0, 0, 0, 0, 0},  {2025, 2, 29, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0}, {2026, 4, 31, 0, 0, 0, 0},
      {2026, 1, 1, 24, 0, 0, 0}, {2026, 1, 1, -1, 0, 0, 0}, {2026, 1, 1, 0, 60, 0, 0}, {2026, 1, 1, 0, 0, 60, 0},
      {2026, 1, 1, 0, 0, 0, 1000},
  };
  for (const auto& c : bad) {
    EXPECT_THROW(TicksFromDate(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms), std::out_of_range)
        << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s << "." << c.ms;
  }
  // The counterpart to the 1900 row: 2000 is divisible by 400 and keeps its leap day.
  EXPECT_NO_THROW(TicksFromDate(2000, 2, 29));
}

TEST(DateTimeTest, UnixSeconds) {
  EXPECT_EQ(UnixSecondsFromTicks(kUnixEpochTicks), 0);
  EXPECT_EQ(TicksFromUnixSeconds(0), kUnixEpochTicks);
  EXPECT_EQ(TicksFromUnixSeconds(1798243200), TicksFromDate(2026, 12, 26));
  // 1.999 s past midnight still counts as second 1, because the fraction is dropped.
  EXPECT_EQ(UnixSecondsFromTicks(TicksFromDate(2026, 12, 26, 0, 0, 1, 999)), 1798243201);
  // Before 1970 the fraction rounds down, not towards zero.
  EXPECT_EQ(UnixSecondsFromTicks(kUnixEpochTicks - 1), -1);
  // The ends of the range saturate instead of overflowing.
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(TicksFromUnixSeconds(kMax), kMax);
  EXPECT_EQ(TicksFromUnixSeconds(kMin), kMin);
  // Here the multiplication by ticks per second still fits in 64 bits; it is adding the epoch
  // offset that would overflow. This catches a bound that is checked for the product alone.
  EXPECT_EQ(TicksFromUnixSeconds(kMax / kTicksPerSecond), kMax);
  EXPECT_LT(UnixSecondsFromTicks(kMin), 0);
}

TEST(DateTimeTest, SystemClockConversions) {
  using namespace std::chrono;
  const system_clock::time_point epoch{};
  EXPECT_EQ(TicksFromTimePoint(epoch), kUnixEpochTicks);
  EXPECT_EQ(TimePointFromTicks(kUnixEpochTicks), epoch);

  // A tick is 100 ns, so a finer reading would lose digits on the way through ticks. Whole
  // microseconds are 10 ticks each and come back exactly.
  const auto now = time_point_cast<microseconds>(system_clock::now());
  EXPECT_EQ(TimePointFromTicks(TicksFromTimePoint(now)), now);
  // One nanosecond before a tick boundary belongs to the previous tick, so the conversion rounds
  // down.
  EXPECT_EQ(TicksFromTimePoint(now - nanoseconds(1)), TicksFromTimePoint(now) - 1);

  const int64_t utc = UtcNowTicks();
  // The two clocks are read one after the other and may fall in different seconds, hence the
  // tolerance.
  EXPECT_NEAR(static_cast<double>(UnixSecondsFromTicks(utc)), static_cast<double>(std::time(nullptr)), 2.0);

  // Year 1 and year 9999 lie beyond a nanosecond clock: clamped, never wrapped around.
  EXPECT_EQ(TimePointFromTicks(0), system_clock::time_point::min());
  EXPECT_EQ(TimePointFromTicks(TicksFromDate(9999, 12, 31)), system_clock::time_point::max());
  EXPECT_EQ(TimePointFromTicks(std::numeric_limits<int64_t>::min()), system_clock::time_point::min());
  EXPECT_EQ(TimePointFromTicks(std::numeric_limits<int64_t>::max()), system_clock::time_point::max());
}

// Runs a test under a TZ of its own and restores the process's zone afterwards.
class LocalTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string because a later setenv may invalidate the pointer from getenv. An unset
    // TZ leaves old_ empty, which TearDown tells apart from a TZ set to an empty string.
    if (const char* tz = std::getenv("TZ")) old_ = tz;
  }
  void TearDown() override {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // The C library keeps its own zone data, so it has to read TZ again after either branch.
    tzset();
  }
  static void UseZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST_F(LocalTimeTest, FixedOffsetZone) {
  // POSIX zone strings give the offset as hours west, so the minus sign means east. 20:30 UTC on
  // the 26th becomes 04:30 on Sunday the 27th, carrying into the day and the weekday.
  UseZone("CST-8");  // eight hours east of UTC, no daylight saving
  const int64_t utc = TicksFromDate(2026, 12, 26, 20, 30, 15, 250);
  const DateTime local = ToLocalDateTime(utc);
  EXPECT_EQ(local.year, 2026);
  EXPECT_EQ(local.month, 12);
  EXPECT_EQ(local.day, 27);
  EXPECT_EQ(local.hour, 4);
  EXPECT_EQ(local.minute, 30);
  EXPECT_EQ(local.second, 15);
  EXPECT_EQ(local.millisecond, 250);
  EXPECT_EQ(local.dayOfWeek, 0);

  const int64_t shift = LocalNowTicks() - UtcNowTicks();
  // The two current times are read at slightly different moments, so the 28800 s shift is allowed
  // to be off by one second.
  EXPECT_NEAR(static_cast<double>(shift), static_cast<double>(8 * 3600 * kTicksPerSecond),
              static_cast<double>(kTicksPerSecond));
}

TEST_F(LocalTimeTest, OffsetFollowsDaylightSavingAtThatInstant) {
  // Daylight saving runs from the second Sunday in March to the first Sunday in November. Both
  // conversions happen in one run, so an offset taken from the current date would fail one of
  // them.
  UseZone("EST5EDT,M3.2.0,M11.1.0");
  EXPECT_EQ(ToLocalDateTime(TicksFromDate(2026, 1, 15, 12)).hour, 7);  // winter, UTC-5
  EXPECT_EQ(ToLocalDateTime(TicksFromDate(2026, 7, 15, 12)).hour, 8);  // summer, UTC-4
}

TEST_F(LocalTimeTest, UtcZoneLeavesTicksAlone) {
  UseZone("UTC0");
  const int64_t utc = TicksFromDate(2026, 12, 26, 1, 2, 3);
  const DateTime local = ToLocalDateTime(utc);
  EXPECT_EQ(local.hour, 1);
  EXPECT_EQ(local.minute, 2);
  EXPECT_EQ(local.second, 3);
}

}  // namespace
