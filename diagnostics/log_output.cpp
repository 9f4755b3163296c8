/*
 * Writes engine log lines to a text file and reads stored files back. Log::Init sets the engine's
 * log switch, has the writer open a new file and subscribes a callback that passes each line on to
 * LogOutPutThread::Log, which formats and appends it. The file handle and its path change together
 * under writer_lock_, so writing, reopening and closing cannot overlap. At quit the subscription
 * goes first and the file is closed after it.
 */
#include "diagnostics/log_output.h"

#include "diagnostics/text_file_names.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/app/application_manager.h"
#include "core/io/path_tool.h"
#include "engine/base/application.h"
#include "platform/device_facts.h"

namespace diag {
namespace {

namespace fs = std::filesystem;

// Product name and device id come from outside; in a file name they keep only plain characters, so
// neither can step out of the log directory.
std::string FileSafe(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // isalnum needs the unsigned value, as a negative char is undefined behaviour there. Bytes
    // from 0x80 up pass, which keeps UTF-8 names whole; "My App/1" becomes "My_App_1".
    out.push_back(std::isalnum(u) || c == '-' || c == '_' || u >= 0x80 ? c : '_');
  }
  return out;
}

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  // Fills the caller's own struct; localtime's shared buffer could be overwritten by another
  // thread stamping a line at the same time.
  localtime_r(&when, &local);
  return local;
}

std::string Format(const char* pattern, std::time_t when) {
  const std::tm local = LocalTime(when);
  char text[64];
  // The longer pattern here gives 19 characters, well within the buffer. strftime returns 0 when
  // the text does not fit, which would make an empty string.
  const std::size_t n = std::strftime(text, sizeof text, pattern, &local);
  return std::string(text, n);
}

}  // namespace

std::string LogOutPutThread::Directory() {
  return engine::Application::PersistentDataPath() + "/" + std::string(LogPath);
}

std::string LogOutPutThread::FileNameAt(std::time_t when) {
  return FileSafe(engine::Application::ProductName()) + "_Android_" +
         FileSafe(platform::DeviceFacts::Current().unique_identifier) + Format("_%Y%m%d#%H_%M_%S", when);
}

std::string LogOutPutThread::TimeText(std::time_t when) { return Format("%Y/%m/%d %H:%M:%S", when); }

std::string LogOutPutThread::GetPath(std::string_view logName) {
  return core::PathTool::GetRelativelyPath(Directory(), logName, expandName);
}

void LogOutPutThread::Init() {
  try {
    const std::string name = FileNameAt(std::time(nullptr));
    std::string path = GetPath(name);
    // Two starts within one second share the name: the later one gets a numbered name instead of
    // deleting the earlier run's log.
    for (int n = 2; fs::exists(path); ++n) path = GetPath(name + "_" + std::to_string(n));
    // fopen creates the file but not its directory. A failure here throws and ends in the handler
    // below.
    fs::create_directories(fs::path(path).parent_path());
    Open(path);
  } catch (const std::exception& e) {
    Close();
    engine::Debug::LogError("LogOutPutThread Init Exception:" + engine::ExceptionText(e));
  }
}

bool LogOutPutThread::Open(const std::string& path) {
  // Opened before the lock is taken, so other threads go on writing to the old file meanwhile. The
  // old file is closed even if this open fails, leaving the writer closed with an empty path.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  {
    std::lock_guard lock(writer_lock_);
    if (mLogWriter) std::fclose(mLogWriter);
    mLogWriter = file;
    path_ = file ? path : std::string();
  }
  if (!file) engine::Debug::LogError("LogOutPutThread Init Exception:cannot open " + path);
  return file != nullptr;
}

void LogOutPutThread::Log(const LogInfo& info) {
  // The entry is built outside the lock to keep the locked part short; entries from two threads
  // may therefore land slightly out of time order.
  const std::string time = TimeText(std::time(nullptr));
  std::string entry;
  if (info.m_logType == engine::LogType::Warning || info.m_logType == engine::LogType::Log) {
    entry = time + "\t" + info.m_logContent + "\n";
  } else {
    const std::string rule(kRuleLength, '-');
    entry = rule + "\n" + time + "\t" + info.m_logContent + "\n\n" + info.m_logTrack + "\n" + rule + "\n";
  }
  std::string failed;
  {
    std::lock_guard lock(writer_lock_);
    if (!mLogWriter) return;  // closed: the line is dropped
    // Both results matter: fwrite may only fill the buffer and succeed on a full disk, and the
    // error then shows up in fflush. Flushing also hands each entry to the system before a crash
    // can lose it.
    const bool ok = std::fwrite(entry.data(), 1, entry.size(), mLogWriter) == entry.size() &&
                    std::fflush(mLogWriter) == 0;
    if (!ok) {
      // Copied before path_ is cleared: the report needs the name, and a non-empty copy is also
      // the sign that the write failed.
      failed = path_;
      std::fclose(mLogWriter);
      mLogWriter = nullptr;
      path_.clear();
    }
  }
  if (!failed.empty()) engine::Debug::LogError("LogOutPutThread write failed, log file closed: " + failed);
}

void LogOutPutThread::Close() {
  std::lock_guard lock(writer_lock_);
  if (mLogWriter) std::fclose(mLogWriter);
  mLogWriter = nullptr;
  path_.clear();
}

bool LogOutPutThread::IsOpen() const {
  std::lock_guard lock(writer_lock_);
  return mLogWriter != nullptr;
}

std::string LogOutPutThread::CurrentPath() const {
  std::lock_guard lock(writer_lock_);
  return path_;
}

std::vector<std::string> LogOutPutThread::GetLogFileNameList() {
  return TextFileStems(Directory());
}

std::string LogOutPutThread::LoadLogContent(std::string_view logName) {
  std::ifstream in(GetPath(logName), std::ios::binary);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), {});
}

LogOutPutThread& Log::Writer() {
  static LogOutPutThread writer;
  return writer;
}

void Log::SetEngineDebugSwitch(bool open) { engine::Debug::SetEnabled(open); }

void Log::Init(bool isOpenLog) {
  SetEngineDebugSwitch(isOpenLog);
  if (!isOpenLog) return;
  // The file is opened before the subscription, so the first captured line has somewhere to go. If
  // opening fails the subscription is still made, and lines are dropped until a later Init opens a
  // file.
  Writer().Init();
  // A second Init opens a new file but keeps one subscription, so no line is written twice.
  if (s_hooked) return;
  s_hooked = true;
  core::ApplicationManager::s_OnApplicationQuit.Add<&Log::OnApplicationQuit>();
  s_handler = engine::Debug::AddThreadedHandler(&Log::EngineLogCallBackThread);
}

void Log::EngineLogCallBackThread(const std::string& log, const std::string& track, engine::LogType type) {
  Writer().Log(LogInfo{log, track, type});
}

void Log::OnApplicationQuit() {
  // Unsubscribing comes before closing; a line still on its way from another thread then finds no
  // open file and is dropped.
  if (s_hooked) engine::Debug::RemoveHandler(s_handler);
  s_hooked = false;
  Writer().Close();
}

void Log::ResetForTests() {
  if (s_hooked) {
    engine::Debug::RemoveHandler(s_handler);
    // The next Init adds the quit hook again, so it is taken off here to leave just one.
    core::ApplicationManager::s_OnApplicationQuit.Remove<&Log::OnApplicationQuit>();
  }
  s_hooked = false;
  Writer().Close();
  engine::Debug::SetEnabled(true);
}

}  // namespace diag
