/*
 * Holds one shared settings object whose optional functions override the application manager's
 * answers, and runs delayed callbacks as routines on the scene runtime.
 */
#include "online/prepare_flow_settings.h"

#include "core/app/application_manager.h"
#include "core/app/scene_behaviour_runtime.h"
#include "engine/base/log.h"
#include "engine/scene/routine.h"

namespace online {

GamePrepareFlowSettings& PrepareFlowSettings() {
  static GamePrepareFlowSettings settings;
  return settings;
}

core::AppMode PrepareAppMode() {
  auto& s = PrepareFlowSettings();
  return s.appMode ? s.appMode() : core::ApplicationManager::AppMode();
}

bool PrepareUsesAssetsBundle() {
  auto& s = PrepareFlowSettings();
  if (s.useAssetsBundle) return s.useAssetsBundle();
  auto* app = core::ApplicationManager::Existing();
  return app != nullptr && app->UseAssetsBundle();
}

namespace {
// Both parameters are taken by value: the coroutine frame keeps its own `fn` while it is
// suspended.
engine::Routine Later(double seconds, std::function<void()> fn) {
  co_await engine::WaitRealSeconds{static_cast<float>(seconds)};
  fn();
}
}  // namespace

void AfterRealSeconds(double seconds, std::function<void()> fn) {
  auto* host = core::SceneBehaviourRuntime::Instance();
  // A routine id of 0 counts as not started; `fn` is then dropped and the log line is the only
  // sign.
  if (host == nullptr || host->StartRoutine(Later(seconds, std::move(fn))) == 0) {
    engine::Debug::LogError("AfterRealSeconds: no routine host; the wait has no time-out");
  }
}

}  // namespace online
