// The developer menu, the record and replay of a run, the uploads and the persistent files.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "../core/web_test_server.h"
#include "core/data/config_manager.h"
#include "core/data/record_manager.h"
#include "core/input/custom_event.h"
#include "core/input/engine_input_event.h"
#include "core/input/input_manager.h"
#include "core/input/input_proxy.h"
#include "core/input/replay_clock.h"
#include "core/net/http_tool.h"
#include "core/net/url_manager.h"
#include "core/util/random_service.h"
#include "diag_fixture.h"
#include "diagnostics/develop_replay_manager.h"
#include "diagnostics/persistent_file_manager.h"
#include "diagnostics/test_scaffolding.h"
#include "engine/base/time.h"
#include "engine/net/http.h"

namespace {

namespace fs = std::filesystem;
using diag::DevelopReplayManager;
using DRM = diag::DevelopReplayManager;

// Exercises the developer tool along three paths: the menu, drawn by Pass and driven by clicks
// until the launch continuation runs; recording and replay, started by ChoseReplayMode and moved
// on by Frame; and the file helpers behind the menu. The tool, the random service, the input
// manager, the config and the record caches all hold static state, so the constructor and the
// destructor both reset it. Files the tool writes land under the fixture's own folder, while
// assets holds the configuration it reads.
class DevelopTest : public testing_support::DiagFixture {
 protected:
  DevelopTest() {
    DRM::ResetForTests();
    core::RandomService::ResetForTests();
    core::InputManager::Clear();
    core::RecordManager::CleanCache();
    core::URLManager::ResetForTests();
    core::ConfigManager::CleanCache();
    engine::Application::SetAssetsRoot(assets.Path());
    engine::Time::SetTimeScale(1);
    // Added after ResetForTests, which drops earlier callbacks; a test that resets again has to
    // add its counter again.
    DRM::s_onLunchCallBack.Add(engine::CallBack::Function([this] { ++launches; }));
  }
  ~DevelopTest() override {
    // Network work is stopped before the state that a finished request could still report to is
    // reset.
    core::HTTPTool::Shutdown();
    engine::Http::Shutdown();
    DRM::ResetForTests();
    core::RandomService::ResetForTests();
    core::InputManager::Clear();
    core::InputOperationEventProxy::UnLoadEventCreater<core::EngineInputEventCreater>();
    core::RecordManager::CleanCache();
    core::URLManager::ResetForTests();
    core::ConfigManager::CleanCache();
    engine::Time::SetTimeScale(1);
  }
  // The record flag is set before Launch takes ownership of the app, so it already holds when the
  // app starts.
  core::ApplicationManager& App(bool record = true) {
    auto app = std::make_unique<core::ApplicationManager>();
    app->m_recordInput = record;
    return Launch(std::move(app));
  }
  // Each value in the configuration is itself JSON inside a JSON string, which is why the inner
  // quotes are escaped twice in the source. On disk an entry reads
  // "LogUpLoadURL":"{\"m_type\":0,\"m_content\":\"...\",...}", with base and the path as the
  // content. Tests call this before the menu opens, so that the addresses are there when it looks
  // for them.
  void Urls(const std::string& base) {
    fs::create_directories(assets.Path() / "Resources");
    auto entry = [&](const char* key, const std::string& path) {
      return std::string("\"") + key + "\":\"{\\\"m_type\\\":0,\\\"m_content\\\":\\\"" + base + path +
             "\\\",\\\"m_enumType\\\":\\\"\\\"}\"";
    };
    // The stream is a temporary, so the file is flushed and closed when the statement ends and can
    // be read at once.
    std::ofstream(assets.Path() / "Resources/URLConfig.txt")
        << "{" << entry("ReplayFileUpLoadURL", "/replay") << "," << entry("LogUpLoadURL", "/log") << ","
        << entry("PersistentFileUpLoadURL", "/persistent") << "}";
  }
  // Replaces a file that already exists, and binary mode keeps the bytes as given, which matters
  // where a test is about line ends.
  static void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // A file that can't be opened reads as an empty string, so a missing file shows up as a failed
  // comparison and not as an exception.
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // One frame of the loop as the engine runs it, at 1/30 s.
  void Frame() { world->Step(1.0f / 30); }

