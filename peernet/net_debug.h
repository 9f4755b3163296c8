#pragma once
// NetDebug: the three log hooks every part of the peer stack writes to. By default Log and LogWarning
// write a line to standard output and LogError to standard error; the client and server facades point
// them at the engine log. Hooks may be called from every thread of the stack and may be replaced at
// any time: a replacement waits for the old hook's calls on other threads, so its captures may go.

#include <functional>
#include <string_view>

namespace peernet {

class NetDebug {
 public:
  using Hook = std::function<void(std::string_view)>;

  static void Log(std::string_view text);
  static void LogWarning(std::string_view text);
  static void LogError(std::string_view text);

  // An empty hook restores the default.
  static void SetLog(Hook hook);
  static void SetLogWarning(Hook hook);
  static void SetLogError(Hook hook);
  // Points all three at the engine log's info, warning and error levels.
  static void UseEngineLog();
  // All three back to standard output and error.
  static void ResetToDefaults();
};

}  // namespace peernet
