#include "game/game_statuses.h"

#include "core/app/application_manager.h"
#include "core/app/application_status_manager.h"
#include "core/events/event_keys.h"
#include "engine/reflect/type_registry.h"
#include "game/app_config_manager.h"
#include "sdk/ad_manager.h"
#include "ui/ui_manager.h"

namespace game {

// Windows are opened by their class name, which is also their resource name.
void UserAgreementStatus::OnEnterStatus() {
  IApplicationStatus::OnEnterStatus();
  // Nothing else opens the tips window, and its handlers must exist before the first tip (a refusal in
  // Release raises one). Opened here, outside this status's own windows, it stays for the whole run.
  if (!ui::UIManager::GetUI("TipsWindow")) ui::UIManager::OpenUIWindow("TipsWindow");
  // Never removed: the status object lives for the process, and a close reported later still leads home.
  core::GlobalEvent::AddEvent(core::EnumADMsg::CloseSlotSpashAD,
                              core::Handler<&UserAgreementStatus::EnterHomeStatus>(this));
  if (AppConfigManager::isUserFirstLogin) {
    OpenUI("UserAgreementWindow");
  } else {
    sdk::ADManager::ShowSplashAD("103");
    // No splash is shown while developing, so nothing would report its close.
    if (core::ApplicationManager::AppMode() == core::AppMode::Developing)
      core::ApplicationStatusManager::EnterStatus<HomeStatus>(true);
  }
}

void UserAgreementStatus::EnterHomeStatus(core::EventArgs) {
  core::ApplicationStatusManager::EnterStatus<HomeStatus>(true);
}

void HomeStatus::OnEnterStatus() {
  OpenUI("HomeWindow");
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::GoHomeStatus);
}

void PlayStatus::OnEnterStatus() {
  IApplicationStatus::OnEnterStatus();
  OpenUI("PlayWindow");
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::GoPlayStatus);
}

void MenuStatus::OnEnterStatus() {
  IApplicationStatus::OnEnterStatus();
  OpenUI("MenuWindow");
}

void SelectPlanetStatus::OnEnterStatus() {
  IApplicationStatus::OnEnterStatus();
  OpenUI("SelectPlanetWindow");
}

void JumpStatus::OnEnterStatus() {
  IApplicationStatus::OnEnterStatus();
  OpenUI("JumpWindow");
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::StartJump);
}

void RegisterGameStatuses() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<UserAgreementStatus>();
  registry.Register<HomeStatus>();
  registry.Register<PlayStatus>();
  registry.Register<MenuStatus>();
  registry.Register<SelectPlanetStatus>();
  registry.Register<JumpStatus>();
}

}  // namespace game
