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

LogSinks::HookPtr LogSinks::Get(const HookPtr& which) const {
  std::lock_guard lock(lock_);
  return which;
}

void LogSinks::Set(HookPtr& which, Hook hook) {
  HookPtr next = hook ? std::make_shared<const Hook>(std::move(hook)) : nullptr;
  std::lock_guard lock(lock_);
  which = std::move(next);
}

void LogSinks::Log(std::string_view text) const {
  if (auto h = Get(log_)) (*h)(text);
  else WriteLine(stdout, text);
}

void LogSinks::LogWarning(std::string_view text) const {
  if (auto h = Get(warning_)) (*h)(text);
  else WriteLine(stdout, text);
}

void LogSinks::LogError(std::string_view text) const {
  if (auto h = Get(error_)) (*h)(text);
  else WriteLine(stderr, text);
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
