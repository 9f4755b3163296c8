// The remote console's parts without a network: settings, capture, information registry, boot gestures.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "console_fixture.h"
#include "engine/input/input.h"
#include "peernet/aes_utils.h"

namespace {

using testing_support::ConsoleFixture;

class ConsolePartsTest : public ConsoleFixture {};

// Unencrypted JSON is still used, at the price of one logged error. Text that can't be read logs
// two and falls back to the default port 9123, while an empty or missing resource gives the same
// default silently.
TEST_F(ConsolePartsTest, SettingsTable) {
  diag::ERCSettingData custom;
  custom.netPort = 9200;
  custom.loginKey = "k";
  custom.loginPassword = "d";
  struct Case {
    const char* name;
    std::optional<std::string> text;
    int port;
    std::size_t errors;
  };
  const Case cases[] = {
      {"encrypted", diag::ERCSettingData::Encrypt(custom), 9200, 0},
      {"plain JSON", std::string(R"({"netPort":9300,"loginKey":"k","loginPassword":"d"})"), 9300, 1},
      {"garbage", std::string("not json at all"), 9123, 2},
      {"empty", std::string(), 9123, 0},
      {"missing", std::nullopt, 9123, 0},
  };
  for (const auto& c : cases) {
    // A new capture for each case, so the error count holds nothing from the cases before it.
    testing_support::LogCapture log;
    diag::ERCSettingData::ResetForTests();
    diag::ERCSettingData::SetResourceSource([&] { return c.text; });
    const auto s = diag::ERCSettingData::GetCofig();
    EXPECT_EQ(s.netPort, c.port) << c.name;
    EXPECT_EQ(log.Errors().size(), c.errors) << c.name;
    // An error may say that the text is bad but must not quote it, since the settings hold the
    // login password.
    for (const auto& e : log.Errors()) EXPECT_EQ(e.find("loginPassword"), std::string::npos) << c.name;
  }
}

TEST_F(ConsolePartsTest, CreateFileReplacesALongerFile) {
  const std::string path = dir.Path() / "sub" / "f.txt";
  ASSERT_TRUE(diag::ERCSettingData::CreateFile(path, "a much longer first text"));
  // The second text is shorter on purpose: a write that did not cut the file would leave the end
  // of the first one behind.
  ASSERT_TRUE(diag::ERCSettingData::CreateFile(path, "short"));
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "short");
  EXPECT_FALSE(diag::ERCSettingData::CreateFile("", "x"));
}

// Covers a difference in the last character, a text that is only the beginning of the other, and
// empty text, which equals nothing but empty text.
TEST_F(ConsolePartsTest, ConstantTimeEqualsTable) {
  EXPECT_TRUE(diag::ConstantTimeEquals("abc", "abc"));
  EXPECT_FALSE(diag::ConstantTimeEquals("abc", "abd"));
  EXPECT_FALSE(diag::ConstantTimeEquals("abc", "ab"));
  EXPECT_FALSE(diag::ConstantTimeEquals("", "a"));
  EXPECT_TRUE(diag::ConstantTimeEquals("", ""));
}

