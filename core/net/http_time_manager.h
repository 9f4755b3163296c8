#pragma once
// HTTPTimeManager: once per start, whether a new day has begun since the last start, by the Date header of
// a web server rather than the device clock; on a new day the game's daily draw counters are refilled
// through the slot the game fills.
//
// The day is the whole local date of the web time. It is stored under "KeyLastLoginDateTime" as
// "yyyy-MM-dd"; a value of an older build holds the day of the month only and is compared as such once.
// A Date header that does not read, or a stored value that is neither form, is logged as an error and
// refills nothing (the stored value is then replaced by today's date). A network failure changes nothing.
//
// Main thread only (the check is a frame-stepped routine on the runner the launch gives).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/singleton.h"
#include "engine/base/date_time.h"
#include "engine/base/multicast.h"
#include "engine/scene/routine.h"

namespace engine {
class Component;
}

namespace core {

// What the check calls in the layers above.
struct HTTPTimeSlots {
  std::function<void()> refresh_draw_lottery_times;  // the game's daily counters back to their start values
};

class HTTPTimeManager : public Singleton<HTTPTimeManager> {
 public:
  static constexpr const char* KeyLastLoginDateTime = "KeyLastLoginDateTime";
  static constexpr const char* KeyRealTimeStap = "KeyRealTimeStap";
  static constexpr const char* KeyTimeCurrent = "Time_Current";
  // The URL table's key of the page whose Date header is read.
  static constexpr const char* c_urlKey = "HTTPTimeURL";

  class Time {
   public:
    Time();
    engine::CallBackOf<std::int64_t> _Action_SaveCurrentTimeStamp;
    engine::CallBackOf<const std::string&> _Action_SaveLastLoginDateTime;
    int CurLoginDateTime = 0;   // day of the month of this start, by web time
    int LastLoginDateTime = 0;  // day of the month of the previous start
    std::string CurLoginDate;   // "yyyy-MM-dd" of this start
    std::string LastLoginDate;  // of the previous start; empty when stored by an older build (day only)

    bool IsNewDay() const;
    static void SaveLastLoginDateTime(const std::string& value);
    static void SaveCurrentTimeStamp(std::int64_t value);
    double Time_Current() const;
  };

  Time Timer_t;
  std::string url1;                  // empty: the URL table's; with neither there is no check
  double timeoutSeconds = 15;        // of the request (a setting)

  static HTTPTimeSlots& Slots();

  void Init_HttpTime(engine::Component& runner);
  engine::Routine IEGetHTTPDateTime(std::string url);
  // The day check on a Date header (or its absence), as the routine makes it after a completed request.
  void CheckDay(const std::optional<std::string>& dateHeader);
  void RefreshDrawLotteryTimes();
  engine::Routine IEGetHTTP_Time(std::string url);

  // The header's time in the device's local zone; empty when it does not read.
  static std::optional<engine::DateTime> FormattingGMT(std::string_view gmt);
  // Whole seconds since 1970-01-01 00:00 UTC of a local time {year, month, day, hour, minute, second}.
  static std::int64_t GetTimeStamp(const int (&time)[6]);
  // The same for "yyyy-MM-dd HH:mm:ss" (or with "/"); empty when it does not read.
  static std::optional<std::int64_t> GetTimeSqite(std::string_view str);

  // url1, else the URL table's; empty when neither names one.
  std::string URL() const;

  // Back to a fresh manager and empty slots. For tests.
  static void ResetForTests();
};

}  // namespace core
