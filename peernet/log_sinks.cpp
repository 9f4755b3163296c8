#include "peernet/log_sinks.h"

#include <cstdio>

#include "engine/base/log.h"

namespace peernet {
namespace {

void WriteLine(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

bool LogSinks::Call(const HookPtr& which, std::string_view text) const {
  for (;;) {
    HookPtr slot;
    {
      std::lock_guard lock(lock_);
      slot = which;
    }
    if (!slot) return false;
    engine::CallGateScope call(slot->gate);
    if (call.Entered()) {
      slot->hook(text);
      return true;
    }
    // Replaced since it was read: the replacement is already in place, so the next read finds it.
  }
}

void LogSinks::Set(HookPtr& which, Hook hook) {
  HookPtr next = hook ? std::make_shared<Slot>(std::move(hook)) : nullptr;
  {
    std::lock_guard lock(lock_);
    std::swap(which, next);
  }
  if (next) next->gate.Close();  // the old sink: its calls on other threads end first
}

void LogSinks::Log(std::string_view text) const {
  if (!Call(log_, text)) WriteLine(stdout, text);
}

void LogSinks::LogWarning(std::string_view text) const {
  if (!Call(warning_, text)) WriteLine(stdout, text);
}

void LogSinks::LogError(std::string_view text) const {
  if (!Call(error_, text)) WriteLine(stderr, text);
}

void LogSinks::UseEngineLog() {
  SetLog([](std::string_view t) { engine::Debug::Log(t); });
  SetLogWarning([](std::string_view t) { engine::Debug::LogWarning(t); });
  SetLogError([](std::string_view t) { engine::Debug::LogError(t); });
}

void LogSinks::ResetToDefaults() {
  SetLog(nullptr);
  SetLogWarning(nullptr);
  SetLogError(nullptr);
}

}  // namespace peernet
