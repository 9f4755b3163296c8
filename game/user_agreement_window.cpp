/*
 * Routes the player's answer to the next step. Accepting records it in memory and in the
 * preferences, then leaves the way home to the splash or, while developing, goes there directly.
 * Refusing depends on the application mode: it either raises a tip through the global event bus or
 * passes on as if a splash had closed. The two document buttons only send a request to the Android
 * side and leave the question open.
 */
#include "game/user_agreement_window.h"

#include "core/app/application_manager.h"
#include "core/app/application_status_manager.h"
#include "core/events/event_keys.h"
#include "core/events/global_event.h"
#include "engine/base/log.h"
#include "engine/base/player_prefs.h"
#include "game/app_config_manager.h"
#include "game/game_statuses.h"
#include "game/game_window.h"
#include "sdk/ad_manager.h"
#include "sdk/engine_to_android_message_centre.h"
#include "ui/language_manager.h"

namespace game {

void UserAgreementWindow::OnOpen() {
  AddOnClickListener("BtnRefuse", ClickOf<&UserAgreementWindow::BtnRefuseClick>(this));
  AddOnClickListener("BtnAccept", ClickOf<&UserAgreementWindow::BtnAcceptClick>(this));
  AddOnClickListener("BtnUserAgreement", ClickOf<&UserAgreementWindow::BtnUserAgreementClick>(this));
  AddOnClickListener("BtnPrivacyPolicy", ClickOf<&UserAgreementWindow::BtnPrivacyPolicyClick>(this));
}

void UserAgreementWindow::OnClose() { SetActive("PanelUserAgreement", false); }

void UserAgreementWindow::BtnAcceptClick(core::InputUIOnClickEvent&) {
  SetActive("PanelUserAgreement", false);
  AppConfigManager::SetIsUserFirstLogin(false);
  // Written before the splash is requested, so the answer does not depend on how the splash ends.
  engine::PlayerPrefs::SetInt(AppConfigManager::KeyUserFirstLogin, 0);
  sdk::ADManager::ShowSplashAD("103");
  // While developing no splash is shown and none reports its close: go home at once, as a later start does.
  if (core::ApplicationManager::AppMode() == core::AppMode::Developing)
    core::ApplicationStatusManager::EnterStatus<HomeStatus>(true);
}

void UserAgreementWindow::BtnRefuseClick(core::InputUIOnClickEvent&) {
  if (core::ApplicationManager::AppMode() == core::AppMode::Release) {
    // A missing key and an empty entry both end in the built-in text, so the tip is never blank.
    std::string tip = ui::LanguageManager::GetContentByKey("default/TipsNeedAgree").value_or(std::string());
    if (tip.empty()) tip = "需同意隐私政策&用户协议才能使用本软件";  // without language tables
    // The text travels as argument 0, where TipsWindow::ShowTipsCallBack reads it. The panel stays
    // up and the first-login flag is untouched.
    core::GlobalEvent::DispatchEvent(core::EnumUIMsg::ShowTips, tip);
    return;
  }
  SetActive("PanelUserAgreement", false);
  AppConfigManager::SetIsUserFirstLogin(false);
  // No splash is requested on this path; raising its close event lets the listener for a real
  // close carry on.
  core::GlobalEvent::DispatchEvent(core::EnumADMsg::CloseSlotSpashAD);
}

void UserAgreementWindow::BtnUserAgreementClick(core::InputUIOnClickEvent&) {
  engine::Debug::Log("打开用户协议");
  // The string selects the page: "102" for the agreement here, "101" for the privacy policy below.
  sdk::EngineToAndroidMessageCentre::JumpActivity("102");
}

void UserAgreementWindow::BtnPrivacyPolicyClick(core::InputUIOnClickEvent&) {
  engine::Debug::Log("打开隐私政策");
  sdk::EngineToAndroidMessageCentre::JumpActivity("101");
}

engine::Routine UserAgreementWindow::EnterAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack,
                                               ui::UIParams objs) {
  StartBaseWindowAnim(*this, WindowAnim::Enter, std::move(animComplete), std::move(callBack), std::move(objs));
  co_await engine::EndOfFrame{};
}

engine::Routine UserAgreementWindow::ExitAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack,
                                              ui::UIParams objs) {
  StartBaseWindowAnim(*this, WindowAnim::Exit, std::move(animComplete), std::move(callBack), std::move(objs));
  co_await engine::EndOfFrame{};
}

}  // namespace game
