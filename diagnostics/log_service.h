#pragma once
// LogService: the console's "Log" function. The capture (static, from load, in every mode) numbers every
// engine log line and keeps the latest ones in a bounded ring (ConsoleServerSettings::logCapacity; the
// numbering is not affected by what the ring drops); the service sends a logging-in console the lines
// kept, pushes each new line to every logged-in console on the thread that wrote it, and empties the ring
// on ClearLog2Server. The switch is the engine logger itself, stored in the preference "Log".
//
// The push never feeds itself: a line logged while this thread is pushing (a send error, say) is captured
// but not pushed again. A line too long for one packet is cut with a marker, so what is reported as sent
// is what arrives.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "diagnostics/console_messages.h"
#include "diagnostics/custom_service_base.h"

namespace diag {

class LogService : public CustomServiceBase {
 public:
  // Text budget of one pushed line (condition and stack text together): well inside one packet.
  static constexpr std::size_t kMaxLineBytes = 12000;
  static constexpr std::string_view kCutMarker = " …[cut]";

  ~LogService() override;

  static void LogEventRegister();
  static void LogEventUnregister();
  static void LogMessageReceived(const std::string& condition, const std::string& stackTrace, engine::LogType type);
  static std::vector<LogData> GetLogDatas();
  // Empties the ring and the numbering starts at 0 again; the capture stays attached. Tests.
  static void ResetCaptureForTests();

  using LineHandler = std::function<void(const LogData&)>;
  // The handlers of every captured line, run outside the capture lock; safe from any thread. Removing
  // waits for a call of the handler running on another thread, so its captures may go right after.
  static int AddLogEventHandler(LineHandler handler);
  static void RemoveLogEventHandler(int id);

  static bool GetEngineDebugSwitch();
  static void SetEngineDebugSwitch(bool open);
  static bool GetSaveDebugState();
  static void SetSaveDebugState(bool isOpen);

  // A copy of `line` whose texts fit kMaxLineBytes, cut at a character boundary with the marker.
  static LogData FitForPacket(const LogData& line);

  std::string FunctionName() const override { return "Log"; }
  void OnStart() override;
  void OnStop() override;
  void OnUpdate(float deltaTime) override;
  void OnFunctionOpen() override;
  void OnFunctionClose() override;
  void OnPlayerLoginAfter(const peernet::PlayerPtr& player) override;

  void SendAllPlayerLog(const LogData& line);
  void OnClearLogEvent(const peernet::NetMessageData& data);

 private:
  void Detach();
  int handlerId_ = 0;
  bool attached_ = false;
};

BOOST_DESCRIBE_STRUCT(LogService, (CustomServiceBase), ())

}  // namespace diag