  // Kept apart from the fixture's dir, so that the read-only side of the app and its persistent
  // files don't mix.
  testing_support::TempDir assets;
  int launches = 0;
};

// ---- the start ----

TEST_F(DevelopTest, QuickLaunchTable) {
  // The menu is skipped only when quick launch is asked for and the stored choice doesn't forbid
  // it. A missing record counts as yes, so {true, nullopt} starts at once while {true, false}
  // still shows the menu.
  struct Case {
    bool quick;
    std::optional<bool> record;  // the stored "qucikLunch"
    bool menu;
  } cases[] = {{false, std::nullopt, true}, {true, std::nullopt, false}, {true, false, true}, {true, true, false}};
  for (const Case& c : cases) {
    DRM::ResetForTests();
    launches = 0;
    DRM::s_onLunchCallBack.Add(engine::CallBack::Function([this] { ++launches; }));
    engine::Time::SetTimeScale(1);
    // Records outlive ResetForTests, so the stored choice is removed by hand; otherwise a row with
    // nullopt could see the value of an earlier row.
    core::RecordManager::CleanRecord("DevelopReplay");
    if (c.record) core::RecordManager::SaveRecord("DevelopReplay", "qucikLunch", *c.record);
    DRM::Init(c.quick);
    Pass();
    const bool drawn = gui->Has(engine::GuiElementKind::BeginWindow, "Develop Menu");
    EXPECT_EQ(drawn, c.menu) << c.quick;
    // The open menu holds the game at time scale 0 and keeps the continuation waiting. Without the
    // menu the scale stays 1 and the continuation has already run.
    EXPECT_EQ(engine::Time::TimeScale(), c.menu ? 0.0f : 1.0f);
    EXPECT_EQ(launches, c.menu ? 0 : 1);
  }
  EXPECT_EQ(DRM::phonePath, "/storage/emulated/0/Planet/");
}

TEST_F(DevelopTest, NormalStartLeavesTheMenuOnceAndAThrowingContinuationIsLogged) {
  // Runs beside the counter that the constructor added. Its exception must end in the log and must
  // keep neither the counter from running nor the menu from closing.
  DRM::s_onLunchCallBack.Add(engine::CallBack::Function([] { throw std::runtime_error("continuation broke"); }));
  DRM::Init(false);
  ClickAndShow("正常启动");
  EXPECT_EQ(launches, 1);
  EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
  EXPECT_FALSE(gui->Has(engine::GuiElementKind::BeginWindow, "Develop Menu"));
  EXPECT_TRUE(log.Contains("continuation broke"));
  EXPECT_FALSE(DRM::IsReplay());
}

TEST_F(DevelopTest, ClearingLogsAsksFirst) {
  const fs::path logs = dir.Path() / "persistent/Log";
  WriteFile(logs / "a.txt", "first");
  WriteFile(logs / "b.txt", "second");
  DRM::Init(false);
  ClickAndShow("查看日志");
  // Opening the log page is what fills the list, here from the two files on disk.
  EXPECT_EQ(DRM::FileNameList.size(), 2u);
  ClickAndShow("清除日志");
  EXPECT_TRUE(gui->Has(engine::GuiElementKind::Label, "确定要删除所有日志吗？"));
  ClickAndShow("取消");
  EXPECT_TRUE(fs::exists(logs / "a.txt")) << "cancel deletes nothing";
  // Cancel closed the question, so the clear button has to be pressed again before there is
  // anything to confirm.
  ClickAndShow("清除日志");
  ClickAndShow("确定");
  EXPECT_FALSE(fs::exists(logs / "a.txt"));
  EXPECT_TRUE(fs::exists(logs)) << "the folder stays";
  EXPECT_TRUE(DRM::FileNameList.empty());
  EXPECT_TRUE(log.Contains("已删除所有日志"));
}

// Three logs with different texts make a wrong index visible: opening a neighbour of the middle
// one would change the name, the path and the content.
TEST_F(DevelopTest, OpeningTheSecondOfThreeLogsShowsAndExportsThatOne) {
  const fs::path logs = dir.Path() / "persistent/Log";
  DRM::Init(false);
  // The page and the list are set directly, which fixes the order of the buttons whatever order
  // the folder would be listed in.
  DRM::MenuStatus = diag::DevMenuEnum::Log;
  DRM::FileNameList = {"one", "two", "three"};
  for (const auto& name : DRM::FileNameList) WriteFile(logs / (name + ".txt"), "text of " + name);
  ClickAndShow("two");
  EXPECT_EQ(DRM::LogName, "two");
  EXPECT_EQ(DRM::LogPath, (logs / "two.txt").string());
  EXPECT_EQ(DRM::showContent, "text of two");
  EXPECT_TRUE(gui->Has(engine::GuiElementKind::Label, "上传日志需要在 URLConfig -> LogUpLoadURL 配置上传目录"));
  // The slash at the end matches the default path. The folder doesn't exist yet, so the export has
  // to create it.
  DRM::phonePath = (dir.Path() / "phone").string() + "/";
  ClickAndShow("导出到设备");
  EXPECT_EQ(ReadFile(dir.Path() / "phone/two.txt"), "text of two");
  EXPECT_EQ(diag::GUIUtil::tiplist.back(), "复制成功");
  ClickAndShow("复制到剪贴板");
  EXPECT_EQ(engine::Gui::SystemCopyBuffer(), "text of two") << "only on the developer's press";
  ClickAndShow("返回上层");
  // A second, fresh folder makes sure that the files found there come from copying the whole list
  // and not from the single export above.
  DRM::phonePath = (dir.Path() / "phone2").string() + "/";
  diag::GUIUtil::tiplist.clear();
  ClickAndShow("复制到设备");
  EXPECT_EQ(ReadFile(dir.Path() / "phone2/one.txt"), "text of one");
  EXPECT_EQ(ReadFile(dir.Path() / "phone2/three.txt"), "text of three");
  // Three files were copied but only one tip appears. The list was cleared first because the tip
  // of the single export was still in it.
  EXPECT_EQ(diag::GUIUtil::tiplist, std::vector<std::string>{"复制成功"});
}

TEST_F(DevelopTest, ProfileSwitch) {
  // Called directly and not through a pass. The button offers to switch off, which shows that
  // profiling starts switched on.
  DRM::SwitchProfileGUI();
  EXPECT_EQ(gui->Texts(engine::GuiElementKind::Button), std::vector<std::string>{"关闭 性能数据"});
  int drawn = 0;
  DRM::s_ProfileGUICallBack.Add(engine::CallBack::Function([&] { ++drawn; }));
  // The click is taken by the next SwitchProfileGUI call. That call still runs the drawing
  // callback once and leaves the switch off, so the ProfileGUI call after it draws nothing.
  gui->Click("关闭 性能数据");
  DRM::SwitchProfileGUI();
  EXPECT_EQ(drawn, 1);
  EXPECT_FALSE(DRM::s_isProfile);
  DRM::ProfileGUI();
  EXPECT_EQ(drawn, 1) << "switched off";
}

// Each row gives the time scale before and after one press. F4 goes to 2 from both 0 and 1. F5
// turns 2 into 1 but 0 into 0.5. F3 stops a running game and starts a stopped one at 1.
TEST_F(DevelopTest, HotKeysOnlyInTheEditor) {
  struct Case {
    engine::Key key;
    float before, after;
  } cases[] = {{engine::Key::F4, 0, 2}, {engine::Key::F4, 1, 2}, {engine::Key::F5, 0, 0.5f},
               {engine::Key::F5, 2, 1}, {engine::Key::F3, 0.5f, 0}, {engine::Key::F3, 0, 1}};
  // The key is sampled once while down, so the hot key code sees a fresh press. The sample after
  // the release lets the next press of the same key count as new.
  auto press = [](engine::Key key) {
    engine::Input::PressKey(key);
    engine::Input::Sample();
    DRM::DevelopHotKeyLogic();
    engine::Input::ReleaseKey(key);
    engine::Input::Sample();
  };
  // Every row presses twice: first with the editor flag off, where the scale must not move, then
  // with it on. The flag is switched off again for the next row.
  for (const Case& c : cases) {
    engine::Time::SetTimeScale(c.before);
    press(c.key);
    EXPECT_EQ(engine::Time::TimeScale(), c.before) << "not in the editor";
    DRM::s_desktopCountsAsEditor = true;
    press(c.key);
    EXPECT_EQ(engine::Time::TimeScale(), c.after) << engine::KeyName(c.key) << " at " << c.before;
    DRM::s_desktopCountsAsEditor = false;
  }
  DRM::s_desktopCountsAsEditor = true;
  const bool profile = DRM::s_isProfile;
  press(engine::Key::F2);
  EXPECT_NE(DRM::s_isProfile, profile);
}

// ---- record and replay ----

TEST_F(DevelopTest, RunNamesFollowTheLocalTime) {
  // Run names use local time, so the zone is pinned to UTC, and tzset makes the C library take up
  // the new value. timegm below reads the fields as UTC too, so both sides agree.
  setenv("TZ", "UTC", 1);
  tzset();
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so month 2 is March. The expected name also checks
  // the padding: 9:05:01 becomes 09-05-01.
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 7;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 1;
  const std::time_t when = timegm(&t);
  EXPECT_EQ(DRM::GetReplayFileName(when), "Replay2024-03-07#09-05-01");
  // One run name stands for two files side by side, .inputEvent for the events and .random for the
  // draws.
  EXPECT_EQ(DRM::GetReplayEventFilePath("Replay2024-03-07#09-05-01"),
            (dir.Path() / "persistent/DevelopReplay/Replay2024-03-07#09-05-01.inputEvent").string());
  EXPECT_EQ(DRM::GetReplayRandomFilePath("R"), (dir.Path() / "persistent/DevelopReplay/R.random").string());
}

// The first half records three draws and two events and checks the files. The second half resets
// the static state, as a new process would have it, and loads the same files, so the disk is the
// only link between the halves.
TEST_F(DevelopTest, RecordingWritesEveryDrawAndEventAndTheReplayGivesThemBack) {
  App(true);
  // A dispatcher made before recording starts is recorded as well as one made after.
  core::InputManager::LoadDispatcher<core::InputUIOnClickEvent>();
  ASSERT_TRUE(DRM::ChoseReplayMode(false, std::nullopt));
  core::InputManager::LoadDispatcher<core::CustomEvent>();
  // The elements of a braced list are evaluated from left to right, so the draws happen in the
  // order in which they are compared with the file. The ranges differ and one reaches below zero,
  // which covers the sign in the written number.
  const std::vector<int> drawn = {core::RandomService::Range(0, 100), core::RandomService::Range(-5, 5),
                                  core::RandomService::Range(0, 2)};
  Frame();
  Frame();  // the record clock: 2/30 s
  core::InputUIOnClickEvent click("W@1", "BtnStart", std::nullopt);
  core::InputManager::Dispatch(click);
  core::CustomEvent custom;
  core::InputManager::Dispatch(custom);
  EXPECT_TRUE(fs::exists(dir.Path() / "persistent/Log")) << "record mode opens a log file";

  const std::vector<std::string> runs = DRM::GetRelpayFileNames();
  // The list names runs and not files, so the pair written here counts as one.
  ASSERT_EQ(runs.size(), 1u);
  const std::string events = ReadFile(DRM::GetReplayEventFilePath(runs[0]));
  EXPECT_EQ(ReadFile(DRM::GetReplayRandomFilePath(runs[0])),
            std::to_string(drawn[0]) + "\n" + std::to_string(drawn[1]) + "\n" + std::to_string(drawn[2]) + "\n");
  // The event's own JSON sits as an escaped string in "s", next to its class name in "e". The
  // search text stops after m_compName and leaves the members that follow open.
  EXPECT_NE(events.find(R"({"e":"InputUIOnClickEvent","s":"{\"m_name\":\"W@1\",\"m_compName\":\"BtnStart\")"),
            std::string::npos)
      << events;
  EXPECT_NE(events.find(R"({"e":"CustomEvent")"), std::string::npos) << events;

  // The replay in a fresh process.
  DRM::ResetForTests();
  core::RandomService::ResetForTests();
  // This also drops the dispatchers of the recording half, so the listener is added afterwards and
  // before the frames that replay the click.
  core::InputManager::Clear();
  std::vector<std::string> clicked;
  core::InputManager::AddListener<core::InputUIOnClickEvent>(
      core::InputUIOnClickEvent::GetEventKey("W@1", "BtnStart"),
      core::InputEventHandle<core::InputUIOnClickEvent>([&](core::InputUIOnClickEvent& e) { clicked.push_back(e.m_compName); }));
  ASSERT_TRUE(DRM::ChoseReplayMode(true, runs[0]));
  EXPECT_TRUE(DRM::IsReplay());
  EXPECT_TRUE(core::ReplayClock::IsReplay()) << "the flag code below the tool reads";
  // Live input is off during a replay, so what the player does can't mix with the recorded events.
  EXPECT_FALSE(core::IInputProxyBase::IsActive());
  EXPECT_EQ(core::RandomService::Range(0, 1), drawn[0]) << "the range asked for does not matter";
  EXPECT_EQ(core::RandomService::Range(0, 1), drawn[1]);
  EXPECT_EQ(core::RandomService::Range(0, 1), drawn[2]);
  Frame();
  Frame();
  EXPECT_TRUE(clicked.empty()) << "stamped 2/30 s: not due while the clock is 2/30 s";
  // The third frame takes the clock to 3/30 s, past the stamp of both events. The custom event
  // leaves the stream as well, although nothing listens to it, so the stream ends up empty.
  Frame();
  EXPECT_EQ(clicked, std::vector<std::string>{"BtnStart"});
  EXPECT_TRUE(DRM::s_eventStream.empty());
}

TEST_F(DevelopTest, WithoutRecordInputNoFilesAreOpened) {
  App(false);
  ASSERT_TRUE(DRM::ChoseReplayMode(false, std::nullopt));
  // A draw made while recording would be written to the random file; here it must leave no run
  // behind.
  core::RandomService::Range(0, 10);
  EXPECT_TRUE(DRM::GetRelpayFileNames().empty());
  EXPECT_FALSE(DRM::IsRecording());
  EXPECT_FALSE(fs::is_empty(dir.Path() / "persistent/Log")) << "the log file is still written";
}

TEST_F(DevelopTest, ReplayedEngineFramesReplaceLiveInput) {
  App(true);
  // A recorded frame with finger 0 down at (300, 400), due in the first frame.
  engine::InputFrame recorded;
  recorded.touches.push_back(engine::Touch{0, {300, 400}, {}, 0, engine::TouchPhase::Began, 1});
  recorded.mouse = {300, 400};
  // The value 1 sets the lowest bit, which the check further down reads back as mouse button 0,
  // both held and newly pressed.
  recorded.buttonsHeld = recorded.buttonsDown = 1;
  core::InputEngineFrameEvent e = core::InputEngineFrameEvent::FromFrame(recorded);
  // Stamp 0 lies before the clock's value in the first frame, so the event is due there.
  e.m_t = 0;
  WriteFile(dir.Path() / "persistent/DevelopReplay/run.inputEvent", DRM::EventLine(e) + "\n");
  // The run is a pair of files; this one is empty because the test makes no draw.
  WriteFile(dir.Path() / "persistent/DevelopReplay/run.random", "");
  ASSERT_TRUE(DRM::ChoseReplayMode(true, std::string("run")));
  // The replay is already chosen when live input is installed, and a real finger with another id
  // and place is put down, so that the two sources can be told apart.
  engine::Input::Install(*world);
  engine::Input::TouchDown(3, {10, 10});  // a real finger
  Frame();
  ASSERT_EQ(engine::Input::TouchCount(), 1);
  EXPECT_EQ(engine::Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(engine::Input::GetTouch(0).position.x, 300);
  EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
  // No recorded frame is due any more. Touches and buttons fall back to nothing, while the pointer
  // keeps its last replayed place.
  Frame();
  EXPECT_EQ(engine::Input::TouchCount(), 0) << "the real finger never reaches the game";
  EXPECT_FALSE(engine::Input::GetMouseButton(0));
  EXPECT_EQ(engine::Input::MousePosition().x, 300) << "the pointer stays where the replay left it";
}

// A recording either loads or is refused as a whole. In "12\nabc\n" the 12 is fine, yet no number
// and no event is kept. The exception is a last line that was cut short: it is skipped with a log
// entry and what came before it still plays, so "5\n-" leaves the one number 5.
TEST_F(DevelopTest, HostileRecordings) {
  core::InputUIOnClickEvent click("W@1", "B", std::nullopt);
  const std::string good = DRM::EventLine(click);
  // The two counts are what must be queued after the call. Empty lines don't count, so
  // "1\n\n-2\n\n" leaves two numbers. 99999999999 is refused because a signed 32-bit number ends
  // at 2147483647. ApplicationManager is a class the registry knows, so the loader has to check
  // the kind of class and not just the name. The huge line is 1048576 opening brackets, which has
  // to come back as a logged refusal and not exhaust the parser.
  struct Case {
    const char* what;
    std::string events, randoms;
    bool starts;
    std::size_t events_left, randoms_left;
    const char* logged;
  } cases[] = {
      {"good, empty lines ignored", good + "\n\n" + good + "\n", "1\n\n-2\n\n", true, 2, 2, ""},
      {"unknown class", R"({"e":"NoSuchEvent","s":"{}"})" "\n", "", false, 0, 0, "no input event class ->NoSuchEvent<-"},
      {"a registered class that is no input event", R"({"e":"ApplicationManager","s":"{}"})" "\n", "", false, 0, 0,
       "no input event class ->ApplicationManager<-"},
      {"not JSON", "{\"e\":\n", "", false, 0, 0, "line 1"},
      {"no members", "[1,2]\n", "", false, 0, 0, "not a JSON object"},
      {"non-numeric random", good + "\n", "12\nabc\n", false, 0, 0, "not a 32-bit decimal number ->abc<-"},
      {"random out of range", "", "99999999999\n", false, 0, 0, "not a 32-bit decimal number"},
      {"truncated last event line", good + "\n" + good.substr(0, 20), "5\n", true, 1, 1, "cut short and is skipped"},
      {"truncated last random line", good + "\n", "5\n-", true, 1, 1, "cut short and is skipped"},
      {"huge line", std::string(1 << 20, '[') + "\n", "", false, 0, 0, "LoadEventStream"},
  };
  for (const Case& c : cases) {
    DRM::ResetForTests();
    core::RandomService::ResetForTests();
    // Emptied for each row, so that a message found below belongs to this recording and not to an
    // earlier one.
    log.Clear();
    launches = 0;
    DRM::s_onLunchCallBack.Add(engine::CallBack::Function([this] { ++launches; }));
    WriteFile(dir.Path() / "persistent/DevelopReplay/h.inputEvent", c.events);
    WriteFile(dir.Path() / "persistent/DevelopReplay/h.random", c.randoms);
    EXPECT_EQ(DRM::ChoseReplayMode(true, std::string("h")), c.starts) << c.what;
    EXPECT_EQ(DRM::IsReplay(), c.starts) << c.what;
    // After a refusal live input stays on and the launch continuation has not run, so the
    // developer can still choose something else.
    EXPECT_EQ(core::IInputProxyBase::IsActive(), !c.starts) << c.what;
    EXPECT_EQ(launches, c.starts ? 1 : 0) << c.what;
    EXPECT_EQ(DRM::s_eventStream.size(), c.events_left) << c.what;
    EXPECT_EQ(core::RandomService::GetRandomListCount(), static_cast<int>(c.randoms_left)) << c.what;
    // An empty text means that the row makes no claim about the log, not that the log must be
    // empty.
    if (*c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << c.what;
    }
  }
  // A name that reaches out of the folder is no recording.
  EXPECT_FALSE(DRM::ChoseReplayMode(true, std::string("../h")));
}

// ---- uploads ----

class DevelopUploadTest : public DevelopTest {
 protected:
  DevelopUploadTest() {
    server_->Post(R"(/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
      // The handler runs on the server's side while the test reads the same list, so both go
      // through lock_.
      std::lock_guard hold(lock_);
      const auto it = req.files.find("file");
      received.push_back(req.matches[1].str() + " " + (it == req.files.end() ? "<none>" : it->second.filename));
      res.set_content("ok", "text/plain");
    });
    // Known only once the server is listening, so tests pass base to Urls and never write an
    // address themselves.
    base = server_.Start();
  }
  // Takes the tips as the sign that uploads have finished and runs frames between the waits so
  // that results can be handled. After ten seconds it returns without failing, so a lost upload
  // can't hang the run, and callers have to check the outcome themselves.
  void RunUntilTips(std::size_t n) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (diag::GUIUtil::tiplist.size() < n && std::chrono::steady_clock::now() < end) {
      engine::Http::Wait(5);
      Frame();
    }
  }
  // Hands out a copy made under the lock, so the caller can index it while the server may still
  // append.
  std::vector<std::string> Received() {
    std::lock_guard hold(lock_);
    return received;
  }
  testing_support::LoopbackServer server_;
  std::string base;
  std::mutex lock_;
  std::vector<std::string> received;
};

TEST_F(DevelopUploadTest, WithoutAddressesTheLabelsShow) {
  DRM::Init(false);
  // Goes straight to the replay page. No URLConfig was written, so the page shows a hint naming
  // the missing entry where the upload switch would be.
  DRM::MenuStatus = diag::DevMenuEnum::Replay;
  DRM::FileNameList = {"run"};
  Pass();
  EXPECT_TRUE(gui->Has(engine::GuiElementKind::Label, "上传持久数据需要在 URLConfig -> ReplayFileUpLoadURL 配置上传目录"));
  EXPECT_FALSE(gui->Has(engine::GuiElementKind::Button, "上传模式 ： False"));
  DRM::MenuStatus = diag::DevMenuEnum::PersistentFile;
  Pass();
  EXPECT_TRUE(gui->Has(engine::GuiElementKind::Label, "上传持久数据文件需要在 URLConfig -> PersistentFileUpLoadURL 配置上传目录"));
}

TEST_F(DevelopUploadTest, ARunUploadsItsTwoFilesEventsFirst) {
  Urls(base);
  WriteFile(dir.Path() / "persistent/DevelopReplay/run.inputEvent", "e\n");
  WriteFile(dir.Path() / "persistent/DevelopReplay/run.random", "1\n");
  DRM::Init(false);
  // Opening the page fills the list, in which the two files appear as one run.
  ClickAndShow("复盘模式");
  EXPECT_EQ(DRM::FileNameList, std::vector<std::string>{"run"});
  // The button's text carries the current state, so pressing the one that says False turns upload
  // mode on and changes each run's button to an upload button.
  ClickAndShow("上传模式 ： False");
  EXPECT_TRUE(DRM::isUploadReplay);
  EXPECT_TRUE(gui->Has(engine::GuiElementKind::Button, "上传 run"));
  gui->Click("上传 run");
  Pass();
  // The sum is checked because how many of the two are already running depends on kMaxUploads.
  EXPECT_EQ(DRM::UploadsRunning() + DRM::UploadsWaiting(), 2u);
  RunUntilTips(2);
  ASSERT_EQ(diag::GUIUtil::tiplist.size(), 2u);
  EXPECT_NE(diag::GUIUtil::tiplist[0].find("上传完成 ok"), std::string::npos) << diag::GUIUtil::tiplist[0];
  // The order is judged by what the server received, not by the order of the tips.
  const auto got = Received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "replay run.inputEvent") << "the event file first";
  EXPECT_EQ(got[1], "replay run.random");
  EXPECT_FALSE(DRM::IsReplay()) << "in upload mode a run's button does not replay";
}

