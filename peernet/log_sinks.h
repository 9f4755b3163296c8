#pragma once
// LogSinks: three replaceable text sinks, for information, warnings and errors. Unset, Log and
// LogWarning write a line to standard output and LogError to standard error. Sinks may be called from
// any thread and replaced at any time: a replacement waits for the calls of the old sink running on
// other threads, so what the old sink captured may go as soon as it returns. Never replace a sink
// while holding a lock the old sink takes.
//
// The stack's own log (NetDebug) and the framed TCP library's (tcp::Logger) are one each.

#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "engine/base/call_gate.h"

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
  // A sink behind its gate, which a replacement closes.
  struct Slot {
    explicit Slot(Hook h) : hook(std::move(h)) {}
    const Hook hook;
    engine::CallGate gate;
  };
  using HookPtr = std::shared_ptr<Slot>;
  void Set(HookPtr& which, Hook hook);
  // Runs the sink now set with `text`; false when none is set.
  bool Call(const HookPtr& which, std::string_view text) const;

  mutable std::mutex lock_;  // guards the three pointers, not the calls
  HookPtr log_, warning_, error_;
};

}  // namespace peernet
