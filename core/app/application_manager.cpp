/*
 * Brings the application up from one scene object, then relays engine callbacks to static chains.
 * OnAwake settles the mode first, because both launch routines branch on it, and then runs one of
 * the two. They start the outer services through optional slots, where an empty slot skips its
 * service, and finish by raising the module-init-end chain. Slots and chains belong to the process
 * and not to the object, so a service's init slot must be filled before the object awakes.
 */
#include "core/app/application_manager.h"

#include "core/app/application_status_manager.h"
#include "core/app/global_logic.h"
#include "core/events/timer.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/base/player_prefs.h"

namespace core {

// A function-local static is built on first use, so slots can be filled during static
// initialisation whatever the order of the source files.
LaunchSlots& ApplicationManager::Slots() {
  static LaunchSlots slots;
  return slots;
}

core::AppMode ApplicationManager::SettleMode(core::AppMode scene_mode, bool log_failure) {
  using engine::Application;
  using engine::RuntimePlatform;
  // In the desktop editors the scene's own value wins, and a stored preference is not even read.
  if (Application::Platform() == RuntimePlatform::WindowsEditor ||
      Application::Platform() == RuntimePlatform::OSXEditor)
    return scene_mode;
  try {
    // The scene mode's name is the default, so with no stored preference the text parses straight
    // back to scene_mode. Text that names no mode throws and ends in the handler below.
    std::string text = engine::PlayerPrefs::GetString("AppMode", AppModeName(scene_mode));
    return ParseAppMode(text);
  } catch (...) {
    if (log_failure) engine::Debug::LogError(engine::ExceptionText(std::current_exception()));
    return scene_mode;
  }
}

core::AppMode ApplicationManager::AppMode() {
  if (auto* app = Existing()) return app->m_AppMode;
  return SettleMode(core::AppMode::Developing, false);
}

std::string ApplicationManager::Version() {
  auto& slot = Slots().hot_update_version;
  return engine::Application::Version() + "." + (slot ? slot() : std::string("0.0"));
}

void ApplicationManager::OnAwake() {
  // Must come before the launch: AppMode() returns this field once the object exists, and the
  // launch uses it to decide on the console and the developer path.
  m_AppMode = SettleMode(m_AppMode, true);
  if (m_useLaunchBackUp)
    AppLaunchBackUp();
  else
    AppLaunch();
}

void ApplicationManager::AppLaunch() {
  using engine::Application;
  auto& slots = Slots();
  Owner().MarkSurviveSceneLoads();
  Application::SetRunInBackground(true);
  engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
  Application::SetTargetFrameRate(30);
  if (AppMode() != core::AppMode::Release && slots.gui_console_init) slots.gui_console_init();
  SetResourceLoadType(useCacheWhenLoadResource);
  if (slots.ui_manager_init) slots.ui_manager_init();
  ApplicationStatusManager::Init();
  Timer::Init();
  if (slots.ad_manager_init) slots.ad_manager_init();
  if (slots.audio_init) slots.audio_init();
  if (slots.http_time_init) slots.http_time_init(*this);
  GlobalLogicManager::Init();
  InitGlobalLogic();
  // Entered after the global logic is initialised, so the first status can already use it.
  ApplicationStatusManager::EnterStatus(m_Status, true);
  if (!s_OnApplicationModuleInitEnd.Empty()) s_OnApplicationModuleInitEnd.Raise();
}

void ApplicationManager::AppLaunchBackUp() {
  using engine::Application;
  auto& slots = Slots();
  Owner().MarkSurviveSceneLoads();
  Application::SetRunInBackground(true);
  engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
  SetResourceLoadType(useCacheWhenLoadResource);
  if (slots.audio_init) slots.audio_init();
  if (slots.memory_manager_init) slots.memory_manager_init();
  Timer::Init();
  if (slots.input_manager_init) slots.input_manager_init();
  if (slots.ui_manager_init) slots.ui_manager_init();
  ApplicationStatusManager::Init();
  GlobalLogicManager::Init();
  // Release enters the status directly. The other modes go through EnterTestModel, and the replay
  // slot, when filled, receives that step as a callback.
  if (AppMode() == core::AppMode::Release) {
    if (slots.log_init) slots.log_init(false);
    if (slots.sdk_manager_init) slots.sdk_manager_init();
    InitGlobalLogic();
    ApplicationStatusManager::EnterStatus(m_Status, true);
  } else {
    if (slots.gui_console_init) slots.gui_console_init();
    // The replay slot decides when this runs, so the code after the branch must not assume that a
    // status has been entered. It uses the entry object's fields, which must still exist at that
    // moment.
    auto on_launch = [this] {
      auto& s = Slots();
      if (s.sdk_manager_init) s.sdk_manager_init();
      InitGlobalLogic();
      ApplicationStatusManager::EnterTestModel(m_Status);
    };
    // Without the replay manager the launch goes on as a quick launch would.
    if (slots.develop_replay_init)
      slots.develop_replay_init(m_quickLunch, on_launch);
    else
      on_launch();
  }
  if (slots.language_manager_init) slots.language_manager_init();
  // Raised at the end of this routine, without waiting for on_launch if the replay slot has put it
  // off.
  if (!s_OnApplicationModuleInitEnd.Empty()) s_OnApplicationModuleInitEnd.Raise();
}

void ApplicationManager::SetResourceLoadType(bool useCache) {
  // The bundle choice is read from the field at the time of the call, so changing
  // m_useAssetsBundle later has no effect until this is called again.
  if (auto& slot = Slots().resource_initialize) slot(m_useAssetsBundle, useCache);
}

void ApplicationManager::InitGlobalLogic() {
  // The list is read afresh for each name.
  for (std::size_t i = 0; i < m_globalLogic.size(); ++i) GlobalLogicManager::InitLogic(m_globalLogic[i]);
}

void ApplicationManager::OnFrame() {
  if (!s_OnApplicationUpdate.Empty()) s_OnApplicationUpdate.Raise();
}
void ApplicationManager::OnLateFrame() {
  if (!s_OnApplicationLateUpdate.Empty()) s_OnApplicationLateUpdate.Raise();
}
void ApplicationManager::OnFixedStep() {
  if (!s_OnApplicationFixedUpdate.Empty()) s_OnApplicationFixedUpdate.Raise();
}
void ApplicationManager::OnGuiPass() {
  if (!s_OnApplicationOnGUI.Empty()) s_OnApplicationOnGUI.Raise();
}
void ApplicationManager::OnGizmos() {
  if (!s_OnApplicationOnDrawGizmos.Empty()) s_OnApplicationOnDrawGizmos.Raise();
}
void ApplicationManager::OnPaused(bool paused) {
  if (!s_OnApplicationPause.Empty()) engine::Guarded("", [paused] { s_OnApplicationPause.Raise(paused); });
}
void ApplicationManager::OnFocused(bool focused) {
  if (!s_OnApplicationFocus.Empty()) engine::Guarded("", [focused] { s_OnApplicationFocus.Raise(focused); });
}
void ApplicationManager::OnQuitting() {
  if (!s_OnApplicationQuit.Empty()) engine::Guarded("", [] { s_OnApplicationQuit.Raise(); });
}

void ApplicationManager::ResetForTests() {
  // These chains share one type and fit in one list; the two that carry a bool are a different
  // type and are cleared separately.
  for (auto* chain : {&s_OnApplicationUpdate, &s_OnApplicationLateUpdate, &s_OnApplicationFixedUpdate,
                      &s_OnApplicationOnGUI, &s_OnApplicationOnDrawGizmos, &s_OnApplicationQuit,
                      &s_OnApplicationModuleInitEnd})
    chain->Clear();
  s_OnApplicationPause.Clear();
  s_OnApplicationFocus.Clear();
  // Assigning a fresh value resets the whole set, so a slot added to LaunchSlots later needs no
  // line here.
  Slots() = LaunchSlots{};
}

}  // namespace core