TEST_F(DevelopUploadTest, UploadsAreBoundedAndRefusedInRelease) {
  Urls(base);
  // Four files are enough to fill every upload place and still allow the expected count of waiting
  // ones. The unsigned 4u - kMaxUploads below needs the constant to be at most 4.
  for (const char* name : {"a", "b", "c", "d"}) ASSERT_TRUE(diag::PersistentFileManager::SaveData(name, name));
  DRM::Init(false);
  ClickAndShow("查看持久文件");
  ASSERT_EQ(DRM::FileNameList.size(), 4u);
  ClickAndShow("上传所有持久数据文件");
  EXPECT_EQ(DRM::UploadsRunning(), DRM::kMaxUploads);
  EXPECT_EQ(DRM::UploadsWaiting(), 4u - DRM::kMaxUploads);
  // Waiting uploads must move up as running ones end, otherwise the server would not see all four.
  RunUntilTips(4);
  EXPECT_EQ(Received().size(), 4u);
  EXPECT_EQ(DRM::UploadsRunning(), 0u);

  // The mode is changed after the launch, so Upload has to look at it on each call. The address
  // and the file both worked a moment ago, which leaves Release as the only reason for the
  // refusal.
  App().m_AppMode = core::AppMode::Release;
  DRM::Upload(base + "/persistent", diag::PersistentFileManager::GetPath("a"));
  EXPECT_EQ(DRM::UploadsRunning() + DRM::UploadsWaiting(), 0u);
  EXPECT_TRUE(log.Contains("no uploads in Release"));
}

