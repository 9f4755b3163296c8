#include "core/net/http_time_manager.h"

#include <charconv>
#include <ctime>

#include "core/net/url_manager.h"
#include "engine/base/log.h"
#include "engine/base/player_prefs.h"
#include "engine/net/http.h"
#include "engine/scene/component.h"

namespace core {

namespace {

bool ReadInt(std::string_view text, int& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

bool Digits(std::string_view s, std::size_t n) {
  if (s.size() != n) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string DateText(const engine::DateTime& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

// "yyyy-MM-dd", checked as a real date.
bool IsDateText(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  int y = 0, m = 0, d = 0;
  if (!Digits(s.substr(0, 4), 4) || !Digits(s.substr(5, 2), 2) || !Digits(s.substr(8, 2), 2)) return false;
  ReadInt(s.substr(0, 4), y);
  ReadInt(s.substr(5, 2), m);
  ReadInt(s.substr(8, 2), d);
  try {
    engine::TicksFromDate(y, m, d);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

constexpr std::string_view kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "ddd, dd MMM yyyy HH:mm:ss" then `rest`: UTC ticks, with the weekday checked against the date.
std::optional<std::int64_t> ParseRfc1123Fields(std::string_view s, std::string_view& rest) {
  if (s.size() < 25 || s[3] != ',' || s[4] != ' ' || s[7] != ' ' || s[11] != ' ' || s[16] != ' ' || s[19] != ':' ||
      s[22] != ':')
    return std::nullopt;
  int weekday = -1, month = -1;
  for (int i = 0; i < 7; ++i)
    if (s.substr(0, 3) == kDays[i]) weekday = i;
  for (int i = 0; i < 12; ++i)
    if (s.substr(8, 3) == kMonths[i]) month = i + 1;
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  if (weekday < 0 || month < 0 || !Digits(s.substr(5, 2), 2) || !Digits(s.substr(12, 4), 4) ||
      !Digits(s.substr(17, 2), 2) || !Digits(s.substr(20, 2), 2) || !Digits(s.substr(23, 2), 2))
    return std::nullopt;
  ReadInt(s.substr(5, 2), day);
  ReadInt(s.substr(12, 4), year);
  ReadInt(s.substr(17, 2), hour);
  ReadInt(s.substr(20, 2), minute);
  ReadInt(s.substr(23, 2), second);
  std::int64_t ticks = 0;
  try {
    ticks = engine::TicksFromDate(year, month, day, hour, minute, second);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (engine::ToUtcDateTime(ticks).dayOfWeek != weekday) return std::nullopt;
  rest = s.substr(25);
  return ticks;
}

}  // namespace

HTTPTimeSlots& HTTPTimeManager::Slots() {
  static HTTPTimeSlots slots;
  return slots;
}

HTTPTimeManager::Time::Time() {
  _Action_SaveCurrentTimeStamp.Add<&Time::SaveCurrentTimeStamp>();
  _Action_SaveLastLoginDateTime.Add<&Time::SaveLastLoginDateTime>();
}

bool HTTPTimeManager::Time::IsNewDay() const {
  const std::string last = LastLoginDate.empty() ? std::to_string(LastLoginDateTime) : LastLoginDate;
  const std::string cur = LastLoginDate.empty() ? std::to_string(CurLoginDateTime) : CurLoginDate;
  // A day stored by an older build is compared as it was stored: by the day of the month.
  const bool result = LastLoginDate.empty() ? LastLoginDateTime != CurLoginDateTime : LastLoginDate != CurLoginDate;
  engine::Debug::Log("上次登录时间:" + last);
  engine::Debug::Log("本次登录时间:" + cur);
  engine::Debug::Log(std::string("是否是新的一天") + (result ? "True" : "False"));
  return result;
}

void HTTPTimeManager::Time::SaveLastLoginDateTime(const std::string& value) {
  engine::PlayerPrefs::SetString(KeyLastLoginDateTime, value);
}

void HTTPTimeManager::Time::SaveCurrentTimeStamp(std::int64_t value) {
  engine::PlayerPrefs::SetString(KeyRealTimeStap, std::to_string(value));
}

double HTTPTimeManager::Time::Time_Current() const {
  const std::string text = engine::PlayerPrefs::GetString(KeyTimeCurrent);
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    engine::Debug::Log("当前时间  未  初始化");
    return 0;
  }
  return value;
}

std::string HTTPTimeManager::URL() const {
  if (!url1.empty()) return url1;
  return URLManager::GetURL(c_urlKey).value_or(std::string());
}

void HTTPTimeManager::Init_HttpTime(engine::Component& runner) {
  const std::string url = URL();
  if (url.empty()) {
    engine::Debug::LogWarning(std::string("HTTPTimeManager: no web-time URL (") + c_urlKey + " of URLConfig); no day check");
    return;
  }
  runner.StartRoutine(IEGetHTTPDateTime(url));
}

engine::Routine HTTPTimeManager::IEGetHTTPDateTime(std::string url) {
  engine::HttpRequest request = engine::Http::Get(url, timeoutSeconds);
  co_await engine::WaitUntil{[&request] { return request.isDone(); }};
  if (!request.error().empty()) co_return;  // no network: nothing changes
  CheckDay(request.GetResponseHeader("DATE"));
}

void HTTPTimeManager::CheckDay(const std::optional<std::string>& dateHeader) {
  if (!dateHeader) {
    engine::Debug::Log("DATE is null");
    return;
  }
  const std::optional<engine::DateTime> now = FormattingGMT(*dateHeader);
  if (!now) {
    engine::Debug::LogError("HTTPTimeManager: the Date header \"" + *dateHeader + "\" does not read; no new day");
    return;
  }
  Timer_t.CurLoginDateTime = now->day;
  Timer_t.CurLoginDate = DateText(*now);
  bool readable = true;
  if (engine::PlayerPrefs::HasKey(KeyLastLoginDateTime)) {
    const std::string stored = engine::PlayerPrefs::GetString(KeyLastLoginDateTime);
    int day = 0;
    if (IsDateText(stored)) {
      Timer_t.LastLoginDate = stored;
      ReadInt(stored.substr(8, 2), Timer_t.LastLoginDateTime);
    } else if (!stored.empty() && stored.size() <= 2 && Digits(stored, stored.size()) && ReadInt(stored, day) &&
               day >= 1 && day <= 31) {
      Timer_t.LastLoginDate.clear();  // an older build's day of the month
      Timer_t.LastLoginDateTime = day;
    } else {
      engine::Debug::LogError("HTTPTimeManager: the stored day \"" + stored + "\" of " + KeyLastLoginDateTime +
                              " does not read; no new day");
      readable = false;
    }
  } else {
    // First start: today is the last day.
    Timer_t.LastLoginDateTime = Timer_t.CurLoginDateTime;
    Timer_t.LastLoginDate = Timer_t.CurLoginDate;
  }
  if (!Timer_t._Action_SaveLastLoginDateTime.Empty()) Timer_t._Action_SaveLastLoginDateTime.Raise(Timer_t.CurLoginDate);
  if (readable && Timer_t.IsNewDay()) RefreshDrawLotteryTimes();
}

void HTTPTimeManager::RefreshDrawLotteryTimes() {
  engine::Debug::Log("刷新每日剩余抽奖次数！");
  if (Slots().refresh_draw_lottery_times) Slots().refresh_draw_lottery_times();
}

engine::Routine HTTPTimeManager::IEGetHTTP_Time(std::string url) {
  while (true) {
    engine::HttpRequest request = engine::Http::Get(url, timeoutSeconds);
    co_await engine::WaitUntil{[&request] { return request.isDone(); }};
    if (request.error().empty()) {
      auto header = request.GetResponseHeader("DATE");
      if (!header) {
        engine::Debug::Log("DATE is null");
        co_return;
      }
      if (auto local = FormattingGMT(*header)) {
        const int fields[6] = {local->year, local->month, local->day, local->hour, local->minute, local->second};
        if (!Timer_t._Action_SaveCurrentTimeStamp.Empty()) Timer_t._Action_SaveCurrentTimeStamp.Raise(GetTimeStamp(fields));
      }
    }
    co_await engine::WaitRealSeconds{1};
  }
}

std::optional<engine::DateTime> HTTPTimeManager::FormattingGMT(std::string_view gmt) {
  std::string text(gmt);
  // The offset form ("... GMT+08:00" or "... +08:00"): "GMT" is taken out and the numeric zone read. Else
  // the HTTP date of RFC 1123 ("... GMT"); the general form read besides is the same fields with a numeric
  // zone or none (UTC).
  if (text.find("+0") != std::string::npos)
    for (std::size_t at = text.find("GMT"); at != std::string::npos; at = text.find("GMT")) text.erase(at, 3);
  std::string_view rest;
  std::optional<std::int64_t> utc = ParseRfc1123Fields(text, rest);
  if (!utc) return std::nullopt;
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  std::string upper(rest);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!upper.empty() && upper != "GMT" && upper != "UTC") {
    const std::string_view z = rest;
    int hh = 0, mm = 0;
    const bool colon = z.size() == 6 && z[3] == ':' && Digits(z.substr(1, 2), 2) && Digits(z.substr(4, 2), 2);
    const bool plain = z.size() == 5 && Digits(z.substr(1, 4), 4);
    if (!(colon || plain) || (z[0] != '+' && z[0] != '-')) return std::nullopt;
    ReadInt(z.substr(1, 2), hh);
    ReadInt(z.substr(z.size() - 2, 2), mm);
    if (hh > 14 || mm > 59) return std::nullopt;
    const std::int64_t offset = (hh * 60 + mm) * 60 * engine::kTicksPerSecond;
    *utc -= z[0] == '+' ? offset : -offset;
  }
  return engine::ToLocalDateTime(*utc);
}

std::int64_t HTTPTimeManager::GetTimeStamp(const int (&t)[6]) {
  std::tm tm{};
  tm.tm_year = t[0] - 1900;
  tm.tm_mon = t[1] - 1;
  tm.tm_mday = t[2];
  tm.tm_hour = t[3];
  tm.tm_min = t[4];
  tm.tm_sec = t[5];
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm));
}

std::optional<std::int64_t> HTTPTimeManager::GetTimeSqite(std::string_view s) {
  if (s.size() != 19 || s[10] != ' ' || s[13] != ':' || s[16] != ':') return std::nullopt;
  std::string date(s.substr(0, 10));
  for (char& c : date)
    if (c == '/') c = '-';
  if (!IsDateText(date)) return std::nullopt;
  int f[6] = {};
  ReadInt(std::string_view(date).substr(0, 4), f[0]);
  ReadInt(std::string_view(date).substr(5, 2), f[1]);
  ReadInt(std::string_view(date).substr(8, 2), f[2]);
  if (!Digits(s.substr(11, 2), 2) || !Digits(s.substr(14, 2), 2) || !Digits(s.substr(17, 2), 2)) return std::nullopt;
  ReadInt(s.substr(11, 2), f[3]);
  ReadInt(s.substr(14, 2), f[4]);
  ReadInt(s.substr(17, 2), f[5]);
  if (f[3] > 23 || f[4] > 59 || f[5] > 59) return std::nullopt;
  return GetTimeStamp(f);
}

void HTTPTimeManager::ResetForTests() {
  auto& m = Instance();
  m.Timer_t = Time();
  m.url1.clear();
  m.timeoutSeconds = 15;
  Slots() = HTTPTimeSlots{};
}

}  // namespace core
