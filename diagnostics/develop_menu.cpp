// The developer start menu: the start, the menu pages, the control panels while the game runs and the
// function keys.

#include <algorithm>
#include <string>

#include "core/app/application_manager.h"
#include "core/data/record_manager.h"
#include "core/io/file_tool.h"
#include "diagnostics/develop_replay_manager.h"
#include "diagnostics/gui_console.h"
#include "diagnostics/gui_util.h"
#include "diagnostics/log_output.h"
#include "diagnostics/persistent_file_manager.h"
#include "core/input/replay_clock.h"
#include "core/json/number_text.h"
#include "core/net/url_manager.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/input/input.h"
#include "engine/ui/gui.h"

namespace diag {
namespace {

using engine::GuiLayout;
using engine::GuiOptions;

// One of `count` buttons that share the height of a window `area` high: the menu's buttons fill their window.
// (The size is given as well as the expansion, for backends that do not lay out expanding elements.)
GuiOptions Fill(engine::Rect area, int count) {
  const float reserved = 90;  // the title bar and the margins
  // Each button gets an equal share less 12 for spacing, and never less than 24. In a window 690
  // high, four buttons get (690 - 90) / 4 - 12 = 138 each.
  const float height = std::max(24.0f, (area.height - reserved) / static_cast<float>(count) - 12);
  return GuiOptions{std::max(24.0f, area.width - 24), height, true, true};
}

std::string RecordName() { return std::string(DevelopReplayManager::c_recordName); }
std::string QuickLunchKey() { return std::string(DevelopReplayManager::c_qucikLunchKey); }

}  // namespace

void DevelopReplayManager::TakeRects() {
  // The rectangles are worked out once, on first use, and do not follow a later change of the
  // screen size.
  if (s_rectsTaken) return;
  s_rectsTaken = true;
  const auto w = static_cast<float>(engine::Screen::Width());
  const auto h = static_cast<float>(engine::Screen::Height());
  // The panel starts at margin and is 0.2 * w - margin wide, so its right edge falls at 0.2 * w,
  // just where the menu window begins. On a 1000 x 500 screen the menu window covers x 200 to 800
  // and y 25 to 475.
  s_consoleRect = {static_cast<float>(margin), static_cast<float>(margin), 0.2f * w - margin, h - 2 * margin};
  s_windowRect = {0.2f * w, 0.05f * h, 0.6f * w, 0.9f * h};
  s_warnPanelRect = {0.1f * w, 0.25f * h, 0.8f * w, 0.5f * h};
}

engine::Rect DevelopReplayManager::ConsoleRect() {
  TakeRects();
  return s_consoleRect;
}
engine::Rect DevelopReplayManager::WindowRect() {
  TakeRects();
  return s_windowRect;
}
engine::Rect DevelopReplayManager::WarnPanelRect() {
  TakeRects();
  return s_warnPanelRect;
}

// Outside the editor both conditions are needed: the desktop flag and the Developing mode.
// DevelopHotKeyLogic relies on this to keep the function keys off elsewhere.
bool DevelopReplayManager::RunningInEditor() {
  if (engine::Application::IsEditor()) return true;
  return s_desktopCountsAsEditor && core::ApplicationManager::AppMode() == core::AppMode::Developing;
}

// Tries the ways to start in order: a replay chosen beforehand, then the quick launch, and
// otherwise the menu. A chosen replay that fails goes straight to the menu, since the quick launch
// is only looked at when no replay was chosen.
void DevelopReplayManager::Init(bool isQuickLunch) {
  phonePath = "/storage/emulated/0/" + engine::Application::ProductName() + "/";
  if (s_launchReplay) {
    // Chosen before the start, as the replay page's button would: on failure the menu comes up instead.
    const std::string name = *s_launchReplay;
    // The name is copied first because reset destroys it. Clearing it before the attempt means a
    // later Init does not try the same replay again.
    s_launchReplay.reset();
    if (ChoseReplayMode(true, name)) return;
  } else if ((isQuickLunch || s_launchQuick) && core::RecordManager::GetBoolRecord(RecordName(), QuickLunchKey(), true)) {
    ChoseReplayMode(false, std::nullopt);
    return;
  }
  // The game stands still behind the menu; LeaveMenu sets the scale back to 1.
  engine::Time::SetTimeScale(0);
  auto& gui = core::ApplicationManager::s_OnApplicationOnGUI;
  // Removed before it is added, so a repeated Init does not draw the menu twice in each GUI pass.
  gui.Remove<&DevelopReplayManager::MenuGUI>();
  gui.Add<&DevelopReplayManager::MenuGUI>();
}

// Returns false only when the replay cannot be set up; the menu and the stopped time then stay as
// they are. A missing file name is passed on as an empty string. Recording has no failure result,
// so that path returns true.
bool DevelopReplayManager::ChoseReplayMode(bool isReplay, const std::optional<std::string>& replayFileName) {
  if (isReplay) {
    if (!SetUpReplayMode(replayFileName.value_or(std::string()))) return false;
  } else {
    SetUpRecordMode();
  }
  LeaveMenu();
  return true;
}

void DevelopReplayManager::LeaveMenu() {
  core::ApplicationManager::s_OnApplicationOnGUI.Remove<&DevelopReplayManager::MenuGUI>();
  engine::Time::SetTimeScale(1);
  try {
    // Thrown inside the try so that a missing callback is logged in the same way as one that
    // fails. Neither reaches the caller: ChoseReplayMode still returns true, with the menu already
    // gone and time running.
    if (s_onLunchCallBack.Empty()) throw engine::Exception("DevelopReplayManager: no launch callback");
    s_onLunchCallBack.Raise();
  } catch (...) {
    engine::Debug::LogError(engine::ExceptionText(std::current_exception()));
  }
}

// ---- the menu window ----

void DevelopReplayManager::MenuGUI() {
  GUIUtil::SetGUIStyle();
  GuiLayout::Window(1, WindowRect(), &DevelopReplayManager::MenuWindow, "Develop Menu");
  if (s_isOpenWarnPanel) GuiLayout::Window(2, WarnPanelRect(), &DevelopReplayManager::WarnWindow, "Warning");
}

// Draws the page that MenuStatus names. A button returns true in the pass in which it is pressed,
// so a new status set here shows its page from the next pass on.
void DevelopReplayManager::MenuWindow(int) {
  switch (MenuStatus) {
    case DevMenuEnum::MainMenu: {
      const GuiOptions fill = Fill(WindowRect(), 4);
      if (GuiLayout::Button("正常启动", fill)) {
        ChoseReplayMode(false, std::nullopt);
        // The game has been launched and the menu handler removed, so the remaining buttons must
        // not be handled in this pass.
        return;
      }
      if (GuiLayout::Button("复盘模式", fill)) {
        MenuStatus = DevMenuEnum::Replay;
        // The file list is read on entering a page, not in every pass; files that appear later
        // show up when the page is entered again. The three list pages share FileNameList, so each
        // entry has to fill it anew.
        FileNameList = GetRelpayFileNames();
      }
      if (GuiLayout::Button("查看日志", fill)) {
        MenuStatus = DevMenuEnum::Log;
        FileNameList = LogOutPutThread::GetLogFileNameList();
      }
      if (GuiLayout::Button("查看持久文件", fill)) {
        MenuStatus = DevMenuEnum::PersistentFile;
        FileNameList = PersistentFileManager::GetFileList();
      }
      break;
    }
    case DevMenuEnum::Replay: ReplayListGUI(); break;
    case DevMenuEnum::Log: LogGUI(); break;
    case DevMenuEnum::PersistentFile: PersistentFileGUI(); break;
  }
}

void DevelopReplayManager::ClearDirectory(const std::string& path) {
  core::FileTool::SafeDeleteDirectory(path);
  // Empties the displayed list along with the directory, so the page stops offering the deleted
  // files without reading the disk again.
  FileNameList.clear();
}

void DevelopReplayManager::ReplayListGUI() {
  const std::optional<std::string> url = core::URLManager::GetURL("ReplayFileUpLoadURL");
  scrollPos = GuiLayout::BeginScrollView(scrollPos);
  const std::vector<std::string> names = FileNameList;  // a button may change the list
  for (const std::string& name : names) {
    // Without a configured address the buttons start replays even if isUploadReplay is set.
    if (url && isUploadReplay) {
      if (GuiLayout::Button("上传 " + name)) {
        // A recording consists of two files, the events and the random numbers, and both are sent.
        Upload(*url, GetReplayEventFilePath(name));
        Upload(*url, GetReplayRandomFilePath(name));
      }
    } else if (GuiLayout::Button(name)) {
      if (ChoseReplayMode(true, name)) {
        // Closes the scroll view before leaving early, as every BeginScrollView needs its
        // EndScrollView. If the replay could not be set up, the loop just goes on drawing the
        // list.
        GuiLayout::EndScrollView();
        return;
      }
    }
  }
  GuiLayout::EndScrollView();
  if (GuiLayout::Button("清除记录")) {
    // Only stores the question and the action; nothing is deleted until the confirm button in
    // WarnWindow runs the action.
    OpenWarnWindow("确定要删除所有记录吗？", [] {
      engine::Debug::Log("已删除所有记录");
      ClearDirectory(Directory());
    });
  }
  if (url) {
    if (GuiLayout::Button(std::string("上传模式 ： ") + (isUploadReplay ? "True" : "False"))) isUploadReplay = !isUploadReplay;
  } else {
    GuiLayout::Label("上传持久数据需要在 URLConfig -> ReplayFileUpLoadURL 配置上传目录");
  }
  if (GuiLayout::Button("返回上层")) MenuStatus = DevMenuEnum::MainMenu;
}

void DevelopReplayManager::LogGUI() {
  if (isShowLog)
    ShowLog();
  else
    ShowLogList();
}

void DevelopReplayManager::ShowLogList() {
  scrollPos = GuiLayout::BeginScrollView(scrollPos);
  for (const std::string& name : FileNameList) {
    if (GuiLayout::Button(name)) {
      isShowLog = true;
      // The list and the log text share one scroll position, so it is reset to open the log at its
      // top.
      scrollPos = {0, 0};
      LogName = name;
      // The text is loaded once, on the press; ShowLog then draws this copy in each pass, and
      // lines written to the file later do not appear in it.
      showContent = LogOutPutThread::LoadLogContent(name);
      LogPath = LogOutPutThread::GetPath(name);
    }
  }
  GuiLayout::EndScrollView();
  if (GuiLayout::Button("复制到设备")) ExportAllLogs();
  if (GuiLayout::Button("清除日志")) {
    OpenWarnWindow("确定要删除所有日志吗？", [] {
      engine::Debug::Log("已删除所有日志");
      ClearDirectory(LogOutPutThread::Directory());
    });
  }
  if (GuiLayout::Button("返回上层")) MenuStatus = DevMenuEnum::MainMenu;
}

void DevelopReplayManager::ShowLog() {
  scrollPos = GuiLayout::BeginScrollView(scrollPos);
  // If drawing the text throws, the message is shown in its place. Catching it here also lets
  // EndScrollView and the buttons below run, so the page can still be left.
  try {
    GUIUtil::SafeTextArea(showContent);
  } catch (const std::exception& e) {
    GuiLayout::TextArea(engine::ExceptionText(e));
  }
  GuiLayout::EndScrollView();
  if (auto url = core::URLManager::GetURL("LogUpLoadURL")) {
    if (GuiLayout::Button("上传日志")) Upload(*url, LogPath);
  } else {
    GuiLayout::Label("上传日志需要在 URLConfig -> LogUpLoadURL 配置上传目录");
  }
  if (GuiLayout::Button("导出到设备")) ExportLog();
  // Only on the developer's press: the log goes where every other program can read it.
  if (GuiLayout::Button("复制到剪贴板")) engine::Gui::SetSystemCopyBuffer(showContent);
  // Goes back to the list of logs, not to the main menu, since MenuStatus stays at Log.
  if (GuiLayout::Button("返回上层")) isShowLog = false;
}

void DevelopReplayManager::PersistentFileGUI() { ShowPersistentFileList(); }

void DevelopReplayManager::ShowPersistentFileList() {
  const std::optional<std::string> url = core::URLManager::GetURL("PersistentFileUpLoadURL");
  scrollPos = GuiLayout::BeginScrollView(scrollPos);
  for (const std::string& name : FileNameList) {
    // The button must come first in the condition: with url in front, a missing address would skip
    // the call and the names would not be drawn at all. As it is, they are listed and a press does
    // nothing.
    if (GuiLayout::Button(name) && url) Upload(*url, PersistentFileManager::GetPath(name));
  }
  GuiLayout::EndScrollView();
  if (url) {
    if (GuiLayout::Button("上传所有持久数据文件"))
      for (const std::string& name : FileNameList) Upload(*url, PersistentFileManager::GetPath(name));
  } else {
    GuiLayout::Label("上传持久数据文件需要在 URLConfig -> PersistentFileUpLoadURL 配置上传目录");
  }
  if (GuiLayout::Button("清除持久数据文件")) {
    OpenWarnWindow("确定要删除所有持久数据文件吗？", [] {
      engine::Debug::Log("已删除所有持久数据文件");
      ClearDirectory(PersistentFileManager::Directory());
    });
  }
  if (GuiLayout::Button("返回上层")) MenuStatus = DevMenuEnum::MainMenu;
}

// ---- the confirmation window ----

void DevelopReplayManager::OpenWarnWindow(std::string content, engine::CallBack callBack) {
  // There is one pending question at a time; a second call replaces the text and action of the
  // first.
  s_isOpenWarnPanel = true;
  s_warnContent = std::move(content);
  s_warnCallBack = std::move(callBack);
}

void DevelopReplayManager::WarnWindow(int) {
  GuiLayout::Label(s_warnContent);
  engine::Rect below = WarnPanelRect();
  below.height -= 40;  // the question
  // The 40 is taken off so the two buttons leave room for the label. With a panel 500 high they
  // get (460 - 90) / 2 - 12 = 173 each.
  const GuiOptions fill = Fill(below, 2);
  if (GuiLayout::Button("取消", fill)) {
    // Cancelling leaves the stored action in place, but it cannot run without the panel, and the
    // next OpenWarnWindow overwrites it.
    s_isOpenWarnPanel = false;
    s_warnContent.clear();
  }
  if (GuiLayout::Button("确定", fill)) {
    s_isOpenWarnPanel = false;
    s_warnContent.clear();
    // The action is moved to a local and the panel closed before it runs, so an action may itself
    // call OpenWarnWindow without its new question being wiped afterwards. The Clear is needed
    // because a moved-from object need not be empty.
    engine::CallBack run = std::move(s_warnCallBack);
    s_warnCallBack.Clear();
    if (!run.Empty()) run.Raise();
  }
}

// ---- the panels while the game runs ----

void DevelopReplayManager::RecordModeGUI() {
  GuiLayout::Window(2, ConsoleRect(), &DevelopReplayManager::RecordModeGUIWindow, "Develop Control Panel");
}

void DevelopReplayManager::RecordModeGUIWindow(int) {
  SwitchProfileGUI();
  const bool quick = core::RecordManager::GetBoolRecord(RecordName(), QuickLunchKey(), true);
  // The label depends on the saved value and a press saves its opposite. Init reads the value, so
  // the change matters at the next start, not in the running game.
  if (GuiLayout::Button(quick ? "开启后台" : "关闭后台")) core::RecordManager::SaveRecord(RecordName(), QuickLunchKey(), !quick);
}

// The switch and the profile display together, for use inside the control panel; ProfileGUI draws
// the same callback without any button.
void DevelopReplayManager::SwitchProfileGUI() {
  if (s_isProfile) {
    if (!s_ProfileGUICallBack.Empty()) s_ProfileGUICallBack.Raise();
    if (GuiLayout::Button("关闭 性能数据")) s_isProfile = false;
  } else if (GuiLayout::Button("开启 性能数据")) {
    s_isProfile = true;
  }
}

void DevelopReplayManager::ProfileGUI() {
  if (s_isProfile && !s_ProfileGUICallBack.Empty()) s_ProfileGUICallBack.Raise();
}

// ---- time and the function keys ----

void DevelopReplayManager::SetTimeScale(float scale) { engine::Time::SetTimeScale(scale); }

void DevelopReplayManager::DoubleSpeed() {
  // Doubling 0 would leave the game paused, so a paused game is first set to 1 and ends at 2.
  if (engine::Time::TimeScale() == 0) SetTimeScale(1);
  SetTimeScale(engine::Time::TimeScale() * 2);
}

void DevelopReplayManager::HalveSpeed() {
  // As in DoubleSpeed, a paused game starts from 1, here ending at 0.5. Repeated halving makes the
  // scale smaller but does not pause the game in ordinary use.
  if (engine::Time::TimeScale() == 0) SetTimeScale(1);
  SetTimeScale(engine::Time::TimeScale() / 2);
}

void DevelopReplayManager::DevelopHotKeyLogic() {
  using engine::Input;
  using engine::Key;
  if (!RunningInEditor()) return;
  if (Input::GetKeyDown(Key::F2)) s_isProfile = !s_isProfile;
  // Resuming sets the scale to 1, not to the speed before the pause: 4 goes to 0 and then to 1.
  // The keys are tested one after another, so F3 and F4 in the same frame at scale 1 give 0 and
  // then 2.
  if (Input::GetKeyDown(Key::F3)) SetTimeScale(engine::Time::TimeScale() == 0 ? 1 : 0);
  if (Input::GetKeyDown(Key::F4)) DoubleSpeed();
  if (Input::GetKeyDown(Key::F5)) {
    // Logs the scale before it is halved.
    engine::Debug::Log("Time.timeScale " + core::GeneralFloatText(engine::Time::TimeScale()));
    HalveSpeed();
  }
  if (Input::GetKeyDown(Key::F10)) SaveScreenShot(GetScreenshotFileName());
}

}  // namespace diag
