#pragma once
// Log: the engine log switch for the whole application and, when it is on, a file of every engine log line
// of the run under the persistent "Log" directory, one time-stamped line per entry and the stack text of
// errors framed by dashed rules. LogOutPutThread owns that file; despite its name it runs no thread: it
// writes on the thread that logged the line, one entry at a time under its lock, and flushes every entry.
//
// A write that fails closes the file and is reported once, after the lock is released: the report is itself a
// log line, and reporting under the lock (or into a file that keeps failing) would re-enter the writer.

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.h"

namespace diag {

struct LogInfo {
  std::string m_logContent;
  std::string m_logTrack;
  engine::LogType m_logType = engine::LogType::Log;
};

class LogOutPutThread {
 public:
  static constexpr std::string_view LogPath = "Log";
  static constexpr std::string_view expandName = "txt";
  static constexpr int kRuleLength = 117;

  LogOutPutThread() = default;
  ~LogOutPutThread() { Close(); }
  LogOutPutThread(const LogOutPutThread&) = delete;
  LogOutPutThread& operator=(const LogOutPutThread&) = delete;

  // Opens a new file named after the product, the device and the local time now. A failure is logged and
  // leaves the writer closed.
  void Init();
  // Opens `path` (replacing a writer that is open); false, logged, when it cannot be opened.
  bool Open(const std::string& path);
  void Log(const LogInfo& info);
  void Close();
  bool IsOpen() const;
  std::string CurrentPath() const;

  // The file name a file opened at `when` gets (without directory and extension).
  static std::string FileNameAt(std::time_t when);
  // "yyyy/MM/dd HH:mm:ss" in local time: the stamp of each line.
  static std::string TimeText(std::time_t when);
  // The names (without extension) of the ".txt" files in the log directory, creating it when missing.
  static std::vector<std::string> GetLogFileNameList();
  static std::string GetPath(std::string_view logName);
  // The whole text of a stored log; empty for a missing one.
  static std::string LoadLogContent(std::string_view logName);
  static std::string Directory();

 private:
  mutable std::mutex writer_lock_;
  std::FILE* mLogWriter = nullptr;
  std::string path_;
};

class Log {
 public:
  static void Init(bool isOpenLog);
  static void SetEngineDebugSwitch(bool open);
  static void EngineLogCallBackThread(const std::string& log, const std::string& track, engine::LogType type);
  static void OnApplicationQuit();
  static LogOutPutThread& Writer();
  // Unhooked and closed, the logger on. For tests.
  static void ResetForTests();

 private:
  static inline bool s_hooked = false;
  static inline engine::LogHandlerId s_handler = 0;
};

}  // namespace diag
