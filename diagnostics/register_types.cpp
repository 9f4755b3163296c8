#include "diagnostics/register_types.h"

#include "core/app/application_manager.h"
#include "diagnostics/app_info_service.h"
#include "diagnostics/boot_gestures.h"
#include "diagnostics/develop_replay_manager.h"
#include "diagnostics/test_scaffolding.h"
#include "diagnostics/console_messages.h"
#include "diagnostics/erc_server_starter.h"
#include "diagnostics/gui_console.h"
#include "diagnostics/log_output.h"
#include "diagnostics/log_service.h"
#include "diagnostics/remote_invoking.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/load_hooks.h"
#include "peernet/login_service.h"
#include "resources/memory_manager.h"

namespace diag {

void RegisterConsoleTypes() {
  auto& registry = engine::TypeRegistry::Instance();
  // The service manager creates services in registry order: the login first, then the collector, then
  // the console functions "AppInfo", "Log", "RemoteInvoking".
  peernet::RegisterLoginService();
  registry.Register<AppInfoCollecter>();
  registry.Register<CustomServiceBase>();
  registry.Register<AppInfoService>();
  registry.Register<LogService>();
  registry.Register<RemoteInvokingService>();
  RegisterConsoleMessages();
  RegisterRemoteInvoking();
}

void RegisterDiagnostics() {
  auto& slots = core::ApplicationManager::Slots();
  slots.gui_console_init = [] { GUIConsole::Init(); };
  slots.log_init = [](bool open) { Log::Init(open); };
  // The developer menu and the replay manager, started by the alternative launch outside Release.
  slots.develop_replay_init = [](bool quick_launch, std::function<void()> on_launch) {
    DevelopReplayManager::s_onLunchCallBack.Combine(engine::CallBack(std::move(on_launch)));
    DevelopReplayManager::Init(quick_launch);
  };
  res::MemoryManager::Slots().add_profile_panel = [] {
    DevelopReplayManager::s_ProfileGUICallBack.Add<&res::MemoryManager::GUI>();
  };
  RegisterTestScaffolding();
  RegisterConsoleTypes();
  // The capture runs from load in every mode, whether or not a console ever connects.
  engine::RegisterLoadHook(engine::LoadStage::BeforeFirstScene, "LogService.LogEventRegister",
                           [] { LogService::LogEventRegister(); });
  // Once the entry object has settled the mode: outside Release the boot gestures start the console.
  engine::RegisterLoadHook(engine::LoadStage::AfterFirstScene, "ConsoleBootManager.Init", [] {
    if (core::ApplicationManager::AppMode() == core::AppMode::Release) return;
    ERCServerStarter::Init();
    ConsoleBootManager::Init(ERCSettingData::GetCofig(), [] { ERCServerStarter::ConsoleStart(); });
  });
}

}  // namespace diag
