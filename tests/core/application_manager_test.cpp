/*
 * Launches an ApplicationManager whose service slots hold recording callbacks and compares the
 * recorded order with the order each mode should give. The statuses and global logic are made from
 * type names, so they write to the fixture's trace through a global pointer, while the slot
 * callbacks write to it directly. A typical test fills the slots, builds an entry object, launches
 * it and then runs frames to see the per-frame chain. Other tests cover how the mode is chosen,
 * what a throwing handler does to each chain, and the joined version text.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/reflect/type_registry.h"

namespace launch_test {

// Objects made from a type name get no constructor argument, so this pointer is how they reach the
// running fixture's trace. It is valid only between the fixture's constructor and destructor; a
// callback outside that span would dereference null.
std::vector<std::string>* g_trace = nullptr;

struct LogicA : core::IApplicationGlobalLogic {
  void Init() override { g_trace->push_back("logic:LogicA"); }
  void Update() override { g_trace->push_back("logic.update"); }
};
// Update is not overridden here, so the one "logic.update" in a frame comes from LogicA alone.
struct LogicB : core::IApplicationGlobalLogic {
  void Init() override { g_trace->push_back("logic:LogicB"); }
};

struct FirstStatus : core::IApplicationStatus {
  void OnEnterStatus() override { g_trace->push_back("status.enter"); }
  void EnterStatusTestData() override { g_trace->push_back("status.testdata"); }
  void OnUpdate() override { g_trace->push_back("status.update"); }
};

// Boost.Describe finds descriptions by argument-dependent lookup, so these lines must stay in the
// same namespace as the structs.
BOOST_DESCRIBE_STRUCT(FirstStatus, (core::IApplicationStatus), ())
BOOST_DESCRIBE_STRUCT(LogicA, (core::IApplicationGlobalLogic), ())
BOOST_DESCRIBE_STRUCT(LogicB, (core::IApplicationGlobalLogic), ())

}  // namespace launch_test


namespace {

using namespace launch_test;
using core::AppMode;
using core::ApplicationManager;

class LaunchTest : public testing_support::CoreFixture {
 protected:
  // Registration must come before any launch, because the entry object refers to these types only
  // by name. The names it uses carry no namespace: "FirstStatus", not "launch_test::FirstStatus".
  LaunchTest() {
    g_trace = &trace;
    engine::TypeRegistry::Instance().Register<FirstStatus>();
    engine::TypeRegistry::Instance().Register<LogicA>();
    engine::TypeRegistry::Instance().Register<LogicB>();
  }
  // The trace is a member and dies with the fixture, so the global must not keep pointing at it.
  ~LaunchTest() override { g_trace = nullptr; }

  // Every slot records its call; the per-frame services also subscribe, as the real ones do.
  void FillSlots() {
    auto& s = ApplicationManager::Slots();
    // The returned callback holds its own copy of the text but only a pointer to the fixture, so
    // it must not be called after the fixture is gone.
    auto note = [this](std::string what) { return [this, what] { trace.push_back(what); }; };
    // The update handler is added when the launch calls the slot, not when the slot is filled. The
    // order of the per-frame chain therefore follows the order of the launch, and a service that
    // was not started has no handler.
    auto subscribe = [this](std::string what) {
      return [this, what] {
        trace.push_back(what + ".init");
        ApplicationManager::s_OnApplicationUpdate.Add([this, what] { trace.push_back(what + ".update"); });
      };
    };
    s.gui_console_init = subscribe("console");
    // Writes both flags into one entry: bundle false and cache true give
    // "resources(resources,cache)".
    s.resource_initialize = [this](bool bundle, bool cache) {
      trace.push_back(std::string("resources(") + (bundle ? "bundle" : "resources") + "," + (cache ? "cache" : "nocache") + ")");
    };
    s.ui_manager_init = note("ui");
    // A timer waiting from before the launch shows where the timers' step sits in the chain.
    core::Timer::CallBackOfIntervalTimer(0, [this](core::TimerArgs) { trace.push_back("timer.update"); });
    s.ad_manager_init = subscribe("ad");
    s.audio_init = note("audio");
    s.http_time_init = [this](ApplicationManager&) { trace.push_back("httptime"); };
    s.memory_manager_init = note("memory");
    s.input_manager_init = note("input");
    s.log_init = [this](bool open) { trace.push_back(open ? "log(on)" : "log(off)"); };
    s.sdk_manager_init = note("sdk");
    s.language_manager_init = note("language");
    // Calls on_launch at once, so whatever the launch passes in runs inside this call, right after
    // the replay entry. Without the call, that part would not run.
    s.develop_replay_init = [this](bool quick, std::function<void()> on_launch) {
      trace.push_back(quick ? "replay(quick)" : "replay(menu)");
      on_launch();
    };
    ApplicationManager::s_OnApplicationModuleInitEnd.Add([this] { trace.push_back("init-end"); });
  }

  // Builds an entry object that has not been launched yet. Tests may still change its fields
  // before they hand ownership to Launch.
  std::unique_ptr<ApplicationManager> Entry(AppMode mode, std::string status = "FirstStatus") {
    auto app = std::make_unique<ApplicationManager>();
    app->m_AppMode = mode;
    app->m_Status = std::move(status);
    app->m_globalLogic = {"LogicA", "LogicB"};
    return app;
  }

  std::vector<std::string> trace;
};

TEST_F(LaunchTest, LiveLaunchRunsInItsOrder) {
  FillSlots();
  auto& app = Launch(Entry(AppMode::QA));
  // The memory, input, log, sdk, language and replay slots are filled as well, so their absence
  // here shows that the live launch does not call them.
  EXPECT_EQ(trace, (std::vector<std::string>{"console.init", "resources(resources,cache)", "ui", "ad.init",
                                             "audio", "httptime", "logic:LogicA", "logic:LogicB",
                                             "status.enter", "init-end"}));
  EXPECT_TRUE(app.Owner().SurvivesSceneLoads());
  EXPECT_EQ(app.Owner().Name(), "ApplicationManager");
  EXPECT_TRUE(engine::Application::RunInBackground());
  EXPECT_EQ(engine::Screen::SleepTimeout(), engine::Screen::NeverSleep);
  EXPECT_EQ(engine::Application::TargetFrameRate(), 30);

  // The per-frame chain: console, status, timers, adverts, global logic.
  trace.clear();
  // The timer with delay 0 was set before the launch but left no entry in the launch trace; its
  // first call comes in this frame, between the status and the adverts.
  Frames(1);
  EXPECT_EQ(trace, (std::vector<std::string>{"console.update", "status.update", "timer.update", "ad.update",
                                             "logic.update"}));
}

TEST_F(LaunchTest, TheSceneCanChooseTheAlternativeLaunch) {
  FillSlots();
  auto entry = Entry(AppMode::Developing);
  // The flag has to be set before Launch, which is where the choice between the two launch orders
  // is made.
  entry->m_useLaunchBackUp = true;
  Launch(std::move(entry));
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.front(), "resources(resources,cache)") << "the alternative launch starts with the resources";
  EXPECT_NE(std::find(trace.begin(), trace.end(), "replay(quick)"), trace.end());
  EXPECT_EQ(std::find(trace.begin(), trace.end(), "ad.init"), trace.end()) << "it starts no adverts";
}

// With no console started, nothing subscribes ahead of the status, so "status.update" moves to the
// front of the chain.
TEST_F(LaunchTest, ReleaseStartsNoConsoleAndTheChainStartsWithTheStatus) {
  FillSlots();
  Launch(Entry(AppMode::Release));
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "console.init"), 0);
  trace.clear();
  Frames(1);
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.front(), "status.update");
}

// An empty status name is a valid setting: no status becomes current, yet the end-of-launch event
// is still raised.
TEST_F(LaunchTest, EmptyFirstStatusEntersNothingButEndsTheLaunch) {
  FillSlots();
  Launch(Entry(AppMode::Developing, ""));
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "status.enter"), 0);
  EXPECT_EQ(trace.back(), "init-end");
  EXPECT_EQ(core::ApplicationStatusManager::s_currentAppStatus, nullptr);
}

TEST_F(LaunchTest, LaunchRunsWithEveryServiceSlotEmpty) {
  Launch(Entry(AppMode::QA));
  // "init-end" is missing because FillSlots, which subscribes to that event, was not called. Empty
  // slots are skipped, and the logic and status still start.
  EXPECT_EQ(trace, (std::vector<std::string>{"logic:LogicA", "logic:LogicB", "status.enter"}));
  Frames(2);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "status.update"), 2);
}

TEST_F(LaunchTest, ModeComesFromThePreference) {
  struct Case {
    const char* pref;  // null: no preference
    AppMode scene;
    engine::RuntimePlatform platform;
    AppMode expected;
    bool error;
  };
  using P = engine::RuntimePlatform;
  // A preference may be an exact mode name or a number, with spaces around the number ignored: " 2
  // " gives Release and "1" gives QA. Names are case-sensitive, so "release" logs an error and the
  // scene's QA stays. Numbers outside the modes, such as 7 and -1, and an empty text also keep the
  // scene's mode with an error. On the two editor platforms listed, the preference is ignored
  // without an error.
  const Case cases[] = {
      {nullptr, AppMode::Release, P::Android, AppMode::Release, false},
      {"QA", AppMode::Release, P::Android, AppMode::QA, false},
      {"Developing", AppMode::Release, P::LinuxPlayer, AppMode::Developing, false},
      {"1", AppMode::Release, P::Android, AppMode::QA, false},
      {" 2 ", AppMode::Developing, P::Android, AppMode::Release, false},
      {"release", AppMode::QA, P::Android, AppMode::QA, true},
      {"abc", AppMode::Release, P::Android, AppMode::Release, true},
      {"7", AppMode::Release, P::Android, AppMode::Release, true},
      {"-1", AppMode::Release, P::Android, AppMode::Release, true},
      {"", AppMode::Release, P::Android, AppMode::Release, true},
      {"QA", AppMode::Release, P::WindowsEditor, AppMode::Release, false},
      {"QA", AppMode::Release, P::OSXEditor, AppMode::Release, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pref ? c.pref : "(none)");
    // Each case needs a fresh start, and the preference and platform must be in place before
    // Launch reads them.
    Restart();
    engine::PlayerPrefs::DeleteAll();
    if (c.pref) engine::PlayerPrefs::SetString("AppMode", c.pref);
    engine::Application::SetPlatform(c.platform);
    // Cleared just before the launch, so any error found below belongs to this case.
    log.Clear();
    auto& app = Launch(Entry(c.scene));
    EXPECT_EQ(app.m_AppMode, c.expected);
    EXPECT_EQ(ApplicationManager::AppMode(), c.expected);
    EXPECT_EQ(!log.Errors().empty(), c.error);
    if (c.error) {
      EXPECT_NE(log.Errors()[0].find("<- was not found in AppMode"), std::string::npos);
    }
    // The launch went on either way.
    EXPECT_EQ(core::ApplicationStatusManager::s_currentAppStatusName, "FirstStatus");
  }
}

// With no entry object the fallback is Developing, both for a missing preference and for an
// unreadable one. The preference is read again on each call, so a change shows at once.
TEST_F(LaunchTest, ReadingTheModeWithoutAnEntryObjectCreatesNothing) {
  EXPECT_EQ(ApplicationManager::AppMode(), AppMode::Developing);
  engine::PlayerPrefs::SetString("AppMode", "Release");
  EXPECT_EQ(ApplicationManager::AppMode(), AppMode::Release);
  engine::PlayerPrefs::SetString("AppMode", "junk");
  EXPECT_EQ(ApplicationManager::AppMode(), AppMode::Developing);
  EXPECT_EQ(ApplicationManager::Existing(), nullptr);
  EXPECT_EQ(world->ObjectCount(), 0u);
}

TEST_F(LaunchTest, UnguardedChainStopsAtAThrowingHandlerForThatRaiseOnly) {
  Launch(Entry(AppMode::Release, ""));
  int before = 0, after = 0;
  ApplicationManager::s_OnApplicationUpdate.Add([&] { ++before; });
  // The throw ends the current raise but does not unsubscribe anything: over three frames the
  // first handler runs three times, the last one never, and three exceptions are logged.
  ApplicationManager::s_OnApplicationUpdate.Add([] { throw std::runtime_error("frame handler failed"); });
  ApplicationManager::s_OnApplicationUpdate.Add([&] { ++after; });
  Frames(3);
  EXPECT_EQ(before, 3);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(log.Of(engine::LogType::Exception).size(), 3u);  // the engine reports each frame's failure
}

// The focus event is raised twice, and each raise logs one error and stops at the throwing
// handler. The quit event has its own chain, so its handler still runs.
TEST_F(LaunchTest, GuardedChainsLogOneErrorAndSkipTheRest) {
  Launch(Entry(AppMode::Release, ""));
  std::vector<bool> seen;
  bool later = false;
  ApplicationManager::s_OnApplicationFocus.Add([&](bool f) { seen.push_back(f); });
  ApplicationManager::s_OnApplicationFocus.Add([](bool) { throw std::runtime_error("focus failed"); });
  ApplicationManager::s_OnApplicationFocus.Add([&](bool) { later = true; });
  int quits = 0;
  ApplicationManager::s_OnApplicationQuit.Add([&] { ++quits; });
  world->SetFocus(false);
  world->SetFocus(true);
  world->Quit();
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  EXPECT_FALSE(later);
  ASSERT_EQ(log.Errors().size(), 2u);
  EXPECT_NE(log.Errors()[0].find("std::runtime_error: focus failed"), std::string::npos);
  EXPECT_EQ(quits, 1);
}

TEST_F(LaunchTest, AlternativeLaunchOrders) {
  struct Case {
    AppMode mode;
    std::vector<std::string> expected;
  };
  // Release turns the log off and has neither console nor replay. QA starts both, and loads the
  // status test data before entering the status. In both modes the language comes after the
  // status.
  const Case cases[] = {
      {AppMode::Release,
       {"resources(resources,cache)", "audio", "memory", "input", "ui", "log(off)", "sdk",
        "logic:LogicA", "logic:LogicB", "status.enter", "language", "init-end"}},
      {AppMode::QA,
       {"resources(resources,cache)", "audio", "memory", "input", "ui", "console.init",
        "replay(quick)", "sdk", "logic:LogicA", "logic:LogicB", "status.testdata", "status.enter", "language",
        "init-end"}},
  };
  for (const auto& c : cases) {
    Restart();
    // An entry object whose creation does nothing: the launch under test is called by hand.
    auto& app = Launch(Entry(c.mode, ""));
    // The launch above may already have recorded the global logic, so the core is reset, the slots
    // are filled and the trace is cleared before the call under test.
    ResetCore();
    FillSlots();
    trace.clear();
    // Set only now, so that the status is entered by the call below and not by the first launch.
    app.m_Status = "FirstStatus";
    app.AppLaunchBackUp();
    EXPECT_EQ(trace, c.expected) << core::AppModeName(c.mode);
  }
}

// With the hot-update slot empty, "0.0" is appended, so "1.4.2" becomes "1.4.2.0.0"; a filled slot
// supplies its own text instead.
TEST_F(LaunchTest, VersionJoinsTheApplicationAndHotUpdateVersions) {
  engine::Application::SetVersion("1.4.2");
  EXPECT_EQ(ApplicationManager::Version(), "1.4.2.0.0");
  ApplicationManager::Slots().hot_update_version = [] { return std::string("2.5"); };
  EXPECT_EQ(ApplicationManager::Version(), "1.4.2.2.5");
}

}  // namespace
