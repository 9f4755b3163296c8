#pragma once
// DevelopReplayManager: the developer start menu, the record and replay of a run, and the developer uploads.
//
// Outside Release the alternative launch starts it (Init). Unless quick launch skips it, the game waits,
// frozen at time scale 0, behind the "Develop Menu" window: a normal start (which records), the replay of a
// recorded run, the logs and the persistent text files, each with its uploads and clean-up. Once a mode is
// chosen the menu goes, time runs and the launch continuation starts the game.
//
// Record mode writes every input event of the bus and every number the random service draws, line by line, to
// "DevelopReplay/<run>.inputEvent" and "<run>.random" (every line flushed as written), and stamps events with
// the record clock (core::ReplayClock, grown by the scaled frame time). Replay mode reads such a pair back: the
// random service hands out the recorded numbers, live input is switched off (the proxies, and the engine's
// own input, which each replayed frame replaces), and each event is dispatched again at the start of the frame
// whose clock has passed its stamp, where live input comes in. The replay's clock grows exactly as the record
// clock grew (the same float sum), so an event returns in the very frame it was made in.
//
// A recording is outside input: an event line can only name a registered input event class, a line that
// does not read stops the replay before it starts (the menu stays, replay mode off), except a last line cut
// short by a crash, which is skipped with a warning.
//
// Uploads go to the URLs of "URLConfig", one after another in the order asked for (one worker); every result
// is shown as a tip on the main thread. Nothing here exists in Release: Init is not called there, and the
// upload and persistent-file views refuse to run.
//
// Static, main thread only.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/input/input_dispatcher.h"
#include "core/input/input_event.h"
#include "core/util/random_service.h"
#include "engine/base/multicast.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"

namespace diag {

enum class DevMenuEnum { MainMenu = 0, Replay = 1, Log = 2, PersistentFile = 3 };

class DevelopReplayManager {
 public:
  static constexpr std::string_view c_directoryName = "DevelopReplay";
  static constexpr std::string_view c_eventExpandName = "inputEvent";
  static constexpr std::string_view c_randomExpandName = "random";
  static constexpr std::string_view c_eventNameKey = "e";
  static constexpr std::string_view c_serializeInfoKey = "s";
  static constexpr std::string_view c_recordName = "DevelopReplay";
  static constexpr std::string_view c_qucikLunchKey = "qucikLunch";
  static constexpr int margin = 3;
  static constexpr std::size_t kMaxUploads = 1;  // uploads running at once (one worker); more wait in order

  // ---- the menu ----
  static inline engine::CallBack s_onLunchCallBack;  // the launch continuation
  static engine::CallBack& OnLunchCallBack() { return s_onLunchCallBack; }
  static inline bool s_isProfile = true;
  static inline engine::CallBack s_ProfileGUICallBack;  // the performance panel's drawing
  static inline DevMenuEnum MenuStatus = DevMenuEnum::MainMenu;
  static inline std::vector<std::string> FileNameList;
  static inline engine::Vector2 scrollPos{1, 1};
  static inline bool isShowLog = false;
  static inline std::string showContent;
  static inline std::string LogPath;
  static inline std::string LogName;
  static inline std::string phonePath;
  static inline bool s_isOpenWarnPanel = false;
  static inline std::string s_warnContent;
  static inline engine::CallBack s_warnCallBack;
  // Computed once, from the screen size when first asked for.
  static engine::Rect ConsoleRect();
  static engine::Rect WindowRect();
  static engine::Rect WarnPanelRect();

  // ---- record and replay ----
  static inline bool s_isReplay = false;
  static bool IsReplay() { return s_isReplay; }
  static float CurrentTime();
  static inline std::deque<std::unique_ptr<core::IInputEventBase>> s_eventStream;
  static inline std::shared_ptr<core::RandomList> s_randomList;

  // ---- uploads ----
  static inline bool isUploadReplay = false;

  // ---- stand-in facts and choices ----
  // The function keys work only inside the editor; a desktop front end in Developing counts as one.
  static inline bool s_desktopCountsAsEditor = false;
  static bool RunningInEditor();
  // A mode chosen before the start, as the menu's buttons would choose it: a recorded run's name replays it;
  // a quick launch starts recording without the menu, as the scene's quick-launch flag would.
  static inline std::optional<std::string> s_launchReplay;
  static inline bool s_launchQuick = false;

  // Called by the alternative launch after it appended its continuation to s_onLunchCallBack.
  static void Init(bool isQuickLunch);
  // Starts record mode (isReplay false) or the replay of `replayFileName`, then leaves the menu. A replay
  // that cannot be loaded is logged, leaves replay mode off and the menu up; false then.
  static bool ChoseReplayMode(bool isReplay, const std::optional<std::string>& replayFileName);

