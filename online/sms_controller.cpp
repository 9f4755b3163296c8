/*
 * Sends template text-message requests to the game server and hands each reply to the SendResult
 * subscribers. The reply handler is registered before a request goes out, so a reply cannot arrive
 * unheard.
 */
#include "online/sms_controller.h"

#include "engine/base/log.h"
#include "online/login_game_controller.h"
#include "online/type_handler.h"

namespace online {

void SMSController::Init() {
  if (isInit) return;
  isInit = true;
  core::GlobalEvent::AddTypeEvent(TypeHandler<ReplySendSMS2Client, &SMSController::OnReply>());
}

void SMSController::OnReply(const ReplySendSMS2Client& reply, core::EventArgs) {
  if (SendResult) SendResult.Raise(reply);
}

void SMSController::SendByTemplate(const std::string& internationalTelephoneCode, const std::string& phoneNumber,
                                   const std::string& templateID, const std::vector<std::string>& parameters) {
  // Runs ahead of the login check, so even a refused call leaves the handler registered.
  Init();
  if (!LoginGameController::IsLogin()) {
    // A refusal is only logged: SendResult is not raised, so a caller waiting on it hears nothing.
    engine::Debug::LogError("请先登录");
    return;
  }
  JsonMessageProcessingController::SendMessage(
      SendSMSData2Server(internationalTelephoneCode, phoneNumber, templateID, parameters));
}

void SMSController::SendByTemplate(const std::string& phoneNumber, const std::string& templateID,
                                   const std::vector<std::string>& parameters) {
  SendByTemplate("86", phoneNumber, templateID, parameters);
}

void SMSController::ResetForTests() {
  // Takes the handler off before the flag is cleared; otherwise the next Init would register it a
  // second time.
  if (isInit) core::GlobalEvent::RemoveTypeEvent(TypeHandler<ReplySendSMS2Client, &SMSController::OnReply>());
  isInit = false;
  SendResult.Clear();
}

}  // namespace online