// ---- persistent files, screenshots, scaffolding ----

TEST_F(DevelopTest, PersistentFiles) {
  // Nothing has been saved yet, and listing must give an empty list and not fail.
  EXPECT_TRUE(diag::PersistentFileManager::GetFileList().empty());
  ASSERT_TRUE(diag::PersistentFileManager::SaveData("notes", "第一行\n"));
  // Sits in the same folder but has another extension, so it must stay out of the list. Names come
  // back as they were given to SaveData, without an extension.
  WriteFile(dir.Path() / "persistent/PersistentFile/other.log", "x");
  EXPECT_EQ(diag::PersistentFileManager::GetFileList(), std::vector<std::string>{"notes"});
  EXPECT_EQ(diag::PersistentFileManager::GetData("notes"), "第一行\n");
  // A missing file and a bad name both read as an empty string, so a caller can't tell them from
  // an empty file.
  EXPECT_EQ(diag::PersistentFileManager::GetData("missing"), "");
  // A name must be one plain path component: empty names, "..", and both kinds of slash are
  // refused. Saving and reading are tried as well as the check itself, since each has to apply the
  // rule.
  for (const char* bad : {"", "../escape", "a/b", "/abs", "..", "a\\b"}) {
    EXPECT_FALSE(diag::PersistentFileManager::IsValidName(bad)) << bad;
    EXPECT_FALSE(diag::PersistentFileManager::SaveData(bad, "x")) << bad;
    EXPECT_EQ(diag::PersistentFileManager::GetData(bad), "") << bad;
  }
  // "../escape" would have landed one folder above PersistentFile, so that is the place to look.
  EXPECT_FALSE(fs::exists(dir.Path() / "persistent/escape.txt"));
}

