#pragma once
// LogSinks: three replaceable text sinks, for information, warnings and errors. Unset, Log and
// LogWarning write a line to standard output and LogError to standard error. Sinks may be called from
// any thread and replaced at any time: a call in flight finishes with the sink it started with.
//
// The stack's own log (NetDebug) and the framed TCP library's (tcp::Logger) are one each.

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

namespace peernet {

class LogSinks {
 public:
  using Hook = std::function<void(std::string_view)>;

  void Log(std::string_view text) const;
  void LogWarning(std::string_view text) const;
  void LogError(std::string_view text) const;

  // An empty hook restores the default.
  void SetLog(Hook hook) { Set(log_, std::move(hook)); }
  void SetLogWarning(Hook hook) { Set(warning_, std::move(hook)); }
  void SetLogError(Hook hook) { Set(error_, std::move(hook)); }
  // All three at the engine log's info, warning and error levels.
  void UseEngineLog();
  // All three back to standard output and error.
  void ResetToDefaults();

 private:
  using HookPtr = std::shared_ptr<const Hook>;
  void Set(HookPtr& which, Hook hook);
  HookPtr Get(const HookPtr& which) const;

  mutable std::mutex lock_;  // guards the three pointers, not the calls
  HookPtr log_, warning_, error_;
};

}  // namespace peernet
