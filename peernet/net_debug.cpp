#include "peernet/net_debug.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "engine/base/log.h"

namespace peernet {
namespace {

using HookPtr = std::shared_ptr<const NetDebug::Hook>;

struct Hooks {
  std::mutex lock;  // guards the three pointers, not the calls
  HookPtr log, warning, error;
};

Hooks& State() {
  static Hooks hooks;
  return hooks;
}

void WriteLine(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

HookPtr Get(HookPtr Hooks::*which) {
  auto& s = State();
  std::lock_guard lock(s.lock);
  return s.*which;
}

void Set(HookPtr Hooks::*which, NetDebug::Hook hook) {
  auto& s = State();
  HookPtr next = hook ? std::make_shared<const NetDebug::Hook>(std::move(hook)) : nullptr;
  std::lock_guard lock(s.lock);
  s.*which = std::move(next);
}

}  // namespace

void NetDebug::Log(std::string_view text) {
  if (auto h = Get(&Hooks::log)) (*h)(text);
  else WriteLine(stdout, text);
}

void NetDebug::LogWarning(std::string_view text) {
  if (auto h = Get(&Hooks::warning)) (*h)(text);
  else WriteLine(stdout, text);
}

void NetDebug::LogError(std::string_view text) {
  if (auto h = Get(&Hooks::error)) (*h)(text);
  else WriteLine(stderr, text);
}

void NetDebug::SetLog(Hook hook) { Set(&Hooks::log, std::move(hook)); }
void NetDebug::SetLogWarning(Hook hook) { Set(&Hooks::warning, std::move(hook)); }
void NetDebug::SetLogError(Hook hook) { Set(&Hooks::error, std::move(hook)); }

void NetDebug::UseEngineLog() {
  SetLog([](std::string_view t) { engine::Debug::Log(t); });
  SetLogWarning([](std::string_view t) { engine::Debug::LogWarning(t); });
  SetLogError([](std::string_view t) { engine::Debug::LogError(t); });
}

void NetDebug::ResetToDefaults() {
  SetLog(nullptr);
  SetLogWarning(nullptr);
  SetLogError(nullptr);
}

}  // namespace peernet
