/*
 * Drives ApplicationStatusManager through launches, faded and unfaded switches, failing hooks and
 * window lists, and compares what happened with an expected sequence. Recording statuses and the
 * manager's replaced slots write to one shared trace, so hook calls, input locking, memory checks
 * and window closing appear in their true order. Statuses are found by name, so the fixture
 * registers their types before a test launches one. Most tests begin with StartIn, which discards
 * the launch's own entries, and then step frames by hand to reach exact points of a fade.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_fixture.h"
#include "engine/base/time.h"
#include "engine/reflect/type_registry.h"

namespace status_test {

std::vector<std::string>* g_trace = nullptr;
// Does nothing once the fixture's destructor has cleared the pointer, so a hook called during the
// base fixture's teardown does not touch a trace that is already destroyed.
void Note(const std::string& s) {
  if (g_trace) g_trace->push_back(s);
}

struct Recording : core::IApplicationStatus {
  // Prefixes each entry, so one trace can tell the old status from the new one, as in "home.exit"
  // followed by "play.enter".
  virtual const char* Tag() const = 0;
  void OnCreate() override { Note(std::string(Tag()) + ".create"); }
  void EnterStatusTestData() override { Note(std::string(Tag()) + ".testdata"); }
  void OnEnterStatus() override { Note(std::string(Tag()) + ".enter"); }
  void OnExitStatus() override { Note(std::string(Tag()) + ".exit"); }
  void OnUpdate() override { Note(std::string(Tag()) + ".update"); }
};

struct HomeStatus : Recording {
  const char* Tag() const override { return "home"; }
};
struct PlayStatus : Recording {
  const char* Tag() const override { return "play"; }
};
struct ThrowingExitStatus : Recording {
  const char* Tag() const override { return "bad-exit"; }
  // Replaces the recording version, so a throwing exit leaves no ".exit" entry; the tests look for
  // the logged error instead.
  void OnExitStatus() override { throw std::runtime_error("exit failed"); }
};
struct ThrowingEnterStatus : Recording {
  const char* Tag() const override { return "bad-enter"; }
  void OnEnterStatus() override {
    // Noted before the throw, so the trace still shows that the hook was reached.
    Note("bad-enter.enter");
    throw std::runtime_error("enter failed");
  }
};
struct ThrowingCreateStatus : Recording {
  // Counts constructor runs. It is static because the objects whose OnCreate throws are not kept,
  // and a test must reset it before counting.
  static inline int made = 0;
  ThrowingCreateStatus() { ++made; }
  const char* Tag() const override { return "bad-create"; }
  void OnCreate() override { throw std::runtime_error("create failed"); }
};
// Gets registered like the others but has no status base, which gives a name that resolves to a
// type yet cannot be entered.
struct NotAStatus {};

// Each description names the direct base, which lets reflection follow a status up to
// core::IApplicationStatus. A new status type here needs its own description as well as a Register
// call in the fixture.
BOOST_DESCRIBE_STRUCT(Recording, (core::IApplicationStatus), ())
BOOST_DESCRIBE_STRUCT(HomeStatus, (Recording), ())
BOOST_DESCRIBE_STRUCT(PlayStatus, (Recording), ())
BOOST_DESCRIBE_STRUCT(ThrowingExitStatus, (Recording), ())
BOOST_DESCRIBE_STRUCT(ThrowingEnterStatus, (Recording), ())
BOOST_DESCRIBE_STRUCT(ThrowingCreateStatus, (Recording), ())
BOOST_DESCRIBE_STRUCT(NotAStatus, (), ())

}  // namespace status_test


namespace {

using namespace status_test;
using core::ApplicationStatusManager;

// A window as the window manager would hand it to a status.
struct FakeWindow : core::IStatusWindow, engine::Object {
  std::string name;
  core::UIType layer = core::UIType::Normal;
  core::WindowStatus status = core::WindowStatus::Open;
  int sibling = 0;
  FakeWindow(std::string n, core::UIType l = core::UIType::Normal, int s = 0) : name(std::move(n)), layer(l), sibling(s) {}
  const std::string& WindowName() const override { return name; }
  core::UIType WindowLayer() const override { return layer; }
  core::WindowStatus GetWindowStatus() const override { return status; }
  int WindowSiblingIndex() const override { return sibling; }
  engine::LifeToken WindowLife() const override { return Life(); }
};
struct FakeWindowSubclass : FakeWindow {
  using FakeWindow::FakeWindow;
};

class StatusMachineTest : public testing_support::CoreFixture {
 protected:
  StatusMachineTest() {
    g_trace = &trace;
    auto& r = engine::TypeRegistry::Instance();
    r.Register<HomeStatus>();
    r.Register<PlayStatus>();
    r.Register<ThrowingExitStatus>();
    r.Register<ThrowingEnterStatus>();
    r.Register<ThrowingCreateStatus>();
    r.Register<NotAStatus>();
    // Slots() gives a reference to the manager's shared hooks, so these assignments replace them
    // for the code under test. The lambdas capture this and must not be called after the fixture
    // is gone.
    auto& slots = ApplicationStatusManager::Slots();
    slots.set_event_system_enable = [this](bool on) { trace.push_back(on ? "input.on" : "input.off"); };
    // The entry records that the question was asked. The answer false means no memory has to be
    // released.
    slots.need_release_memory = [this] {
      trace.push_back("memory.check");
      return false;
    };
    slots.close_window = [this](core::IStatusWindow* w, bool anim) {
      trace.push_back("close." + w->WindowName() + (anim ? ".anim" : ".noanim"));
    };
    slots.open_window = [this](const std::string& name) -> core::IStatusWindow* {
      // The fixture owns the windows and hands out raw pointers. Holding them by unique_ptr keeps
      // those addresses valid when the vector grows.
      windows.push_back(std::make_unique<FakeWindow>(name));
      return windows.back().get();
    };
  }
  ~StatusMachineTest() override { g_trace = nullptr; }

  // Launches in the given status and then empties trace and log, so a test sees only what its own
  // calls cause.
  void StartIn(const std::string& status) {
    Launch(status);
    trace.clear();
    log.Clear();
  }

  std::vector<std::string> trace;
  std::vector<std::unique_ptr<FakeWindow>> windows;
};

TEST_F(StatusMachineTest, FirstEntryIsImmediateWithoutFadeOrEnterLine) {
  Launch("HomeStatus");
  EXPECT_EQ(trace, (std::vector<std::string>{"home.create", "home.enter"}));
  EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "HomeStatus");
  // The application object carries its own copy of the name, which has to follow the manager's.
  EXPECT_EQ(core::ApplicationManager::Existing()->currentStatus, "HomeStatus");
  EXPECT_EQ(log.CountStartingWith("Enter "), 0u);
  EXPECT_FALSE(ApplicationStatusManager::IsFading());
}

TEST_F(StatusMachineTest, SameNameDoesNothingButForceReentersTheSameObject) {
  StartIn("HomeStatus");
  auto* before = ApplicationStatusManager::s_currentAppStatus;
  ApplicationStatusManager::EnterStatus<HomeStatus>(false);
  EXPECT_TRUE(trace.empty());
  ApplicationStatusManager::ForceEnterStatus<HomeStatus>(false);
  // There is no second "home.create": forcing leaves and re-enters the cached object, which the
  // pointer comparison below confirms. Last and current name are then both "HomeStatus".
  EXPECT_EQ(trace, (std::vector<std::string>{"home.exit", "memory.check", "home.enter"}));
  EXPECT_EQ(ApplicationStatusManager::s_currentAppStatus, before);
  EXPECT_EQ(ApplicationStatusManager::s_lastAppStatusName, "HomeStatus");
}

TEST_F(StatusMachineTest, FadedSwitchRunsItsStepsAtTheDarkPoint) {
  StartIn("HomeStatus");
  // Gives the status a window of its own, so the switch has something to close.
  ApplicationStatusManager::GetStatus("HomeStatus")->OpenUI("HomeWindow");
  ApplicationStatusManager::EnterStatus<PlayStatus>(true);
  // Only input is switched off at the request; the old status stays current until the dark point.
  EXPECT_EQ(trace, std::vector<std::string>{"input.off"});
  EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "HomeStatus");
  // 0.2 s of unscaled time until the dark point, whatever the time scale.
  engine::Time::SetTimeScale(0);
  Frames(5, 0.03f);  // 0.15 s
  EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "HomeStatus");
  trace.clear();
  // Frame six ends at 0.18 s and still updates home. Frame seven reaches 0.21 s, past 0.2 s, and
  // makes the whole switch before its update, so the list ends with "play.update".
  Frames(2, 0.03f);  // 0.21 s: dark
  EXPECT_EQ(trace, (std::vector<std::string>{"home.update", "input.on", "close.HomeWindow.noanim", "home.exit",
                                             "memory.check", "play.create", "play.enter", "play.update"}));
  EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "PlayStatus");
  EXPECT_EQ(ApplicationStatusManager::s_lastAppStatusName, "HomeStatus");
  EXPECT_EQ(log.Infos(), std::vector<std::string>{"Enter PlayStatus"});
  EXPECT_TRUE(ApplicationStatusManager::IsFading());
  // Seven frames have passed, so nine more make 16 * 0.03 = 0.48 s and the next one 0.51 s. The
  // fade must end between these two.
  Frames(9, 0.03f);  // 0.48 s
  EXPECT_TRUE(ApplicationStatusManager::IsFading());
  Frames(1, 0.03f);  // 0.51 s: clear again
  EXPECT_FALSE(ApplicationStatusManager::IsFading());
}

TEST_F(StatusMachineTest, UnfadedSwitchClosesWindowsWithAnimation) {
  StartIn("HomeStatus");
  ApplicationStatusManager::GetStatus("HomeStatus")->OpenUI("HomeWindow");
  trace.clear();
  ApplicationStatusManager::EnterStatus<PlayStatus>(false);
  // Without a fade the switch is finished when the call returns, no input entries appear, and
  // windows close with their animation. They are still closed before the exit hook runs.
  EXPECT_EQ(trace, (std::vector<std::string>{"close.HomeWindow.anim", "home.exit", "memory.check", "play.create",
                                             "play.enter"}));
  EXPECT_EQ(ApplicationStatusManager::GetStatus("HomeStatus")->GetUIListCount(), 0);
}

// A throwing exit hook never blocks the switch, but the path differs. With a fade the exit has its
// own error line and the memory check still follows; without one the error skips that check.
// PlayStatus becomes current in both cases.
TEST_F(StatusMachineTest, ThrowingExitHookDiffersBetweenFadedAndUnfaded) {
  struct Case {
    bool fade;
    const char* prefix;
    bool memory_checked;
  };
  for (const Case& c : {Case{true, "OnExitStatus Exception PlayStatus ", true},
                        Case{false, "EnterStatus Exception PlayStatus ", false}}) {
    // Gives each case an application of its own, so the second does not begin in the PlayStatus
    // left by the first.
    Restart();
    auto& slots = ApplicationStatusManager::Slots();
    slots.need_release_memory = [this] {
      trace.push_back("memory.check");
      return false;
    };
    Launch("ThrowingExitStatus");
    trace.clear();
    log.Clear();
    ApplicationStatusManager::EnterStatus<PlayStatus>(c.fade);
    Frames(10);
    ASSERT_EQ(log.Errors().size(), 1u) << c.prefix;
    // rfind with position 0 can match only at the start, so this tests the prefix of the message.
    EXPECT_EQ(log.Errors()[0].rfind(c.prefix, 0), 0u) << log.Errors()[0];
    EXPECT_NE(log.Errors()[0].find("exit failed"), std::string::npos);
    bool checked = std::find(trace.begin(), trace.end(), "memory.check") != trace.end();
    EXPECT_EQ(checked, c.memory_checked) << c.prefix;
    EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "PlayStatus");
  }
}

TEST_F(StatusMachineTest, ThrowingEnterHookStillMakesItCurrentAndRaisesTheCallback) {
  StartIn("HomeStatus");
  core::IApplicationStatus* changed_to = nullptr;
  ApplicationStatusManager::OnStatusChangeCallBack.Add([&](core::IApplicationStatus* s) { changed_to = s; });
  ApplicationStatusManager::EnterStatus("ThrowingEnterStatus", false);
  EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "ThrowingEnterStatus");
  // The change callback receives the same object that is now current, although its enter hook
  // threw.
  EXPECT_EQ(changed_to, ApplicationStatusManager::s_currentAppStatus);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Errors()[0].rfind("EnterStatus Exception ThrowingEnterStatus ", 0), 0u);
}

TEST_F(StatusMachineTest, SecondFadedRequestCompletesTheFirstAndReentersTheTarget) {
  StartIn("HomeStatus");
  ApplicationStatusManager::EnterStatus<PlayStatus>(true);
  // 2 * 0.05 = 0.1 s, so the first fade has not reached its dark point when the second request
  // comes.
  Frames(2, 0.05f);
  ApplicationStatusManager::EnterStatus<PlayStatus>(true);  // names not changed yet, so it is not filtered
  // The first switch completed at once.
  EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "PlayStatus");
  trace.clear();
  // 0.25 s takes the second fade past its dark point. As the trace was cleared after the first
  // switch, it holds one exit and one enter of PlayStatus, while the log has counted both entries.
  Frames(5, 0.05f);
  EXPECT_NE(std::find(trace.begin(), trace.end(), "play.exit"), trace.end());
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "play.enter"), 1);
  EXPECT_EQ(log.CountStartingWith("Enter PlayStatus"), 2u);
}

TEST_F(StatusMachineTest, UnknownOrInvalidNameLeavesTheMachineAlone) {
  StartIn("HomeStatus");
  // The first name is unknown to the registry; the second is registered but is no status. Both
  // must fail alike, with and without a fade.
  for (const char* name : {"NoSuchStatus", "NotAStatus"}) {
    for (bool fade : {true, false}) {
      log.Clear();
      trace.clear();
      ApplicationStatusManager::EnterStatus(name, fade);
      // Lets time pass, so a switch put off by a fade would have a chance to show up before the
      // checks.
      Frames(20);
      EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "HomeStatus") << name;
      EXPECT_EQ(core::ApplicationManager::Existing()->currentStatus, "HomeStatus");
      EXPECT_EQ(std::count(trace.begin(), trace.end(), "home.exit"), 0) << name;
      EXPECT_EQ(log.Errors().size(), 1u) << name;
      EXPECT_NE(log.Errors()[0].find(std::string("->") + name + "<-"), std::string::npos);
    }
  }
  // The machine still switches afterwards.
  ApplicationStatusManager::EnterStatus<PlayStatus>(false);
  EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "PlayStatus");
}

TEST_F(StatusMachineTest, FailedCreationIsNotCachedAndNamesStay) {
  StartIn("HomeStatus");
  ThrowingCreateStatus::made = 0;
  ApplicationStatusManager::EnterStatus("ThrowingCreateStatus", false);
  EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "HomeStatus");
  EXPECT_EQ(log.CountStartingWith("EnterStatus Exception ThrowingCreateStatus "), 1u);
  EXPECT_THROW(ApplicationStatusManager::GetStatus("ThrowingCreateStatus"), std::runtime_error);
  // One construction came from EnterStatus and one from GetStatus. A cached failure would have
  // left the count at 1. EnterStatus logs the exception, while GetStatus passes it to the caller.
  EXPECT_EQ(ThrowingCreateStatus::made, 2);  // each lookup tried a fresh instance
}

TEST_F(StatusMachineTest, TestModeEntryUpdatesNoNames) {
  StartIn("HomeStatus");
  ApplicationStatusManager::EnterTestModel<PlayStatus>();
  // Test entry puts the test data hook between create and enter, and makes no memory check. The
  // current name stays "HomeStatus" although PlayStatus has been entered.
  EXPECT_EQ(trace, (std::vector<std::string>{"home.exit", "play.create", "play.testdata", "play.enter"}));
  EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "HomeStatus");
}

TEST_F(StatusMachineTest, WindowListOfAStatus) {
  StartIn("HomeStatus");
  auto* status = ApplicationStatusManager::GetStatus("HomeStatus");
  EXPECT_EQ(status->GetStatusTopUIWindow(), nullptr);

  FakeWindow exact("FakeWindow");
  FakeWindowSubclass sub("FakeWindowSubclass");
  auto& slots = ApplicationStatusManager::Slots();
  std::vector<core::IStatusWindow*> next = {&exact, &sub};
  // Hands out the two prepared windows in order, one per call, so no more than two may be opened
  // through it.
  slots.open_window = [&](const std::string&) {
    auto* w = next.front();
    next.erase(next.begin());
    return w;
  };
  status->OpenUI("FakeWindow");
  status->OpenUI("FakeWindowSubclass");
  EXPECT_EQ(status->GetUIListCount(), 2);
  // Both windows share layer and sibling index, and the one opened last counts as top.
  EXPECT_EQ(status->GetStatusTopUIWindow(), &sub);
  EXPECT_TRUE(status->IsUIOpen<FakeWindow>());
  exact.status = core::WindowStatus::CloseAnim;
  // sub is still open and is a FakeWindow by inheritance, yet the answer is false: the query does
  // not accept a subclass in place of the type asked for.
  EXPECT_FALSE(status->IsUIOpen<FakeWindow>());  // closing
  sub.status = core::WindowStatus::OpenAnim;
  // A window still playing its opening animation already counts as open, unlike one that is
  // closing.
  EXPECT_TRUE(status->IsUIOpen<FakeWindowSubclass>());
  exact.status = core::WindowStatus::Open;

  // A window the status did not open is not closed, only reported.
  FakeWindow foreign("Foreign");
  trace.clear();
  status->CloseUI(&foreign, true);
  // The close slot was not called, since it would have left a "close.Foreign" entry.
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(log.Errors(), std::vector<std::string>{"UI window no open from status :Foreign"});

  // A window that went away reads as none and is skipped.
  slots.open_window = [](const std::string&) -> core::IStatusWindow* { return nullptr; };
  // A slot that returns null makes OpenUI return null, and the list keeps its two earlier windows.
  EXPECT_EQ(status->OpenUI("Missing"), nullptr);
  EXPECT_EQ(status->GetUIListCount(), 2);
}

TEST_F(StatusMachineTest, SortByLayerThenSiblingIsSafeToSort) {
  StartIn("HomeStatus");
  auto* status = ApplicationStatusManager::GetStatus("HomeStatus");
  std::vector<std::unique_ptr<FakeWindow>> ws;
  const core::UIType layers[] = {core::UIType::PopUp, core::UIType::Normal, core::UIType::GameUI,
                                 core::UIType::Normal, core::UIType::PopUp, core::UIType::Fixed};
  // Layers repeat after 6 and sibling values after 5, so windows 30 apart have equal keys: 0 and
  // 30 are both PopUp with sibling 0. The 60 windows thus hold 30 tied pairs, which the comparison
  // must treat as equal in both directions.
  for (int i = 0; i < 60; ++i)
    ws.push_back(std::make_unique<FakeWindow>("W" + std::to_string(i), layers[i % 6], (i * 7) % 5));
  std::size_t k = 0;
  // Ignores the name and returns the prepared windows in index order, so the opening order is
  // known.
  ApplicationStatusManager::Slots().open_window = [&](const std::string&) { return ws[k++].get(); };
  for (std::size_t i = 0; i < ws.size(); ++i) status->OpenUI("W");
  auto sorted = status->GetUIList(true);
  ASSERT_EQ(sorted.size(), ws.size());
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    // No window may sort before its predecessor. For a tied pair this also requires the comparison
    // to be false, as a strict ordering must be.
    EXPECT_FALSE(core::IApplicationStatus::SortUIWindow(*sorted[i], *sorted[i - 1]));
  }
  auto unsorted = status->GetUIList(false);
  // Without sorting, the list begins with the window opened first, even after a sorted list was
  // requested.
  EXPECT_EQ(unsorted.front(), ws.front().get());
}

}  // namespace