TEST_F(ConsolePartsTest, RateLimiterCountsEachAddressAndForgetsAgedFailures) {
  diag::ConsoleServerSettings s;
  s.maxFailedLogins = 2;
  s.loginWindowSeconds = 60;
  diag::SetConsoleSettings(s);
  using Clock = diag::LoginRateLimiter::Clock;
  diag::LoginRateLimiter limiter;
  // The limiter takes the time as an argument, so the test moves the clock by adding seconds and
  // never has to sleep.
  const Clock::time_point t0{};
  limiter.Failed("10.0.0.1", t0);
  limiter.Failed("10.0.0.1", t0);
  EXPECT_FALSE(limiter.Allowed("10.0.0.1", t0));
  EXPECT_TRUE(limiter.Allowed("10.0.0.2", t0));
  // A caller without an address is let through even while another address is blocked.
  EXPECT_TRUE(limiter.Allowed("", t0));
  EXPECT_TRUE(limiter.Allowed("10.0.0.1", t0 + std::chrono::seconds(61)));  // aged out of the window
  // Many sources failing once each do not pile up once their failures have aged.
  for (std::size_t i = 0; i < diag::LoginRateLimiter::kSweepAbove + 10; ++i)
    limiter.Failed("10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250), t0);
  // The quotient and remainder by 250 make each address different, for example 1 and 1 for i =
  // 251, so the number of entries really passes the sweep threshold.
  EXPECT_GE(limiter.Addresses(), diag::LoginRateLimiter::kSweepAbove);
  // At 120 s all earlier failures are older than the 60 s window. Adding one more while over the
  // threshold drops them, which leaves just the new address.
  limiter.Failed("10.9.9.9", t0 + std::chrono::seconds(120));
  EXPECT_EQ(limiter.Addresses(), 1u);
}

TEST_F(ConsolePartsTest, CaptureNumbersUniquelyUnderContentionAndKeepsTheBound) {
  diag::ConsoleServerSettings s = diag::ConsoleSettings();
  s.logCapacity = 1000;
  diag::SetConsoleSettings(s);
  // Keeps the 2000 test lines out of the console; the echo is a global switch, so it is turned on
  // again after the threads have joined.
  engine::Debug::SetConsoleEcho(false);
  constexpr int kThreads = 4, kLines = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < kLines; ++i) engine::Debug::Log("line");
    });
  for (auto& t : threads) t.join();
  engine::Debug::SetConsoleEcho(true);
  const auto lines = diag::LogService::GetLogDatas();
  ASSERT_EQ(lines.size(), 1000u);  // the newest within the bound
  // Numbers start at 0, so 4 threads of 500 lines end at 1999, and the 1000 lines kept are 1000 to
  // 1999. The loop below then shows that no number is missing or given twice.
  EXPECT_EQ(lines.back().index, kThreads * kLines - 1);
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].index, lines[i - 1].index + 1);
}

TEST_F(ConsolePartsTest, AHandlerThatLogsIsCapturedWithoutDeadlock) {
  bool inner = false;
  const int id = diag::LogService::AddLogEventHandler([&](const diag::LogData& line) {
    if (line.condition == "outer" && !inner) {
      // Set before the nested call, so the handler can log only once even though its own line
      // comes back to it.
      inner = true;
      engine::Debug::Log("inner");
    }
  });
  engine::Debug::Log("outer");
  diag::LogService::RemoveLogEventHandler(id);
  const auto lines = diag::LogService::GetLogDatas();
  ASSERT_GE(lines.size(), 2u);
  // The outer line is stored before its handlers run, so the line logged by the handler comes
  // after it.
  EXPECT_EQ(lines[lines.size() - 2].condition, "outer");
  EXPECT_EQ(lines.back().condition, "inner");
}

// A capture thread runs the line handlers from the list as it was when its line began, so it may be
// inside one just as another thread removes it: the removal waits for that call to end.
TEST_F(ConsolePartsTest, RemovingALineHandlerWaitsForACallOnAnotherThread) {
  // The handler raises inside once it has been entered and then spins until release. The main
  // thread sets removed only after the removal has returned, and sawRemoved keeps what the handler
  // saw of it.
  std::atomic<bool> inside{false}, release{false}, removed{false}, sawRemoved{false};
  const int id = diag::LogService::AddLogEventHandler([&](const diag::LogData& line) {
    if (line.condition != "slow line") return;
    inside = true;
    while (!release) std::this_thread::yield();
    // Read as the handler's last act: true here means that the removal returned while this call
    // was still running.
    sawRemoved = removed.load();
  });
  std::thread capture([] { diag::LogService::LogMessageReceived("slow line", "", engine::LogType::Log); });
  while (!inside) std::this_thread::yield();
  // The call is held a while, so a removal that does not wait has long returned when it ends.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release = true;
  });
  diag::LogService::RemoveLogEventHandler(id);
  removed = true;
  capture.join();
  releaser.join();
  EXPECT_FALSE(sawRemoved) << "RemoveLogEventHandler returned while the handler still ran";
}

