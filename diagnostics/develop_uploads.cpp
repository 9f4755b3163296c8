// The developer uploads, the log exports, screenshots, and the state reset for tests.

#include <chrono>
#include <filesystem>

#include "core/app/application_manager.h"
#include "core/input/engine_input_event.h"
#include "core/input/input_manager.h"
#include "core/input/input_proxy.h"
#include "core/input/replay_clock.h"
#include "core/json/number_text.h"
#include "core/net/http_tool.h"
#include "diagnostics/develop_replay_manager.h"
#include "diagnostics/gui_console.h"
#include "diagnostics/gui_util.h"
#include "diagnostics/log_output.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/input/input.h"
#include "core/io/path_tool.h"

namespace diag {
namespace fs = std::filesystem;

// Upload asks this first; every mode except Release may send.
bool DevelopReplayManager::UploadsAllowed() {
  return core::ApplicationManager::AppMode() != core::AppMode::Release;
}

// Requests go through the queue even when a slot is free, so they start in the order they were
// made. In Release the request is dropped with a log line and UploadCallBack is not called.
void DevelopReplayManager::Upload(const std::string& url, const std::string& filePath) {
  if (!UploadsAllowed()) {
    engine::Debug::LogError("DevelopReplayManager: no uploads in Release");
    return;
  }
  s_uploadQueue.push_back({url, filePath});
  StartNextUpload();
}

void DevelopReplayManager::StartNextUpload() {
  // Fills all free slots in one go: with two free and three queued, two start and the third waits
  // for a completion.
  while (s_uploadsRunning < kMaxUploads && !s_uploadQueue.empty()) {
    // Moved out before the pop, because pop_front destroys the element that front() refers to.
    PendingUpload next = std::move(s_uploadQueue.front());
    s_uploadQueue.pop_front();
    // Counted before the transfer begins, so the loop condition already sees this slot as taken.
    ++s_uploadsRunning;
    // The tool calls back on the main thread, at the start of a frame after the upload ended.
    core::HTTPTool::Upload_Request_Thread(next.url, next.path, core::HTTPTool::CallBack([](const std::string& result) {
                                            // ResetForTests may have zeroed the count while an
                                            // upload was running; the check then leaves it at
                                            // zero.
                                            if (s_uploadsRunning > 0) --s_uploadsRunning;
                                            UploadCallBack(result);
                                            // Runs after the decrement, when a slot is free again.
                                            // Without it, queued uploads would wait for the next
                                            // Upload call.
                                            StartNextUpload();
                                          }));
  }
}

void DevelopReplayManager::UploadCallBack(const std::string& result) { GUIUtil::ShowTips(result); }

void DevelopReplayManager::ExportLog() {
  try {
    // Plain concatenation, so phonePath has to end in a separator: "logs/" and "a" give
    // logs/a.txt, but "logs" and "a" give logsa.txt.
    const fs::path target = phonePath + LogName + ".txt";
    // copy_file does not create missing directories and would throw without this.
    fs::create_directories(target.parent_path());
    fs::copy_file(LogPath, target, fs::copy_options::overwrite_existing);
    GUIUtil::ShowTips("复制成功");
  } catch (...) {
    GUIUtil::ShowTips(engine::ExceptionText(std::current_exception()));
  }
}

void DevelopReplayManager::ExportAllLogs() {
  try {
    // The first failure leaves the loop: files copied before it stay, the rest are not tried, and
    // the tip shows the error instead of success. An empty list goes straight to the success tip.
    for (const std::string& name : FileNameList) {
      const fs::path target = phonePath + name + ".txt";
      fs::create_directories(target.parent_path());
      fs::copy_file(LogOutPutThread::GetPath(name), target, fs::copy_options::overwrite_existing);
    }
    GUIUtil::ShowTips("复制成功");
  } catch (...) {
    GUIUtil::ShowTips(engine::ExceptionText(std::current_exception()));
  }
}

std::string DevelopReplayManager::GetScreenshotFileName() {
  // A floating-point duration keeps the fraction of a second, which a cast to whole seconds would
  // cut off.
  const double seconds =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::string name = "ScreenShot_" + std::to_string(engine::Screen::Width()) + "x" +
                     std::to_string(engine::Screen::Height()) + "_";
  core::AppendGeneralNumber(name, seconds);
  return core::PathTool::GetPath(core::ResLoadLocation::Persistent) + "ScreenShot/" + name + ".jpg";
}

void DevelopReplayManager::SaveScreenShot(const std::string& fileName) {
  engine::Debug::Log("已保存 屏幕截图 " + fileName);
  // With an error code, a directory that cannot be created does not throw, and the capture is
  // still requested.
  std::error_code ec;
  fs::create_directories(fs::path(fileName).parent_path(), ec);
  engine::Screen::CaptureScreenshot(fileName);
}

// Handlers come off the application, console and input chains first, then the shared input
// services and the static state return to their starting values, so one test's recording or replay
// does not reach the next.
void DevelopReplayManager::ResetForTests() {
  auto& update = core::ApplicationManager::s_OnApplicationUpdate;
  update.Remove<&DevelopReplayManager::OnRecordUpdate>();
  update.Remove<&DevelopReplayManager::OnReplayUpdate>();
  core::ApplicationManager::s_OnApplicationOnGUI.Remove<&DevelopReplayManager::MenuGUI>();
  GUIConsole::onGUICallback.Remove<&DevelopReplayManager::RecordModeGUI>();
  GUIConsole::onGUICallback.Remove<&DevelopReplayManager::ReplayModeGUI>();
  GUIConsole::onGUICloseCallback.Remove<&DevelopReplayManager::ProfileGUI>();
  core::RandomService::OnRandomCreat().Remove<&DevelopReplayManager::OnGetRandomCallBack>();
  // A callback holding the same method is built only to tell the input manager which handler to
  // take off.
  core::InputEventCallBack recorder;
  recorder.Add<&DevelopReplayManager::OnEveryEventCallBack>();
  core::InputManager::RemoveEveryEventDispatch(recorder);
  core::InputOperationEventProxy::UnLoadEventCreater<core::EngineInputEventCreater>();
  core::IInputProxyBase::SetIsActive(true);
  core::ReplayClock::SetCurrentTime(0);
  core::ReplayClock::SetIsReplay(false);
  s_eventWriter.reset();
  s_randomWriter.reset();
  s_onLunchCallBack.Clear();
  s_isProfile = true;
  s_ProfileGUICallBack.Clear();
  MenuStatus = DevMenuEnum::MainMenu;
  FileNameList.clear();
  scrollPos = {1, 1};
  isShowLog = false;
  showContent.clear();
  LogPath.clear();
  LogName.clear();
  phonePath.clear();
  s_isOpenWarnPanel = false;
  s_warnContent.clear();
  s_warnCallBack.Clear();
  s_isReplay = false;
  s_eventStream.clear();
  s_randomList.reset();
  isUploadReplay = false;
  s_desktopCountsAsEditor = false;
  s_launchReplay.reset();
  s_launchQuick = false;
  s_rectsTaken = false;
  s_replayClock = 0;
  s_replayClockFrame = 0;
  engine::Input::SetFrameSource(nullptr);
  s_replayMouse = {};
  // Drops waiting uploads but does not cancel running ones; their callbacks may still arrive and
  // show a tip.
  s_uploadQueue.clear();
  s_uploadsRunning = 0;
}

}  // namespace diag
