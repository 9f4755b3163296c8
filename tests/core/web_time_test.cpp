// The web-time day check: the day table on whole local dates (with a fixed time zone), the older build's
// stored day of the month, unreadable headers and stored values, and the request against a loopback server
// (good, odd and missing Date headers, no server, a reply slower than the time-out).

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "core/app/scene_behaviour_runtime.h"
#include "core/net/http_time_manager.h"
#include "core_fixture.h"
#include "engine/net/http.h"
#include "web_test_server.h"

namespace {

using core::HTTPTimeManager;
using namespace std::chrono_literals;

constexpr const char* kThursdayLate = "Thu, 17 Dec 2020 23:30:00 GMT";  // 18 December at UTC+8

// Each test runs in its own process (ctest), so the zone set here is this test's alone.
class WebTimeTest : public testing_support::CoreFixture {
 protected:
  WebTimeTest() {
    // An unset TZ leaves saved_tz_ empty, which tells the destructor to unset the variable again
    // and not to set it to an empty text.
    if (const char* tz = std::getenv("TZ")) saved_tz_ = tz;
    ::setenv("TZ", "CST-8", 1);  // UTC+8, no daylight saving
    ::tzset();
    HTTPTimeManager::ResetForTests();
    // CheckDay announces a new day through this slot, so counting its calls is how the tests see a
    // refill.
    HTTPTimeManager::Slots().refresh_draw_lottery_times = [this] { ++refills; };
  }
  ~WebTimeTest() override {
    engine::Http::Shutdown();
    HTTPTimeManager::ResetForTests();
    if (saved_tz_) ::setenv("TZ", saved_tz_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

  // The fallback text can't be mistaken for a date, so a key that was never written shows up as
  // such in a failed comparison.
  std::string Stored() { return engine::PlayerPrefs::GetString(HTTPTimeManager::KeyLastLoginDateTime, "<none>"); }
  // Runs the launch's check against `url` until its request has ended.
  void RunCheck(const std::string& url, double timeout = 15) {
    auto& m = HTTPTimeManager::Instance();
    m.url1 = url;
    m.timeoutSeconds = timeout;
    m.Init_HttpTime(*core::SceneBehaviourRuntime::Instance());
    // Bounds the wait, so a request that never ends fails the test's checks and does not hang it.
    // The bound is shorter than the default time-out of 15 s.
    auto end = std::chrono::steady_clock::now() + 10s;
    // The body runs once before ActiveCount is looked at, so a request that only begins during the
    // first step is still waited for.
    do {
      engine::Http::Wait(5);
      engine::Http::Poll();
      world->Step(1.0f / 30);
    } while (engine::Http::ActiveCount() > 0 && std::chrono::steady_clock::now() < end);
    // One more frame after the request has ended lets frame-driven code that waits for it finish
    // before the caller checks the results.
    world->Step(1.0f / 30);
  }

  int refills = 0;
  std::optional<std::string> saved_tz_;
};

// The usual header is 23:30 UTC on the 17th, which is 07:30 on the 18th at UTC+8, so a stored
// 2020-12-17 means a new day and 2020-12-18 does not. Whole dates are compared, so the 18th of
// another month also refills; only a stored bare day number is compared by day of the month.
TEST_F(WebTimeTest, DayTable) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;  // empty: first start
    const char* header;
    // A refill needs a readable earlier day that differs from the new one, even if the new one is
    // earlier, as in the offset row. With nothing stored or an unreadable value there is no
    // refill, but the new date is still saved; with an unreadable header the stored value stays as
    // it was.
    bool refill;
    const char* storedAfter;
    bool error;
  } cases[] = {
      {"first start", std::nullopt, kThursdayLate, false, "2020-12-18", false},
      {"same day", "2020-12-18", kThursdayLate, false, "2020-12-18", false},
      {"next day", "2020-12-17", kThursdayLate, true, "2020-12-18", false},
      {"same day of a later month", "2020-11-18", kThursdayLate, true, "2020-12-18", false},
      {"same day of a later year", "2019-12-18", kThursdayLate, true, "2020-12-18", false},
      {"older build, other day", "17", kThursdayLate, true, "2020-12-18", false},
      {"older build, same day of month", "18", kThursdayLate, false, "2020-12-18", false},
      {"stored value unreadable", "abc", kThursdayLate, false, "2020-12-18", true},
      {"stored impossible date", "2020-02-30", kThursdayLate, false, "2020-12-18", true},
      {"offset form", "2020-12-18", "Thu, 17 Dec 2020 23:30:00 GMT+08:00", true, "2020-12-17", false},
      {"odd header", "2020-12-17", "yesterday-ish", false, "2020-12-17", true},
      {"wrong weekday", "2020-12-17", "Fri, 17 Dec 2020 23:30:00 GMT", false, "2020-12-17", true},
  };
  for (const Case& c : cases) {
    // The previous row left a date behind, so the key is removed first; a row without a stored
    // value then really starts with none.
    engine::PlayerPrefs::DeleteKey(HTTPTimeManager::KeyLastLoginDateTime);
    if (c.stored) engine::PlayerPrefs::SetString(HTTPTimeManager::KeyLastLoginDateTime, *c.stored);
    refills = 0;
    log.Clear();
    HTTPTimeManager::Instance().CheckDay(std::string(c.header));
    EXPECT_EQ(refills, c.refill ? 1 : 0) << c.name;
    EXPECT_EQ(Stored(), c.storedAfter) << c.name;
    EXPECT_EQ(!log.Errors().empty(), c.error) << c.name;
    if (!c.error) {
      EXPECT_TRUE(log.Contains(c.refill ? "是否是新的一天True" : "是否是新的一天False")) << c.name;
    }
  }
  log.Clear();
  // A missing header is a case of its own, told apart from header text that can't be read.
  HTTPTimeManager::Instance().CheckDay(std::nullopt);
  EXPECT_TRUE(log.Contains("DATE is null"));
}

// Each time is taken to UTC by its offset and then to the fixture's UTC+8. For example 23:30 at
// -05:00 is 04:30 UTC on the 18th, which is 12:30 local; 23:30 at +08:00 is already local and
// stays on the 17th.
TEST_F(WebTimeTest, HeaderConversionToLocalTime) {
  struct Case {
    const char* text;
    std::optional<int> day, hour;
  } cases[] = {
      {"Thu, 17 Dec 2020 23:30:00 GMT", 18, 7},
      {"Thu, 17 Dec 2020 10:00:00 GMT", 17, 18},
      {"Thu, 17 Dec 2020 23:30:00 +08:00", 17, 23},
      {"Thu, 17 Dec 2020 23:30:00 +0000", 18, 7},
      {"Thu, 17 Dec 2020 23:30:00 -05:00", 18, 12},
      {"", std::nullopt, std::nullopt},
      {"Thu, 32 Dec 2020 23:30:00 GMT", std::nullopt, std::nullopt},
      {"Thu, 17 Dec 2020 23:30:00 GMT trailing", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    auto t = HTTPTimeManager::FormattingGMT(c.text);
    // Stops the test on a mismatch, because the lines below dereference the expected day and hour
    // whenever a time came back.
    ASSERT_EQ(t.has_value(), c.day.has_value()) << c.text;
    if (t) {
      EXPECT_EQ(t->day, *c.day) << c.text;
      EXPECT_EQ(t->hour, *c.hour) << c.text;
    }
  }
  // Year, month counted from 1, day, hour, minute and second in local time; 07:30 less eight hours
  // is 23:30 UTC on the day before.
  const int local[6] = {2020, 12, 18, 7, 30, 0};
  EXPECT_EQ(HTTPTimeManager::GetTimeStamp(local), 1608247800);  // 2020-12-17 23:30:00 UTC
  EXPECT_EQ(HTTPTimeManager::GetTimeSqite("2020/12/18 07:30:00"), 1608247800);
  EXPECT_EQ(HTTPTimeManager::GetTimeSqite("2020-13-18 07:30:00"), std::nullopt);
}

TEST_F(WebTimeTest, AgainstALoopbackServer) {
  testing_support::LoopbackServer server;
  // The handler reads this variable by reference, so assigning it between checks changes what the
  // next reply carries without restarting the server.
  std::string date = kThursdayLate;
  server->Get("/", [&](const httplib::Request&, httplib::Response& res) {
    if (!date.empty()) res.set_header("Date", date);
    res.set_content("page", "text/plain");
  });
  const std::string base = server.Start();

  RunCheck(base + "/");  // first start
  EXPECT_EQ(refills, 0);
  EXPECT_EQ(Stored(), "2020-12-18");

  // One second past local midnight, while the UTC date is still the 18th that is already stored:
  // only a comparison of local dates finds a new day here.
  date = "Fri, 18 Dec 2020 16:00:01 GMT";  // 19 December locally
  RunCheck(base + "/");
  EXPECT_EQ(refills, 1);
  EXPECT_EQ(Stored(), "2020-12-19");

  date = "not a date";
  RunCheck(base + "/");
  EXPECT_EQ(refills, 1);
  EXPECT_EQ(Stored(), "2020-12-19");
  EXPECT_TRUE(log.Contains("the Date header \"not a date\" does not read"));
}

TEST_F(WebTimeTest, NoServerOrASlowOneChangesNothingSilently) {
  engine::PlayerPrefs::SetString(HTTPTimeManager::KeyLastLoginDateTime, "2020-12-01");
  std::string closed;
  {
    testing_support::LoopbackServer gone;
    // The server stops when this block ends, which leaves an address where nothing listens any
    // more.
    closed = gone.Start();
  }
  // Cleared so that the check for an empty log below covers this request alone.
  log.Clear();
  RunCheck(closed + "/");
  EXPECT_EQ(refills, 0);
  EXPECT_EQ(Stored(), "2020-12-01");
  EXPECT_TRUE(log.Lines().empty()) << "no network: nothing is logged";

  testing_support::LoopbackServer slow;
  std::mutex lock;
  std::condition_variable released;
  bool release = false;
  // Holds the reply back until the test releases it, or for 10 s at most, so the 0.2 s time-out
  // below ends the request first.
  slow->Get("/", [&](const httplib::Request&, httplib::Response& res) {
    std::unique_lock hold(lock);
    released.wait_for(hold, 10s, [&] { return release; });
    res.set_header("Date", kThursdayLate);
  });
  const std::string base = slow.Start();
  RunCheck(base + "/", 0.2);
  {
    std::lock_guard hold(lock);
    // Set under the lock, so the handler can't miss the change between testing the flag and going
    // to sleep.
    release = true;
  }
  // Wakes the handler, so that stopping the server, which joins its thread, need not sit out the
  // full 10 s.
  released.notify_all();
  EXPECT_EQ(refills, 0);
  EXPECT_EQ(Stored(), "2020-12-01");
}

TEST_F(WebTimeTest, TheUrlIsASetting) {
  auto& m = HTTPTimeManager::Instance();
  EXPECT_EQ(m.URL(), "") << "no URL table here";
  // With an empty URL the launch's check only logs that there is none and starts no request, hence
  // the active count of 0.
  m.Init_HttpTime(*core::SceneBehaviourRuntime::Instance());
  EXPECT_TRUE(log.Contains("no day check"));
  EXPECT_EQ(engine::Http::ActiveCount(), 0u);
  m.url1 = "http://127.0.0.1:1/";
  EXPECT_EQ(m.URL(), "http://127.0.0.1:1/");
  // The value is kept as text and read again at each call: a number comes back as such, and text
  // that isn't one gives 0 with a log line.
  engine::PlayerPrefs::SetString(HTTPTimeManager::KeyTimeCurrent, "12.5");
  EXPECT_EQ(m.Timer_t.Time_Current(), 12.5);
  engine::PlayerPrefs::SetString(HTTPTimeManager::KeyTimeCurrent, "x");
  EXPECT_EQ(m.Timer_t.Time_Current(), 0);
  EXPECT_TRUE(log.Contains("当前时间  未  初始化"));
}

}  // namespace