// A capture thread can hold the handler list from just before a service detached: the service may
// then be gone by the time that thread runs our handler, which must find nothing to push for.
TEST_F(ConsolePartsTest, AServiceCanGoWhileAnotherThreadIsCapturing) {
  engine::Debug::SetConsoleEcho(false);
  std::atomic<bool> stop{false};
  // Captures lines without pause, so that services are started and destroyed in the middle of its
  // calls.
  std::thread logger([&] {
    while (!stop.load()) diag::LogService::LogMessageReceived("busy", "", engine::LogType::Log);
  });
  for (int i = 0; i < 300; ++i) {
    // Each turn starts a service and destroys it at the end of the loop body. Many short lives
    // make it likely that one ends during a capture; a handler that touched the dead service would
    // then show as a crash.
    auto service = std::make_unique<diag::LogService>();
    service->OnStart();
    std::this_thread::yield();
  }
  // The logger loops until it sees this flag, so it must be set before the join.
  stop = true;
  logger.join();
  engine::Debug::SetConsoleEcho(true);
  EXPECT_FALSE(diag::LogService::GetLogDatas().empty());
}

TEST_F(ConsolePartsTest, LongLinesAreCutWithAMarkerAndTextFormHasNoBreakWithoutStack) {
  diag::LogData line;
  line.condition = std::string(20000, 'x');
  line.stackTrace = std::string(20000, 's');
  // Both parts are far too long, so each must be cut and marked, and the limit holds for their
  // sum, not for each part.
  const auto cut = diag::LogService::FitForPacket(line);
  EXPECT_LE(cut.condition.size() + cut.stackTrace.size(), diag::LogService::kMaxLineBytes + 20);
  EXPECT_TRUE(cut.condition.ends_with(diag::LogService::kCutMarker));
  EXPECT_TRUE(cut.stackTrace.ends_with(diag::LogService::kCutMarker));
  diag::LogData shortLine;
  // The time counts ten million units to the second. The first term falls on a midnight and the
  // second adds 13 h 5 min 9 s, or 47109 s, which prints as 13:05:09.
  shortLine.logTime = 621355968000000000LL + (13LL * 3600 + 5 * 60 + 9) * 10000000LL;
  shortLine.index = 7;
  shortLine.condition = "hi";
  EXPECT_EQ(shortLine.ToString(), "[13:05:09] [7] hi");
  shortLine.stackTrace = "at x";
  EXPECT_EQ(shortLine.ToString(), "[13:05:09] [7] hi\nat x");
}

TEST_F(ConsolePartsTest, AddInfoValueTable) {
  testing_support::LogCapture log;
  using diag::AppInfoService;
  AppInfoService::AddInfoValue("System Info", "Graphics", "Max Tex Size", std::int32_t{4096});
  // The first value fixes the entry's type. A later value of another type is refused with a log
  // line, and the number stays.
  AppInfoService::AddInfoValue("System Info", "Graphics", "Max Tex Size", std::string("big"));
  EXPECT_TRUE(log.Contains(" Path:System Info/Graphics/Max Tex Size already have value Type:System.Int32 can not set "
                           "Value Type:System.String"));
  EXPECT_EQ(AppInfoService::GetShowInfoData("System Info", "Graphics", "Max Tex Size")->value, "4096");
  AppInfoService::AddInfoValue("Custom Info", "App", "Name", std::string("a\"b"), "the name");
  // A value of the same type replaces the old one, and leaving out the description keeps the
  // earlier one. Values are held as JSON text, hence the quotes around c below.
  AppInfoService::AddInfoValue("Custom Info", "App", "Name", std::string("c"));
  const auto* entry = AppInfoService::GetShowInfoData("Custom Info", "App", "Name");
  EXPECT_EQ(entry->value, "\"c\"");
  EXPECT_EQ(entry->discription, "the name");
  AppInfoService::AddInfoValue("Custom Info", "", "k", true);
  EXPECT_TRUE(log.Contains("typeName or label or key cant be null"));
  AppInfoService::AddInfoValue("Custom Info", "L", "k", std::nullopt);
  EXPECT_TRUE(log.Contains("value cant be null! typeName:Custom Info label:L key:k"));
  // An enumeration is written as its number, not its name.
  EXPECT_EQ(AppInfoService::JsonOf(diag::NPOTSupport::Restricted), "1");
  EXPECT_EQ(AppInfoService::JsonOf(false), "false");
  AppInfoService::Send2AllPlayer(*entry);  // no server: nothing, no crash
}

