/*
 * Wires the settings menu's buttons to their handlers and keeps its two switches in step with
 * AppConfigManager. A toggle writes the setting first and then redraws from it, so the window
 * holds no copy of its own. Leaving goes through an application status change, and the text pages
 * are requested from the Android side by code.
 */
#include "game/menu_window.h"

#include "core/app/application_status_manager.h"
#include "core/events/event_keys.h"
#include "core/events/global_event.h"
#include "engine/base/log.h"
#include "game/app_config_manager.h"
#include "game/game_statuses.h"
#include "game/game_window.h"
#include "sdk/ad_manager.h"
#include "sdk/engine_to_android_message_centre.h"

namespace game {

void MenuWindow::OnOpen() {
  AddOnClickListener("BtnBack", ClickOf<&MenuWindow::BtnBackClick>(this));
  AddOnClickListener("BtnAudio", ClickOf<&MenuWindow::BtnAudioCallBack>(this));
  AddOnClickListener("BtnVibrate", ClickOf<&MenuWindow::BtnVibrateCallBack>(this));
  AddOnClickListener("BtnHome", ClickOf<&MenuWindow::BtnHomeCallBack>(this));
  AddOnClickListener("BtnUserAgreement", ClickOf<&MenuWindow::BtnUserAgreementCallBack>(this));
  AddOnClickListener("BtnPrivacyPolicy", ClickOf<&MenuWindow::BtnPrivacyPolicyCallBack>(this));
  AddOnClickListener("BtnFeedback", ClickOf<&MenuWindow::BtnFeedbackCallBack>(this));
  // The stored settings are drawn at opening, so the switches are right before the first click.
  ShowVibrate();
  ShowAudio();
}

void MenuWindow::ShowAudio() {
  // The image marks the off state, so it is active when the setting is false, while the text names
  // the current state rather than what a click would do.
  SetActive("ImageAudioClose", !AppConfigManager::isSoundOpen);
  SetTextByLanguage("TextAudio", AppConfigManager::isSoundOpen ? "SoundOn" : "SoundOff");
}

void MenuWindow::ShowVibrate() {
  SetActive("ImageVibrateClose", !AppConfigManager::isVibrateOpen);
  SetTextByLanguage("TextVibrate", AppConfigManager::isVibrateOpen ? "VibrateOn" : "VibrateOff");
}

void MenuWindow::BtnBackClick(core::InputUIOnClickEvent&) {
  core::ApplicationStatusManager::EnterStatus<PlayStatus>(false);
}

void MenuWindow::BtnHomeCallBack(core::InputUIOnClickEvent&) {
  core::ApplicationStatusManager::EnterStatus<HomeStatus>(false);
}

void MenuWindow::BtnAudioCallBack(core::InputUIOnClickEvent&) {
  // Must precede ShowAudio, which reads the same setting; reversed, the label would lag one click
  // behind.
  AppConfigManager::SetIsSoundOpen(!AppConfigManager::isSoundOpen);
  ShowAudio();
}

void MenuWindow::BtnVibrateCallBack(core::InputUIOnClickEvent&) {
  AppConfigManager::SetIsVibrateOpen(!AppConfigManager::isVibrateOpen);
  ShowVibrate();
}

void MenuWindow::BtnUserAgreementCallBack(core::InputUIOnClickEvent&) {
  // The string selects the page on the Android side: 102 here, 101 for privacy and 100 for
  // feedback. A changed code has to change on both sides.
  sdk::EngineToAndroidMessageCentre::JumpActivity("102");
}

void MenuWindow::BtnPrivacyPolicyCallBack(core::InputUIOnClickEvent&) {
  sdk::EngineToAndroidMessageCentre::JumpActivity("101");
}

void MenuWindow::BtnFeedbackCallBack(core::InputUIOnClickEvent&) {
  sdk::EngineToAndroidMessageCentre::JumpActivity("100");
}

void MenuWindow::BtnResetPlanetCallBack(core::InputUIOnClickEvent&) {
  // MeshDeformer listens for this event and puts its vertices back; it is sent before the status
  // change, so the reset is requested ahead of play resuming.
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::ResetMesh);
  core::ApplicationStatusManager::EnterStatus<PlayStatus>(false);
}

void MenuWindow::InitContactInformation() {
  // A missing setting becomes an empty string, which clears the contact text.
  AppConfigManager::ContactInformation = sdk::ADManager::GetADConfig("contract").value_or(std::string());
  SetText("TextContact", AppConfigManager::ContactInformation);
  engine::Debug::Log("TextContactInformation:" + GetText("TextContact").text);
}

engine::Routine MenuWindow::EnterAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) {
  WindowMove(*this, "Up", {0, 200, 0}, {0, 0, 0}, 0.5f, WindowAnim::Enter);
  // Completion hangs on the Middle scale alone, not on the Up move. The callbacks and parameters
  // are moved into it, so they must not be used afterwards.
  WindowScale(*this, "Middle", {0, 0, 0}, {1, 1, 1}, 0.2f, WindowAnim::Enter,
              CompleteWindowAnim(*this, WindowAnim::Enter, std::move(animComplete), std::move(callBack), std::move(objs)));
  // The routine waits for the end of one frame, not for the animations; their end is reported
  // through the completion handler.
  co_await engine::EndOfFrame{};
}

engine::Routine MenuWindow::ExitAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) {
  // Start and end values mirror those of EnterAnim, so the exit begins where the entry finished;
  // change the two together.
  WindowMove(*this, "Up", {0, 0, 0}, {0, 200, 0}, 0.5f, WindowAnim::Exit);
  WindowScale(*this, "Middle", {1, 1, 1}, {0, 0, 0}, 0.2f, WindowAnim::Exit,
              CompleteWindowAnim(*this, WindowAnim::Exit, std::move(animComplete), std::move(callBack), std::move(objs)));
  co_await engine::EndOfFrame{};
}

}  // namespace game