  // "Replay<yyyy>-<MM>-<dd>#<HH>-<mm>-<ss>" of the local time `when`.
  static std::string GetReplayFileName(std::time_t when);
  static std::string GetReplayFileName() { return GetReplayFileName(std::time(nullptr)); }
  static std::string Directory();
  static std::string GetReplayEventFilePath(std::string_view fileName);
  static std::string GetReplayRandomFilePath(std::string_view fileName);
  static std::vector<std::string> GetRelpayFileNames();

  // Reads both files of a run into s_eventStream and s_randomList; throws engine::Exception with the
  // file, the line and the reason on a line that does not read.
  static void LoadReplayFile(std::string_view fileName);
  // `text` split at line feeds; empty lines skipped. An unterminated last line that does not read is
  // skipped with a warning (`source` names the file in messages).
  static std::deque<std::unique_ptr<core::IInputEventBase>> LoadEventStream(std::string_view text,
                                                                          std::string_view source = "");
  static std::shared_ptr<core::RandomList> LoadRandomList(std::string_view text, std::string_view source = "");
  // The line the recorder writes for one event: {"e":<class>,"s":<the event's text form>}.
  static std::string EventLine(const core::IInputEventBase& inputEvent);

  static void OnEveryEventCallBack(std::string_view eventName, core::IInputEventBase& inputEvent);
  static void OnGetRandomCallBack(int random);
  static void WriteInputEvent(std::string_view text);
  static void WriteRandomRecord(int random);
  static void OpenWriteFileStream(std::string_view fileName);
  static bool IsRecording() { return s_eventWriter != nullptr || s_randomWriter != nullptr; }

  static void OnRecordUpdate();
  static void OnReplayUpdate();
  // At each frame's start in replay: the frame's recorded engine input, or an idle frame.
  static void ReplayEngineInput();
  static void DevelopHotKeyLogic();

  // ---- the GUI ----
  static void MenuGUI();
  static void MenuWindow(int windowID);
  static void OpenWarnWindow(std::string content, engine::CallBack callBack);
  static void WarnWindow(int windowID);
  static void RecordModeGUI();
  static void RecordModeGUIWindow(int id);
  static void ReplayModeGUI();
  static void ReplayModeGUIWindow(int id);
  static std::string ReplayProgressText();
  static void SwitchProfileGUI();
  static void ProfileGUI();

  // ---- uploads, export, screenshots ----
  static void UploadCallBack(const std::string& result);
  // Queues an upload of `filePath` to `url`; refused (logged) in Release.
  static void Upload(const std::string& url, const std::string& filePath);
  static std::size_t UploadsRunning() { return s_uploadsRunning; }
  static std::size_t UploadsWaiting() { return s_uploadQueue.size(); }
  static void ExportLog();
  static void ExportAllLogs();
  static std::string GetScreenshotFileName();
  static void SaveScreenShot(const std::string& fileName);

  // Back to a fresh process: menu, modes, writers, uploads and hooks gone. For tests.
  static void ResetForTests();

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  using Writer = std::unique_ptr<std::FILE, FileCloser>;

  static void LeaveMenu();
  static void SetUpRecordMode();
  static bool SetUpReplayMode(const std::string& name);
  static void ReplayListGUI();
  static void LogGUI();
  static void ShowLogList();
  static void ShowLog();
  static void PersistentFileGUI();
  static void ShowPersistentFileList();
  static void ClearDirectory(const std::string& path);
  static bool UploadsAllowed();
  static void StartNextUpload();
  static void TakeRects();
  static void SetTimeScale(float scale);
  static void AdvanceReplayClock();
  // Dispatches the events due by the replay clock, in stream order.
  static void DispatchDue();
  static void DoubleSpeed();
  static void HalveSpeed();

  static inline Writer s_eventWriter;
  static inline Writer s_randomWriter;
  static inline bool s_rectsTaken = false;
  static inline engine::Rect s_consoleRect{}, s_windowRect{}, s_warnPanelRect{};
  static inline float s_replayClock = 0;        // grows in replay as the record clock grew in record
  static inline std::int64_t s_replayClockFrame = 0;  // the frame it last grew in
  static inline engine::Vector2 s_replayMouse{};  // the pointer of the last replayed frame
  struct PendingUpload {
    std::string url, path;
  };
  static inline std::deque<PendingUpload> s_uploadQueue;
  static inline std::size_t s_uploadsRunning = 0;
};

}  // namespace diag