TEST_F(ConsolePartsTest, KeyboardChordFiresOnceAndNotWithRightShift) {
  int fired = 0;
  diag::ConsoleBootManager::Init(diag::ERCSettingData{}, [&] { ++fired; });
  using engine::Input;
  using engine::Key;
  // One frame: input is sampled first, so that the detectors see the keys pressed since the last
  // frame.
  const auto frame = [] {
    Input::Sample();
    diag::ConsoleBootManager::OnUpdate();
  };
  Input::PressKey(Key::A);
  Input::PressKey(Key::RightShift);
  Input::PressKey(Key::F12);
  frame();
  EXPECT_EQ(fired, 0);
  // The other keys are still held, so adding the left shift completes the chord; the right shift
  // did not stand in for it.
  Input::PressKey(Key::LeftShift);
  frame();
  EXPECT_EQ(fired, 1);
  Input::ReleaseAll();
  frame();
  // The full chord again, after all keys were released: the callback runs once for each Init, not
  // once for each press.
  Input::PressKey(Key::A);
  Input::PressKey(Key::LeftShift);
  Input::PressKey(Key::F12);
  frame();
  EXPECT_EQ(fired, 1);
}

TEST_F(ConsolePartsTest, TouchCornerTable) {
  engine::Screen::SetSize(1080, 1920);
  struct Case {
    float x, y;
    int fingers;
    bool fires;
  };
  // On this screen the corner spans a third of the width (1080 / 3 = 360) and the top third of the
  // height (above 1920 * 2 / 3 = 1280). Its edges don't count, so 359 by 1281 fires while 360,
  // 1280 and x = 0 do not. A second finger rules the gesture out.
  const Case cases[] = {{359, 1281, 1, true}, {360, 1281, 1, false}, {359, 1280, 1, false},
                        {0, 1500, 1, false},  {100, 1500, 2, false}};
  for (const auto& c : cases) {
    // Detectors and touches are cleared for each row, so one that has fired or a finger still down
    // can't affect the next.
    diag::ConsoleBootManager::ResetForTests();
    engine::Input::Reset();
    int fired = 0;
    diag::ConsoleBootManager::Init(diag::ERCSettingData{}, [&] { ++fired; });
    std::vector<engine::Touch> touches;
    for (int f = 0; f < c.fingers; ++f) {
      engine::Touch t;
      t.fingerId = f;
      t.position = {c.x, c.y};
      touches.push_back(t);
    }
    engine::Input::InjectTouches(touches);
    engine::Input::Sample();
    diag::ConsoleBootManager::OnUpdate();
    EXPECT_EQ(fired, c.fires ? 1 : 0) << c.x << "," << c.y << " fingers " << c.fingers;
  }
  engine::Input::Reset();
}

TEST_F(ConsolePartsTest, AThrowingDetectorDoesNotStopTheOthers) {
  // Throws from both calls, so the manager has to catch each one; either escaping would end the
  // test before its checks.
  struct Throwing : diag::BootFunctionBase {
    void OnInit(const diag::ERCSettingData&, std::function<void()>) override { throw std::runtime_error("boom"); }
    void OnUpdate() override { throw std::runtime_error("boom"); }
    void OnGUI() override {}
  };
  auto& kinds = diag::ConsoleBootManager::Kinds();
  // Placed first, so the other detectors are set up and updated after the throwing one and would
  // be skipped if its exception ended the loop.
  kinds.insert(kinds.begin(), [] { return std::make_unique<Throwing>(); });
  testing_support::LogCapture log;
  diag::ConsoleBootManager::Init(diag::ERCSettingData{}, [] {});
  diag::ConsoleBootManager::OnUpdate();
  // The list of kinds is shared and outlives this test, so the extra entry is removed again; its
  // type is local to this function.
  kinds.erase(kinds.begin());
  EXPECT_EQ(diag::ConsoleBootManager::Count(), 3u);
  EXPECT_TRUE(log.Contains("KeyboardBootConsole.init"));
  EXPECT_GE(log.Errors().size(), 2u);
  diag::ConsoleBootManager::ResetForTests();
  diag::ConsoleBootManager::OnUpdate();  // no detectors: nothing
}

}  // namespace
