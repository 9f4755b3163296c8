/*
 * Passes each static logging call on to one LogSinks object shared by the whole process, keeping
 * no other state here.
 */
#include "peernet/net_debug.h"

#include "peernet/log_sinks.h"

namespace peernet {
namespace {

// Built on the first call, so static initializers in other source files can log before main
// begins.
LogSinks& Sinks() {
  static LogSinks sinks;
  return sinks;
}

}  // namespace

void NetDebug::Log(std::string_view text) { Sinks().Log(text); }
void NetDebug::LogWarning(std::string_view text) { Sinks().LogWarning(text); }
void NetDebug::LogError(std::string_view text) { Sinks().LogError(text); }
void NetDebug::SetLog(Hook hook) { Sinks().SetLog(std::move(hook)); }
void NetDebug::SetLogWarning(Hook hook) { Sinks().SetLogWarning(std::move(hook)); }
void NetDebug::SetLogError(Hook hook) { Sinks().SetLogError(std::move(hook)); }
void NetDebug::UseEngineLog() { Sinks().UseEngineLog(); }
void NetDebug::ResetToDefaults() { Sinks().ResetToDefaults(); }

}  // namespace peernet