TEST_F(DevelopTest, ScreenshotNames) {
  engine::Screen::SetSize(1920, 1080);
  const std::string name = DRM::GetScreenshotFileName();
  const std::string folder = (dir.Path() / "persistent/ScreenShot/").string();
  // Searching with rfind from position 0 can match only at the start, so this is a prefix test.
  ASSERT_EQ(name.rfind(folder + "ScreenShot_1920x1080_", 0), 0u) << name;
  ASSERT_GT(name.size(), 4u);
  EXPECT_EQ(name.substr(name.size() - 4), ".jpg");
  // "ScreenShot_1920x1080_" has 21 characters and ".jpg" has 4, so skipping 21 after the folder
  // and taking 25 off the length leaves just the number. Another screen size in this test would
  // need other counts.
  const std::string seconds = name.substr(folder.size() + 21, name.size() - folder.size() - 25);
  EXPECT_GT(std::stod(seconds), 1.7e9) << seconds;
  std::string captured;
  // Stands in for the real capture and only notes the path. The slot is static and the lambda
  // refers to a local, so the slot is emptied again before the test ends.
  engine::Screen::CaptureSlot() = [&](const std::string& path) { captured = path; };
  DRM::SaveScreenShot(name);
  engine::Screen::CaptureSlot() = nullptr;
  EXPECT_EQ(captured, name);
  // Nothing in the test made this folder, so SaveScreenShot has to create it before the capture.
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(log.Contains("已保存 屏幕截图 " + name));
}

TEST_F(DevelopTest, Scaffolding) {
  // The component types are registered before any of them is added to an object.
  diag::RegisterTestScaffolding();
  auto& root = engine::SceneObject::Create("Root");
  auto& child = engine::SceneObject::Create("Child");
  child.GetPlacement().SetParent(&root);
  root.AddComponent<diag::TestCoroutine>();
  auto& again = root.AddComponent<diag::ExcuteInEditor>();
  Frame();
  EXPECT_TRUE(log.Contains("123")) << "the clone kept its own value";
  // Whatever Reactivate does on the way, the root must end up active. The child is checked with
  // ActiveInHierarchy, which also depends on its parent.
  again.Reactivate();
  EXPECT_TRUE(root.ActiveSelf());
  EXPECT_TRUE(child.ActiveInHierarchy());
}

}  // namespace
